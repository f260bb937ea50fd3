// Model-based test of the page program: random sequences of user actions on
// the counter in a fake document, and after every step the rendered page is
// compared with an oracle written from the counter's rules alone (reading a
// count, formatting rupees, the view, when renders happen), sharing no code
// with app.js.
//
//   ZEVRIN_MODEL_SEQUENCES=200000 node --test tests/page/model.test.mjs
//   ZEVRIN_MODEL_SEED=1234 ZEVRIN_MODEL_SEQUENCES=1 ...   (replays one sequence)

import assert from "node:assert/strict";
import {describe, it} from "node:test";

import {FakeDocument, fire, loadApp, manualScheduler, numberInputValue} from "./support.mjs";

const SEQUENCES = Number(process.env.ZEVRIN_MODEL_SEQUENCES ?? 10000);
const FIRST_SEED = Number(process.env.ZEVRIN_MODEL_SEED ?? Math.floor(Math.random() * 2 ** 32));
const MAX_STEPS = 50;

// ---- The oracle: the counter's rules, written out on their own ----

const NOTE_VALUES = [5000, 1000, 500, 100, 50, 20];
const PROMPT = "Enter number of notes you have for each denomination.";
const TIMES = "\u00d7";

// Count-reading rule: an optional sign, then at least one ASCII digit and
// nothing else, each digit folded in doubles as (10 × total + unit) − 48.
// No reading is a count of 0.
function readCountByRule(text) {
  let position = 0;
  const first = text.charCodeAt(0);
  if (first === 0x2b || first === 0x2d) position = 1;
  const digits = text.length - position;
  if (digits < 1) return 0;
  let total = 0;
  while (position < text.length) {
    const unit = text.charCodeAt(position++);
    if (unit < 0x30 || unit > 0x39) return 0;
    const tens = 10 * total;
    const added = tens + unit;
    total = added - 48;
  }
  return first === 0x2d ? -total : total;
}

// The plain positional digits of a whole double: the shortest digits that read
// back as it (Number-to-String's), padded with zeros to its magnitude.
function positionalDigits(amount) {
  const shortest = String(amount);
  const e = shortest.indexOf("e");
  if (e < 0) return shortest;
  const significand = shortest.slice(0, e).replace(".", "");
  return significand + "0".repeat(Number(shortest.slice(e + 1)) + 1 - significand.length);
}

// formatRupee: empty below 1; non-finite amounts keep no digits and fall in the
// zero class (no prefix, one empty group); otherwise "රු" and groups of three
// digits from the right joined with ",".
function rupeesByRule(amount) {
  if (amount < 1) return "";
  if (!Number.isFinite(amount)) return "";
  assert.ok(Number.isInteger(amount), `the counter only formats whole amounts, not ${amount}`);
  const digits = positionalDigits(amount);
  const groups = [];
  for (let end = digits.length; end > 0; end -= 3) groups.unshift(digits.slice(Math.max(0, end - 3), end));
  return "රු" + groups.join(",");
}

// What the page shows for counts as last rendered: each field holds its
// count's Number-to-String text as the number input keeps it.
function pageByRule(counts) {
  let total = 0;
  for (let i = 0; i < 6; i++) total = total + NOTE_VALUES[i] * counts[i];
  const totalText = rupeesByRule(total);
  const empty = totalText === "";
  return {
    fields: counts.map((count) => numberInputValue(String(count))),
    lines: counts.map((count, i) => rupeesByRule(NOTE_VALUES[i] * count)),
    disabled: counts.map((count) => count === 0),
    panelClass: "result rounded-3 text-white" + (empty ? " empty" : ""),
    heading: empty ? PROMPT : totalText,
    title: totalText,
    totalClear: empty ? null : {text: TIMES, label: "Clear all"},
  };
}

// The counter's life as the rules tell it: counts change as messages arrive;
// what is shown changes when a render runs (at once for typing, at the next
// frame for clicks and focus); selections go out when the timers run.
class Oracle {
  constructor() {
    this.counts = [0, 0, 0, 0, 0, 0];
    this.shown = [...this.counts];
    this.pendingSelections = [];
    this.selections = [];
  }
  render() {
    this.shown = [...this.counts];
  }
  type(index, text) {
    this.counts[index] = readCountByRule(numberInputValue(text));
    this.render();
  }
  clearRow(index) {
    if (this.shown[index] === 0) return;  // a disabled button gets no click
    this.counts[index] = 0;
  }
  clearAll() {
    if (pageByRule(this.shown).totalClear === null) return;  // no button shown
    this.counts = [0, 0, 0, 0, 0, 0];
  }
  focus(index) {
    this.pendingSelections.push("input_" + NOTE_VALUES[index]);
  }
  click(index, button) {
    if (button === 0 && this.shown[index] === 0) this.focus(index);
  }
  runTimers() {
    this.selections.push(...this.pendingSelections.splice(0));
  }
  page() {
    return {...pageByRule(this.shown), selections: this.selections};
  }
}

