// Typing cost of the counter page in the real engine: the time the page takes
// to handle one `input` event of a count field (read the text, update, render,
// patch the page), next to a hand-written baseline that computes the same
// texts and writes only what changed straight into a copy of the counter.
//
//   node --no-warnings bench/page_typing.mjs [rounds] [--program PATH]
//
// Two ways of typing, each measured: "digit by digit", each digit into the
// next of the six fields in turn with no field focused (so each digit is a
// history step of its own), and "as a cashier", who enters a field (its focus,
// so that its digits make one history step), types a run of one to six digits
// and moves on to the next. --program runs another build of the executable.
//
// Everything is measured inside the page, a program round and a baseline round
// in each evaluation: for each of 10,000
// digits the field's text is set, then the `input` event is dispatched with
// performance.now() read around the dispatch alone (a cashier's focus moves are
// made between dispatches, outside the readings). The engine's clock ticks
// in whole milliseconds, far coarser than one event, so the per-event readings
// are summed over a round (the rounding errs both ways and averages out) and
// each round gives one mean time per event; the figures printed are the medians
// of those over the rounds (and the fastest rounds, the least disturbed on a
// shared machine). A round is long enough that the rounding's error and the
// program's garbage collections spread evenly over the rounds: with rounds of
// 1,000 digits, a round with a collection took three times as long as one
// without, and the median moved by a tenth from run to run with the number of
// such rounds. Program and baseline rounds alternate, after one warm-up round
// each. Compare ratios from one run, not absolute times across runs.

import {launch} from "../tests/e2e/app.mjs";
import {startDisplay} from "../tests/e2e/desktop_servers.mjs";
import {waitFor} from "../tests/e2e/wait.mjs";

const options = process.argv.slice(2);
const programAt = options.indexOf("--program");
const program = programAt < 0 ? undefined : options.splice(programAt, 2)[1];
const rounds = Number(options[0] ?? 61);
const DIGITS = 10000;

// Runs in the page: sets up the measure as `typingMeasure`, whose rounds give
// the mean time per event of a program round and a baseline round, in milliseconds.
const MEASURE = (digits, asCashier) => {
  const notes = [5000, 1000, 500, 100, 50, 20];
  const prompt = "Enter number of notes you have for each denomination.";
  const app = document.getElementById("app");

  // The keystrokes, [field, its text, whether the field is entered first]:
  // digit by digit, the digits go to the six fields in turn, each field's text
  // growing to six digits and then starting again from one; a cashier types a
  // run into one field (one digit, then two, up to six, then one again), each
  // run replacing the field's count, and then enters the next field.
  const steps = [];
  const texts = notes.map(() => "");
  for (let i = 0, run = 0; i < digits; run++) {
    for (let typed = 0; typed < (asCashier ? run % 6 + 1 : 1) && i < digits; typed++, i++) {
      const field = asCashier ? run % notes.length : i % notes.length;
      const digit = String((i * 7 + 3) % 10);
      texts[field] = asCashier ? (typed === 0 ? digit : texts[field] + digit) :
                                 (texts[field].length >= 6 ? digit : texts[field] + digit);
      steps.push([field, texts[field], asCashier && typed === 0]);
    }
  }

  // The baseline works on a copy of the counter's elements, with its own
  // listeners: the same texts, computed directly, and only changed ones written.
  const copy = app.cloneNode(true);
  copy.removeAttribute("id");
  for (const el of copy.querySelectorAll("[id]")) el.removeAttribute("id");
  for (const el of copy.querySelectorAll("[for]")) el.removeAttribute("for");
  app.after(copy);

  const rupees = (amount) =>
      !(amount >= 1) || amount === Infinity ? "" : "රු" + String(Math.round(amount)).replace(/\B(?=(\d{3})+$)/g, ",");
  const read = (text) => (/^[+-]?[0-9]+$/.test(text) ? Number(text) : 0);

  const rows = [...copy.querySelectorAll(".input-group")].map((row, index) => ({
                                                                note: notes[index],
                                                                field: row.querySelector("input"),
                                                                line: row.querySelector(".bg"),
                                                                button: row.querySelector("button"),
                                                              }));
  const panel = copy.querySelector(".result");
  const h1 = panel.querySelector("h1");
  const clearAll = document.createElement("button");
  clearAll.type = "button";
  clearAll.className = "btn btn-light";
  clearAll.setAttribute("tabindex", "-1");
  clearAll.textContent = "×";
  const noButton = document.createTextNode("");
  if (panel.childNodes.length < 2) panel.appendChild(noButton);
  const shown = {lines: rows.map(() => ""), disabled: rows.map(() => true), total: ""};
  const counts = rows.map(() => 0);
  rows.forEach((row, index) => {
    row.field.addEventListener("input", (event) => {
      event.stopPropagation();
      const count = read(row.field.value);
      counts[index] = count;
      const text = String(count);
      if (row.field.value !== text) row.field.value = text;
      const line = rupees(row.note * count);
      if (line !== shown.lines[index]) row.line.textContent = shown.lines[index] = line;
      const disabled = count === 0;
      if (disabled !== shown.disabled[index]) row.button.disabled = shown.disabled[index] = disabled;
      let total = 0;
      for (let i = 0; i < rows.length; i++) total += rows[i].note * counts[i];
      const totalText = rupees(total);
      if (totalText !== shown.total) {
        const wasEmpty = shown.total === "";
        shown.total = h1.title = totalText;
        h1.textContent = totalText === "" ? prompt : totalText;
        if (wasEmpty !== (totalText === "")) {
          panel.className = "result rounded-3 text-white" + (totalText === "" ? " empty" : "");
          panel.replaceChild(totalText === "" ? noButton : clearAll, panel.childNodes[1]);
        }
      }
    });
  });

  const programFields = notes.map((note) => document.getElementById("input_" + note));
  const copyFields = rows.map((row) => row.field);

  function reset(fields) {
    for (const field of fields) {
      field.value = "0";
      field.dispatchEvent(new Event("input", {bubbles: true}));
    }
  }

  let entered = 0;
  app.addEventListener("focusin", () => entered++);

  function round(fields) {
    document.activeElement?.blur();
    reset(fields);
    let elapsed = 0;
    for (const [index, text, enter] of steps) {
      const field = fields[index];
      if (enter) field.focus();
      field.value = text;
      const event = new Event("input", {bubbles: true});
      const start = performance.now();
      field.dispatchEvent(event);
      elapsed += performance.now() - start;
    }
    document.activeElement?.blur();
    return elapsed / steps.length;
  }

  // Both sides must end showing the same texts, or the comparison is void.
  const seen = (root) => JSON.stringify({
    values: [...root.querySelectorAll("input")].map((el) => el.value),
    lines: [...root.querySelectorAll(".bg")].map((el) => el.textContent),
    disabled: [...root.querySelectorAll(".input-group button")].map((el) => el.disabled),
    panel: root.querySelector(".result").className,
    total: root.querySelector(".result h1").textContent,
    title: root.querySelector(".result h1").title,
    buttons: root.querySelectorAll(".result button").length,
  });

  // A program round, then a baseline round; `end()` ends the measure and tells
  // what the two sides showed.
  window.typingMeasure = {
    rounds: () => [round(programFields), round(copyFields)],
    startCounting: () => void (entered = 0),
    end(rounds) {
      const same = seen(app) === seen(copy);
      const finalTotal = h1.title;
      reset(programFields);
      copy.remove();
      delete window.typingMeasure;
      return {same, finalTotal, steps: steps.length, entered: entered / rounds};
    },
  };
};

