// Keystroke to pixels: how long a real key press into the counter's 5000 field
// takes to reach the window's pixels, from the XTest press to the X server's
// first damage on the window (key_to_pixels.cc). Digits and BackSpace in
// turn, so that each press changes the count, its line value and the total.
// With --program, another build of the executable is measured too, the two
// taking turns, one start each a round.
//
//   node --no-warnings bench/key_to_pixels.mjs [ROUNDS] [--program PATH]
//
// Prints each program's median over all its presses, and their ratio.

import {join} from "node:path";

import {launch, quitWithCtrlQ} from "../tests/e2e/app.mjs";
import {startDisplay, startXSettings} from "../tests/e2e/desktop_servers.mjs";
import {buildDir, executable} from "../tests/e2e/paths.mjs";
import {run} from "../tests/e2e/run_tool.mjs";
import {waitFor} from "../tests/e2e/wait.mjs";

const args = process.argv.slice(2);
const other = args.includes("--program") ? args[args.indexOf("--program") + 1] : null;
const rounds = Number(args.find((arg, index) => /^\d+$/.test(arg) && args[index - 1] !== "--program") ?? 5);
const PRESSES = 60;
const tool = join(buildDir, "bench", "key_to_pixels");

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/// One start of `program`: the 5000 field focused, its 0 selected, then the presses; their times in µs.
async function measure(display, program) {
  const app = await launch(display, {program});
  try {
    const window = await app.window();
    await app.focus();
    await waitFor(
        () => app.evaluate(`document.activeElement?.id === "input_5000" && document.hasFocus()`),
        {what: "the 5000 field focused", timeout: 30000});
    const {stdout} = await run(
        tool, [window, String(PRESSES), "1", "BackSpace"], {env: {...process.env, DISPLAY: display}, timeout: 120000});
    return stdout.trim().split("\n").map(Number);
  } finally {
    await quitWithCtrlQ(app);
  }
}

const server = await startDisplay();
// The caret stands still, so that only a key press draws.
const settings = await startXSettings(server.display, 1, {cursorBlink: false});
const programs = [["zevrin", executable], ...(other ? [["other", other]] : [])];
const times = Object.fromEntries(programs.map(([name]) => [name, []]));
try {
  for (let round = 0; round < rounds; round++)
    for (const [name, program] of programs) times[name].push(...await measure(server.display, program));
} finally {
  await settings.stop();
  await server.stop();
}
for (const [name] of programs)
  console.log(`${name.padEnd(8)} keystroke to pixels, median of ${times[name].length}: ${
      (median(times[name]) / 1000).toFixed(2)} ms`);
if (other) console.log(`zevrin against the other build: ${(median(times.zevrin) / median(times.other)).toFixed(3)}`);
