// Start-up benchmark: for zevrin and for a bare WebKitGTK program with the
// engine's default settings showing the same files in a window of the same
// size, launched alternately in one run:
//   - the time from starting the program to its page's load event, and to its
//     window's first map (zevrin maps it once the page has loaded, so that it
//     opens drawn; the bare program maps it at once);
//   - the proportional set size (PSS) of the whole process tree (the program and
//     every process it started: the engine's web and network processes) once
//     the page has loaded and drawn its first frames.
// Prints the medians and their ratios against the targets. The engine's other
// switches for what the page never uses (WebGL, media and media sources,
// WebAudio, WebRTC, the back-forward cache, smooth scrolling, storage, the
// document-viewer cache model) changed neither figure measurably here, so the
// program leaves them at their defaults.
//   node --experimental-websocket --no-warnings bench/startup.mjs [RUNS]

import {readdirSync, readFileSync} from "node:fs";
import {join} from "node:path";

import {buildDir, launch, sleep, sourceDir, startDisplay, visibleWindowsOf, waitFor} from "../tests/e2e/harness.mjs";

const runs = Number(process.argv[2] ?? 15);
const bare = join(buildDir, "bench", "bare_webview");
const bareArgs = [join(sourceDir, "ui"), join(sourceDir, "node_modules/bootstrap/dist/css/bootstrap.min.css")];
const TARGETS = {
  time: 0.95,
  pss: 0.8
};

/// `root` and every process descended from it that is alive now.
function processTree(root) {
  const children = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // The parent is the second field after the command name, which may hold
      // spaces and parentheses itself.
      const stat = readFileSync(`/proc/${name}/stat`, "latin1");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(name));
    } catch {
      // ended meanwhile
    }
  }
  const tree = [];
  for (const queue = [root]; queue.length > 0;) {
    const pid = queue.shift();
    tree.push(pid);
    queue.push(...(children.get(pid) ?? []));
  }
  return tree;
}

/// The sum of Pss over the process tree of `root`, in KiB, and the processes.
function treePss(root) {
  let total = 0;
  const parts = [];
  for (const pid of processTree(root)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "latin1");
      const kib = Number(/^Pss:\s+(\d+) kB/m.exec(rollup)[1]);
      const program = readFileSync(`/proc/${pid}/cmdline`, "latin1").split("\0")[0];
      total += kib;
      parts.push({program: program.split("/").pop(), kib});
    } catch {
      // ended meanwhile
    }
  }
  return {total, parts};
}

// Both programs carry the engine's inspector so that both pay for it equally;
// the load event's time is read from the page's own clock (epoch milliseconds).
// The memory is read once the load event has run and two frames have been drawn.
// The window's map is seen by asking the X server every 20 ms from the moment the
// process exists, for both programs alike.
async function measure(display, program, args) {
  const started = Date.now();
  let mapped;
  const watch = (app) => {
    mapped = waitFor(async () => (await visibleWindowsOf(display, app.child.pid)).length > 0 && Date.now(), {
      interval: 20,
      timeout: 60000,
      what: "the window's map",
    });
  };
  const app = await launch(display, program === null ? {started: watch} : {program, args, started: watch});
  const loaded = await waitFor(
      () => app.evaluate("performance.timing.loadEventEnd || 0"),
      {what: "the load event"},
  );
  await app.evaluate("new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)))", {
    awaitPromise: true,
  });
  const memory = treePss(app.child.pid);
  const map = await mapped;
  app.kill();
  await app.exited;
  return {time: loaded - started, map: map - started, pss: memory.total, parts: memory.parts};
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const display = await startDisplay();
const results = {
  zevrin: [],
  bare: []
};
try {
  // One warm-up of each, so that the first run's cold caches count for neither.
  await measure(display.display, null);
  await measure(display.display, bare, bareArgs);
  for (let i = 0; i < runs; i++) {
    results.zevrin.push(await measure(display.display, null));
    results.bare.push(await measure(display.display, bare, bareArgs));
    await sleep(100);
  }
} finally {
  await display.stop();
}

const mib = (kib) => (kib / 1024).toFixed(1);
const summary = (name) => ({
  time: median(results[name].map((r) => r.time)),
  map: median(results[name].map((r) => r.map)),
  pss: median(results[name].map((r) => r.pss)),
});
// Each process's median, by program name, to show where the memory goes.
const byProcess = (name) => {
  const programs = new Map();
  for (const run of results[name])
    for (const part of run.parts) programs.set(part.program, [...(programs.get(part.program) ?? []), part.kib]);
  return [...programs].map(([program, values]) => `${program} ${mib(median(values))}`).join(", ");
};
const zevrin = summary("zevrin");
const baseline = summary("bare");
const timeRatio = zevrin.time / baseline.time;
const pssRatio = zevrin.pss / baseline.pss;
console.log(`medians over ${runs} alternating runs each:`);
console.log(`                 start-up to load event   to first map   process tree PSS`);
console.log(`  zevrin         ${String(zevrin.time).padStart(7)} ms ${String(zevrin.map).padStart(14)} ms ${
    mib(zevrin.pss).padStart(15)} MiB`);
console.log(`  bare WebKitGTK ${String(baseline.time).padStart(7)} ms ${String(baseline.map).padStart(14)} ms ${
    mib(baseline.pss).padStart(15)} MiB`);
console.log(`  ratio          ${timeRatio.toFixed(3).padStart(10)} ${pssRatio.toFixed(3).padStart(38)}`);
console.log(`  target         ${("<= " + TARGETS.time.toFixed(2)).padStart(10)} ${
    ("<= " + TARGETS.pss.toFixed(2)).padStart(38)}`);
console.log(`PSS by process (MiB): zevrin: ${byProcess("zevrin")}`);
console.log(`                      bare:   ${byProcess("bare")}`);
