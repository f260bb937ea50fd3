// Start-up benchmark: zevrin, a bare WebKitGTK program with the engine's
// default settings showing the same files in a window of the same size
// (bare_webview.cc), and the same counter as a native GTK 3 window
// (native_counter.cc, the floor), launched in turn in one run. For each start:
//   - the time from starting the program to its window's first map (zevrin maps
//     it once the page has loaded, so that it opens drawn; the other two at
//     once), to the first frame of the window that shows the page, and to its
//     settled frame: the last frame that changed before the window stood still
//     for half a second. window_frames.cc asks the X server for the window
//     every millisecond from the moment the process exists, then reads its
//     pixels as fast as the server gives them (a capture every 2 to 3 ms), a
//     time being a capture's start; the caret does not blink (XSETTINGS
//     Net/CursorBlink 0), so that a still page stays still;
//   - for the two web programs, the time to the page's load event (the page's
//     own clock);
//   - the proportional set size (PSS) of the whole process tree (the program and
//     every process it started: the engine's web and network processes, and for
//     zevrin the web process's sandbox, bubblewrap and the engine's D-Bus proxy)
//     once the window has settled.
// Prints the medians, zevrin's ratios against the bare window with their
// targets, and every program's against the native floor. The engine's other
// switches for what the page never uses (WebGL, media and media sources,
// WebAudio, WebRTC, the back-forward cache, smooth scrolling, storage, the
// document-viewer cache model) changed neither figure measurably here, so the
// program leaves them at their defaults. With --program, another build of
// Zevrin takes its turns as well ("other"), its ratios beside zevrin's. With
// --later SECONDS, the process tree's PSS is read again that long after the
// start, once the engine's idle clean-ups have run. With --fresh-display, each
// start has an X server of its own, not one for the whole run.
//   node --no-warnings bench/startup.mjs [RUNS] [--program PATH] [--later SECONDS] [--fresh-display]

import {readdirSync, readFileSync} from "node:fs";
import {join} from "node:path";

import {launch} from "../tests/e2e/app.mjs";
import {startDisplay, startXSettings} from "../tests/e2e/desktop_servers.mjs";
import {buildDir, sourceDir} from "../tests/e2e/paths.mjs";
import {run} from "../tests/e2e/run_tool.mjs";
import {sleep, waitFor} from "../tests/e2e/wait.mjs";

