// Repeated starts: starts the program RUNS times (default 100) in one X server,
// one run after another, presses Ctrl+Q as soon as its page's load event has
// run, and reports how many runs ended with status 0 (and what the others did),
// the spread of the start-up times (start to the load event) and of the time
// from Ctrl+Q to the process's end, and whether any process of any run was
// left behind.
//   node --no-warnings bench/starts.mjs [RUNS]

import {randomUUID} from "node:crypto";

import {launch} from "../tests/e2e/app.mjs";
import {startDisplay} from "../tests/e2e/desktop_servers.mjs";
import {MARK, processesOfRun} from "../tests/e2e/runs.mjs";
import {waitFor} from "../tests/e2e/wait.mjs";

const runs = Number(process.argv[2] ?? 100);

/// One run: { outcome: "status 0" or what happened instead, start, quit } (milliseconds).
async function startAndQuit(display, runId) {
  const started = Date.now();
  let app;
  try {
    app = await launch(display, {env: {[MARK]: runId}});
    const loaded = await waitFor(() => app.evaluate("performance.timing.loadEventEnd || 0"), {
      what: "the load event",
    });
    const quitting = Date.now();
    await app.key("ctrl+q");
    const {code, signal} = await app.exit();
    const outcome = signal === null ? `status ${code}` : `signal ${signal}`;
    return {outcome, start: loaded - started, quit: Date.now() - quitting};
  } catch (error) {
    return {outcome: `failed: ${error.message.split("\n")[0]}`};
  } finally {
    app?.kill();
  }
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
function spread(values) {
  const sorted = [...values].sort((a, b) => a - b);
  if (sorted.length === 0) return "no values";
  const mean = sorted.reduce((sum, v) => sum + v, 0) / sorted.length;
  const deviation = Math.sqrt(sorted.reduce((sum, v) => sum + (v - mean) ** 2, 0) / sorted.length);
  const points = [
    ["min", sorted[0]],
    ["p10", percentile(sorted, 10)],
    ["median", percentile(sorted, 50)],
    ["p90", percentile(sorted, 90)],
    ["max", sorted.at(-1)],
  ];
  const listed = points.map(([name, value]) => `${name} ${value}`).join(", ");
  return `${listed} ms; mean ${mean.toFixed(0)} ± ${deviation.toFixed(0)} ms`;
}

const display = await startDisplay();
const runId = randomUUID();
const results = [];
try {
  for (let i = 0; i < runs; i++) {
    const result = await startAndQuit(display.display, runId);
    results.push(result);
    if (result.outcome !== "status 0") console.log(`run ${i + 1}: ${result.outcome}`);
  }
} finally {
  await display.stop();
}
// The engine's helper processes end a little after the program itself.
const leftBehind = await waitFor(() => processesOfRun(runId).length === 0, {what: "the runs' processes to end"})
                       .then(() => 0)
                       .catch(() => processesOfRun(runId).length);

const outcomes = new Map();
for (const {outcome} of results) outcomes.set(outcome, (outcomes.get(outcome) ?? 0) + 1);
const measured = results.filter((r) => r.start !== undefined);
console.log(`${runs} starts, each quit with Ctrl+Q once its page had loaded:`);
console.log(`  ended with status 0      ${outcomes.get("status 0") ?? 0} of ${runs}`);
for (const [outcome, count] of outcomes)
  if (outcome !== "status 0") console.log(`  ${outcome.padEnd(24)} ${count}`);
console.log(`  start to load event      ${spread(measured.map((r) => r.start))}`);
console.log(`  Ctrl+Q to the end        ${spread(measured.map((r) => r.quit))}`);
console.log(`  processes left behind    ${leftBehind}`);
