// Start-up benchmark: time from starting the program to its page's load event,
// for zevrin and for a bare WebKitGTK program showing the same files in a
// window of the same size, launched alternately in one run. Prints the medians
// and their ratio (target: zevrin within 1.10 × the bare program).
//   node --experimental-websocket bench/startup.mjs [RUNS]

import { join } from "node:path";
import { startDisplay, launch, buildDir, sourceDir, waitFor, sleep } from "../tests/e2e/harness.mjs";

const runs = Number(process.argv[2] ?? 15);
const bare = join(buildDir, "bench", "bare_webview");
const bareArgs = [join(sourceDir, "ui"), join(sourceDir, "node_modules/bootstrap/dist/css/bootstrap.min.css")];

// Both programs carry the engine's inspector so that both pay for it equally;
// the load event's time is read from the page's own clock (epoch milliseconds).
async function measure(display, program, args) {
  const started = Date.now();
  const app = program === null ? await launch(display) : await launch(display, { program, args });
  const loaded = await waitFor(
    () => app.evaluate("performance.timing.loadEventEnd || 0"),
    { what: "the load event" },
  );
  app.kill();
  await app.exited;
  return loaded - started;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const display = await startDisplay();
const times = { zevrin: [], bare: [] };
try {
  // One warm-up of each, so that the first run's cold caches count for neither.
  await measure(display.display, null);
  await measure(display.display, bare, bareArgs);
  for (let i = 0; i < runs; i++) {
    times.zevrin.push(await measure(display.display, null));
    times.bare.push(await measure(display.display, bare, bareArgs));
    await sleep(100);
  }
} finally {
  await display.stop();
}
const zevrin = median(times.zevrin);
const baseline = median(times.bare);
console.log(`start-up to load event over ${runs} runs each (median):`);
console.log(`  zevrin        ${zevrin} ms`);
console.log(`  bare WebKitGTK ${baseline} ms`);
console.log(`  ratio         ${(zevrin / baseline).toFixed(3)} (target <= 1.10)`);