// Runs MEASURE in the page: a warm-up pair of rounds, then `rounds` pairs, each
// pair in an evaluation of its own (a long run would outlast an inspector
// command's time); between them the page runs its timers and frames, as it
// would between keystrokes.
async function measure(app, rounds, asCashier) {
  await app.evaluate(`(${MEASURE})(${DIGITS}, ${asCashier})`);
  await app.evaluate("typingMeasure.rounds()");
  await app.evaluate("typingMeasure.startCounting()");
  const program = [];
  const baseline = [];
  for (let r = 0; r < rounds; r++) {
    const [page, copy] = await app.evaluate("typingMeasure.rounds()");
    program.push(page);
    baseline.push(copy);
  }
  return {...await app.evaluate(`typingMeasure.end(${rounds})`), program, baseline};
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const us = (ms) => (ms * 1000).toFixed(1).padStart(7) + " µs";
const fastest = (values) => Math.min(...values);

const display = await startDisplay();
let app;
try {
  app = await launch(display.display, program === undefined ? {} : {program});
  await waitFor(() => app.evaluate(`document.activeElement.id === "input_5000"`), {what: "the counter"});
  for (const [way, asCashier] of [["digit by digit", false], ["as a cashier", true]]) {
    const result = await measure(app, rounds, asCashier);
    if (!result.same) throw new Error("the baseline and the page ended showing different texts");
    if (asCashier && result.entered === 0)
      throw new Error("the cashier's fields were never entered: the page has no focus");
    const page = median(result.program);
    const baseline = median(result.baseline);
    console.log(`page typing ${way}: ${result.steps} digits a round, ${rounds} rounds, ${
        result.entered} fields entered a round, final total ${result.finalTotal}`);
    console.log(`  page program  median ${us(page)} per input event  (rounds ${
        result.program.map((v) => (v * 1000).toFixed(1)).join(" ")})`);
    console.log(`  baseline      median ${us(baseline)} per input event  (rounds ${
        result.baseline.map((v) => (v * 1000).toFixed(1)).join(" ")})`);
    console.log(`  ratio         ${(page / baseline).toFixed(2)}x  (target at most 2.5x idle, 3x busy)`);
    // A program round and the baseline round after it share the machine's state
    // of the moment: their ratio leaves out what disturbs both.
    const paired = median(result.program.map((time, i) => time / result.baseline[i]));
    console.log(`  paired rounds median ratio ${paired.toFixed(2)}x`);
    // On a busy machine the fastest rounds are the least disturbed ones.
    console.log(`  fastest rounds: page ${us(fastest(result.program)).trim()}, baseline ${
        us(fastest(result.baseline)).trim()}, ratio ${
        (fastest(result.program) / fastest(result.baseline)).toFixed(2)}x`);
  }
  await app.key("ctrl+q");
  const {code} = await app.exit();
  if (code !== 0) throw new Error(`zevrin exited with ${code}`);
} catch (error) {
  app?.kill();
  throw error;
} finally {
  await display.stop();
}