const args = process.argv.slice(2);
const option = (name) => (args.includes(name) ? args[args.indexOf(name) + 1] : null);
const other = option("--program");
const later = option("--later") === null ? null : Number(option("--later"));
const freshDisplay = args.includes("--fresh-display");
const runs = Number(args.find((arg, index) => /^\d+$/.test(arg) && !args[index - 1]?.startsWith("--")) ?? 15);
const PROGRAMS = {
  zevrin: {web: true},
  ...(other ? {other: {web: true, program: other}} : {}),
  bare: {
    web: true,
    program: join(buildDir, "bench", "bare_webview"),
    args: [join(sourceDir, "ui"), join(sourceDir, "ui/css/bootstrap.min.css")],
  },
  native: {web: false, program: join(buildDir, "bench", "native_counter"), args: [join(sourceDir, "ui")]},
};
const frames = join(buildDir, "bench", "window_frames");
const QUIET_MS = 500;
const TARGETS = {
  time: 0.9,
  page: 0.7,
  pss: 0.65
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

// Both web programs carry the engine's inspector so that both pay for it equally.
async function measure(display, {web, program, args}) {
  const started = Date.now();
  let seen;
  const watch = (app) => {
    seen = run(frames, [String(app.child.pid), String(QUIET_MS), "60000"], {
             env: {...process.env, DISPLAY: display}
           }).then(({stdout}) => {
      const [, map, page, settled, captures] =
          /mapped (-?\d+) page (-?\d+) settled (-?\d+) captures (\d+)/.exec(stdout).map(Number);
      if (page < 0) throw new Error(`${program ?? "zevrin"}: the page never showed`);
      return {map, page, settled, captures};
    });
  };
  const app = await launch(display, {
    ...(program ? {program, args} : {}),
    ...(web ? {} : {inspect: false}),
    started: watch,
  });
  const loaded =
      web ? await waitFor(() => app.evaluate("performance.timing.loadEventEnd || 0"), {what: "the load event"}) : null;
  const {map, page, settled, captures} = await seen;
  const memory = treePss(app.child.pid);
  let laterPss = null;
  if (later !== null) {
    await sleep(Math.max(0, started + later * 1000 - Date.now()));
    laterPss = treePss(app.child.pid).total;
  }
  app.kill();
  await app.exited;
  return {
    time: loaded === null ? null : loaded - started,
    map: map - started,
    page: page - started,
    settled: settled - started,
    captures,
    pss: memory.total,
    laterPss,
    parts: memory.parts
  };
}

// PSS shares a library's pages among every process that maps it: another X
// server (GLX maps Mesa and LLVM) or web engine left running lowers the PSS
// read here, for every program alike but not by the same share.
const LIBRARIES = /libLLVM|libwebkit2gtk|libjavascriptcoregtk/;
const othersMapping = readdirSync("/proc").filter((name) => {
  if (!/^\d+$/.test(name) || Number(name) === process.pid) return false;
  try {
    return LIBRARIES.test(readFileSync(`/proc/${name}/maps`, "latin1"));
  } catch {
    return false;  // gone, or not ours to read
  }
});
if (othersMapping.length > 0)
  console.log(`note: ${othersMapping.length} other processes map the engine's or Mesa's libraries (${
      othersMapping.join(", ")}): PSS reads lower than on an idle machine`);

/// An X server with an XSETTINGS manager that keeps every caret still, and its end.
async function stillDisplay() {
  const display = await startDisplay();
  const settings = await startXSettings(display.display, 1, {cursorBlink: false});
  return {
    display: display.display,
    async stop() {
      await settings.stop();
      await display.stop();
    },
  };
}

// With --fresh-display each start has an X server of its own, as a first
// program on a display does: the first GTK 3 program there chooses its visuals
// (GDK asks GLX, unless its GL is disabled) and leaves its choice on the root
// window for the programs after it.
const shared = freshDisplay ? null : await stillDisplay();
async function measureOnce(program) {
  const own = shared ? null : await stillDisplay();
  try {
    return await measure((shared ?? own).display, program);
  } finally {
    await own?.stop();
  }
}

const results = Object.fromEntries(Object.keys(PROGRAMS).map((name) => [name, []]));
try {
  // One warm-up of each, so that the first run's cold caches count for none.
  for (const program of Object.values(PROGRAMS)) await measureOnce(program);
  for (let i = 0; i < runs; i++) {
    for (const [name, program] of Object.entries(PROGRAMS)) results[name].push(await measureOnce(program));
    await sleep(100);
  }
} finally {
  await shared?.stop();
}

const mib = (kib) => (kib / 1024).toFixed(1);
const FIGURES = ["map", "page", "settled", "time", "pss"];
const summary = (name) => Object.fromEntries([...FIGURES, "captures", "laterPss"].map(
    (figure) => [figure, results[name][0][figure] === null ? null : median(results[name].map((r) => r[figure]))]));
// Each process's median, by program name, to show where the memory goes.
const byProcess = (name) => {
  const programs = new Map();
  for (const run of results[name])
    for (const part of run.parts) programs.set(part.program, [...(programs.get(part.program) ?? []), part.kib]);
  return [...programs].map(([program, values]) => `${program} ${mib(median(values))}`).join(", ");
};
const medians = Object.fromEntries(Object.keys(PROGRAMS).map((name) => [name, summary(name)]));
const cell = (value, unit) => (value === null     ? "—" :
                                   unit === "MiB" ? `${mib(value)} MiB` :
                                                    `${value} ms`)
                                  .padStart(14);
console.log(`medians over ${runs} runs each, taking turns${freshDisplay ? ", each on an X server of its own" : ""}:`);
console.log(`                  window mapped  page on screen       settled    load event   process PSS`);
for (const [name, r] of Object.entries(medians))
  console.log(
      `  ${name.padEnd(8)} ${FIGURES.map((figure) => cell(r[figure], figure === "pss" ? "MiB" : "ms")).join("")}`);
const {zevrin, bare, native} = medians;
const ratio = (a, b) => (a / b).toFixed(3);
for (const name of ["zevrin", ...(other ? ["other"] : [])]) {
  const web = medians[name];
  console.log(`${name} against the bare window (target):`);
  console.log(`  start-up to the load event   ${ratio(web.time, bare.time)} (<= ${TARGETS.time.toFixed(2)})`);
  console.log(`  page on screen, against the bare window's settled page   ${ratio(web.page, bare.settled)} (<= ${
      TARGETS.page.toFixed(2)}); settled against settled ${ratio(web.settled, bare.settled)}`);
  console.log(`  process tree PSS   ${ratio(web.pss, bare.pss)} (<= ${TARGETS.pss.toFixed(2)})`);
}
if (later !== null)
  console.log(`process tree PSS ${later} s after the start: ${
      Object.entries(medians)
          .map(([name, r]) => `${name} ${mib(r.laterPss)} MiB`)
          .join(", ")}; zevrin against the bare window ${ratio(zevrin.laterPss, bare.laterPss)}`);
console.log(`against the native floor (zevrin, bare): window mapped ${ratio(zevrin.map, native.map)}, ${
    ratio(bare.map, native.map)}; page on screen ${ratio(zevrin.page, native.page)}, ${
    ratio(bare.page, native.page)}; settled ${ratio(zevrin.settled, native.settled)}, ${
    ratio(bare.settled, native.settled)}; PSS ${ratio(zevrin.pss, native.pss)}, ${ratio(bare.pss, native.pss)}`);
console.log(`captures of the window per start (median): ${
    Object.entries(medians).map(([name, r]) => `${name} ${r.captures}`).join(", ")}`);
for (const name of Object.keys(PROGRAMS)) console.log(`PSS by process (MiB), ${name}: ${byProcess(name)}`);