// ---- Random actions ----

// mulberry32: a small seeded generator of 32-bit values.
function generator(seed) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
  const below = (n) => Math.floor(next() * n);
  return {below, pick: (items) => items[below(items.length)], chance: (p) => next() < p};
}

const MAX_DOUBLE_DIGITS = BigInt(Number.MAX_VALUE).toString();  // 309 digits

// Field texts: what a user could leave in a field after editing it.
function randomText(random) {
  const digits = (n, first = "0123456789") => {
    let text = random.pick([...first]);
    for (let i = 1; i < n; i++) text += random.below(10);
    return text;
  };
  const kinds = [
    () => digits(1 + random.below(6)),
    () => "0".repeat(1 + random.below(3)) + digits(1 + random.below(4)),
    () => random.pick(["+", "-"]) + digits(1 + random.below(5)),
    () => random.pick(["-0", "+0", "-00", "0", "00"]),
    () => digits(1 + random.below(2), "123456789") + random.pick(["e", "E"]) + random.pick(["", "+", "-"]) +
        digits(1 + random.below(3)),
    () => random.pick(["1e21", "1e22", "-1e3", "1e308", "1e309", "1e-400"]),
    () => random.pick(["", "-.", "."]) + digits(1 + random.below(3)) + random.pick([".5", ".0", ".", ""]),
    () => random.pick([" ", "", "1 "]) + digits(1 + random.below(3)) + random.pick([" ", ""]),
    () => random.pick(["", " ", "-", "+", "--7", "+-7", "1,000", "0x10", "\u0661\u0662"]),
    () => digits(16 + random.below(5), "123456789"),                             // past 2^53
    () => random.pick(["", "-"]) + digits(22 + random.below(10), "123456789"),   // past 1e21
    () => random.pick(["", "-"]) + digits(295 + random.below(20), "123456789"),  // near and past the largest double
    () => MAX_DOUBLE_DIGITS.slice(0, 4 + random.below(12)) + digits(1 + random.below(3)) +
        "0".repeat(300),  // at its edge
    () => random.pick(["Infinity", "-Infinity", "NaN"]),
  ];
  return random.pick(kinds)();
}

function randomStep(random) {
  const index = random.below(6);
  const roll = random.below(100);
  if (roll < 55) return {kind: "type", index, text: randomText(random)};
  if (roll < 68) return {kind: "clear row", index};
  if (roll < 74) return {kind: "clear all"};
  if (roll < 86) return {kind: "focus", index};
  return {kind: "click", index, button: random.chance(0.8) ? 0 : random.pick([1, 2])};
}

// ---- The page program in a fake document ----

// app.js is loaded once; its frames and timers go to the sequence running.
let scheduler = manualScheduler();
const {PageApp} = loadApp({
  requestAnimationFrame: (callback) => scheduler.requestAnimationFrame(callback),
  setTimeout: (callback, delay) => scheduler.setTimeout(callback, delay),
});

// The counter started in a fresh fake document. Its rows' elements are kept
// for the life of the page, so they are looked up once.
function startCounter() {
  scheduler = manualScheduler();
  const document = new FakeDocument({logWrites: false});
  const root = document.createElement("main");
  root.className = "container";
  root.id = "app";
  document.body.appendChild(root);
  const handle = PageApp.Main.init({node: root});
  const fields = NOTE_VALUES.map((amount) => document.getElementById("input_" + amount));
  const byAmount = new Map(NOTE_VALUES.map((amount, i) => [amount, fields[i]]));
  handle.ports.selectInput.subscribe((amount) => byAmount.get(amount).select());
  const rows = root.childNodes.slice(0, 6).map((row) => [row, ...row.childNodes]);
  return {document, root, rows, fields};
}

function pageShown({document, root, rows}) {
  const panel = root.childNodes[6];
  const [heading, second] = panel.childNodes;
  return {
    fields: rows.map(([, , field]) => field.value),
    lines: rows.map(([, , , line]) => line.textContent),
    disabled: rows.map(([, , , , button]) => button.disabled),
    panelClass: panel.className,
    heading: heading.textContent,
    title: heading.title,
    totalClear: second.nodeName === "BUTTON" ? {text: second.textContent, label: second.getAttribute("aria-label")} :
        second.nodeValue === ""              ? null :
                                               {unexpected: second.nodeName},
    selections: document.selected,
  };
}

// Whether two pages, as pageShown and the oracle give them, are the same.
function samePage(a, b) {
  for (const key of ["fields", "lines", "disabled", "selections"]) {
    if (a[key].length !== b[key].length) return false;
    for (let i = 0; i < a[key].length; i++)
      if (a[key][i] !== b[key][i]) return false;
  }
  const clearA = a.totalClear;
  const clearB = b.totalClear;
  return a.panelClass === b.panelClass && a.heading === b.heading && a.title === b.title &&
      (clearA === null ? clearB === null :
                         clearB !== null && clearA.text === clearB.text && clearA.label === clearB.label);
}

