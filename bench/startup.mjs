// Start-up benchmark: for zevrin and for a bare WebKitGTK program with the
// engine's default settings showing the same files in a window of the same
// size, launched alternately in one run:
//   - the time from starting the program to its page's load event, to its
//     window's first map (zevrin maps it once the page has loaded, so that it
//     opens drawn; the bare program maps it at once), and to the first frame of
//     the window that shows the page (read with ImageMagick's import from the
//     map on, as fast as it takes them: the time a capture that shows the page
//     began, so within one capture's time of the frame; their median is printed);
//   - the proportional set size (PSS) of the whole process tree (the program and
//     every process it started: the engine's web and network processes, and
//     for zevrin the web process's sandbox, bubblewrap and the engine's D-Bus
//     proxy) once the page has loaded and drawn its first frames.
// Prints the medians and their ratios against the targets. The engine's other
// switches for what the page never uses (WebGL, media and media sources,
// WebAudio, WebRTC, the back-forward cache, smooth scrolling, storage, the
// document-viewer cache model) changed neither figure measurably here, so the
// program leaves them at their defaults.
//   node --experimental-websocket --no-warnings bench/startup.mjs [RUNS]

import {readdirSync, readFileSync} from "node:fs";
import {join} from "node:path";

import {launch} from "../tests/e2e/app.mjs";
import {startDisplay} from "../tests/e2e/desktop_servers.mjs";
import {buildDir, sourceDir} from "../tests/e2e/paths.mjs";
import {screenshot, showsPage} from "../tests/e2e/screenshot.mjs";
import {sleep, waitFor} from "../tests/e2e/wait.mjs";
import {visibleWindowsOf} from "../tests/e2e/x11.mjs";

const runs = Number(process.argv[2] ?? 15);
const bare = join(buildDir, "bench", "bare_webview");
const bareArgs = [join(sourceDir, "ui"), join(sourceDir, "ui/css/bootstrap.min.css")];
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

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// Both programs carry the engine's inspector so that both pay for it equally;
// the load event's time is read from the page's own clock (epoch milliseconds).
// The memory is read once the load event has run and two frames have been drawn.
// The window's map is seen by asking the X server every 20 ms from the moment the
// process exists, for both programs alike.
async function measure(display, program, args) {
  const started = Date.now();
  let mapped, shown;
  const captures = [];
  const watch = (app) => {
    let id;
    mapped = waitFor(async () => {
      [id] = await visibleWindowsOf(display, app.child.pid);
      return id !== undefined && Date.now();
    }, {interval: 20, timeout: 60000, what: "the window's map"});
    shown = mapped.then(async () => {
      for (;;) {
        const began = Date.now();
        const frame = await screenshot(display, id).catch(() => null);
        captures.push(Date.now() - began);
        if (frame && showsPage(frame)) return began;
        if (Date.now() - started > 60000) throw new Error("the page never showed");
      }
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
  const page = await shown;
  app.kill();
  await app.exited;
  return {
    time: loaded - started,
    map: map - started,
    page: page - started,
    capture: median(captures),
    pss: memory.total,
    parts: memory.parts
  };
}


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
  page: median(results[name].map((r) => r.page)),
  capture: median(results[name].map((r) => r.capture)),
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
console.log(`                 start-up to load event   to first map   to the page on screen   process tree PSS`);
const row = (name, r) => console.log(`  ${name.padEnd(14)} ${String(r.time).padStart(7)} ms ${
    String(r.map).padStart(14)} ms ${String(r.page).padStart(20)} ms ${mib(r.pss).padStart(15)} MiB`);
row("zevrin", zevrin);
row("bare WebKitGTK", baseline);
console.log(
    `  the page on screen, zevrin against bare: ${(zevrin.page / baseline.page).toFixed(3)}` +
    ` (a capture takes ${zevrin.capture} ms for zevrin, ${baseline.capture} ms for bare)`);
console.log(`  ratio          ${timeRatio.toFixed(3).padStart(10)} ${pssRatio.toFixed(3).padStart(38)}`);
console.log(`  target         ${("<= " + TARGETS.time.toFixed(2)).padStart(10)} ${
    ("<= " + TARGETS.pss.toFixed(2)).padStart(38)}`);
console.log(`PSS by process (MiB): zevrin: ${byProcess("zevrin")}`);
console.log(`                      bare:   ${byProcess("bare")}`);