function perform(counter, oracle, step) {
  const field = (index) => counter.fields[index];
  switch (step.kind) {
    case "type":
      // The engine changes the live text, then fires `input`.
      counter.document.quietly(() => {
        field(step.index).value = step.text;
      });
      fire(field(step.index), "input");
      oracle.type(step.index, step.text);
      break;
    case "clear row":
      fire(counter.rows[step.index][4], "click", {button: 0});
      oracle.clearRow(step.index);
      break;
    case "clear all": {
      const second = counter.root.childNodes[6].childNodes[1];
      if (second.nodeName === "BUTTON") fire(second, "click", {button: 0});
      oracle.clearAll();
      break;
    }
    case "focus":
      fire(field(step.index), "focus");
      oracle.focus(step.index);
      break;
    case "click":
      fire(field(step.index), "click", {button: step.button});
      oracle.click(step.index, step.button);
      break;
  }
}

const describeStep = (step) => step.kind === "type" ?
    `type ${
        JSON.stringify(
            step.text.length > 40 ? step.text.slice(0, 20) + `…(${step.text.length})` :
                                    step.text)} into ${NOTE_VALUES[step.index]}` :
    step.kind === "click" ? `click ${NOTE_VALUES[step.index]} with button ${step.button}` :
    step.kind === "clear all" ? "clear all" :
                                `${step.kind} ${NOTE_VALUES[step.index]}`;

// One sequence from one seed; throws with the seed and the steps on a difference.
function runSequence(seed) {
  const random = generator(seed);
  const counter = startCounter();
  const oracle = new Oracle();
  const done = [];
  const check = () => {
    const expected = oracle.page();
    const actual = pageShown(counter);
    const rowsKept = counter.rows.every(([row, ...parts]) => {
      const children = row.childNodes;
      return row.parentNode === counter.root && parts.every((part, i) => children[i] === part);
    });
    if (rowsKept && samePage(actual, expected)) return;
    const replay = `ZEVRIN_MODEL_SEED=${seed} ZEVRIN_MODEL_SEQUENCES=1`;
    const history =
        done.map(({step, then}, i) => `  ${i + 1}. ${describeStep(step)}${then.map((what) => ", " + what).join("")}`)
            .join("\n") ||
        "  (none: the first render)";
    assert.ok(rowsKept, `seed ${seed} (${replay}): a row's elements were replaced after\n${history}`);
    assert.deepEqual(actual, expected, `seed ${seed} (${replay}), after\n${history}`);
  };
  check();
  const steps = 1 + random.below(MAX_STEPS);
  for (let i = 0; i < steps; i++) {
    const step = randomStep(random);
    perform(counter, oracle, step);
    const then = [];
    done.push({step, then});
    // Frames and timers come when they come: sometimes several steps wait for one.
    if (random.chance(0.7)) {
      scheduler.runFrame();
      oracle.render();
      then.push("a frame");
    }
    if (random.chance(0.6)) {
      scheduler.runTimers();
      oracle.runTimers();
      then.push("the timers");
    }
    check();
  }
}

describe("the oracle's own rules", () => {
  it("read counts as the rule's examples say", () => {
    const cases = [
      ["", 0], ["+", 0], ["-", 0], ["7", 7], ["+7", 7], ["007", 7], ["-7", -7], ["7.5", 0], ["1e3", 0], [" 7", 0],
      ["--7", 0], ["12345678901234567890", 12345678901234567168],
      [
        "1" +
            "0".repeat(309),
        Infinity
      ]
    ];
    for (const [text, count] of cases) assert.equal(readCountByRule(text), count, JSON.stringify(text));
    assert.ok(Object.is(readCountByRule("-0"), -0));
  });

  it("format rupees as the worked examples say", () => {
    const cases = [
      [0, ""], [-5000, ""], [0.5, ""], [1, "රු1"], [999, "රු999"], [1000, "රු1,000"], [1234567, "රු1,234,567"],
      [2 ** 60, "රු1,152,921,504,606,847,000"],
      [
        1e21,
        "රු1" +
            ",000".repeat(7)
      ],
      [Infinity, ""], [NaN, ""], [-Infinity, ""]
    ];
    for (const [amount, text] of cases) assert.equal(rupeesByRule(amount), text, String(amount));
  });

  it("keep field texts as the engine's number input does", () => {
    for (const text of ["+7", "-", " 7", "Infinity", "9".repeat(310)])
      assert.equal(numberInputValue(text), "", JSON.stringify(text));
    for (const text of ["007", "-0", "7.5", "1e3"]) assert.equal(numberInputValue(text), text);
  });
});

describe("the page program against the oracle", () => {
  it(`holds for ${SEQUENCES} random sequences of up to ${MAX_STEPS} steps from seed ${FIRST_SEED}`, (t) => {
    t.diagnostic(`first seed ${FIRST_SEED}`);
    for (let i = 0; i < SEQUENCES; i++) runSequence((FIRST_SEED + Math.imul(i, 0x9e3779b9)) >>> 0);
  });
});
