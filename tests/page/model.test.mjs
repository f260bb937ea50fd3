// Model-based test of the page program: random sequences of user actions on
// the counter in a fake document, raised as the engine raises them for a
// user's keys, pastes, drops, compositions, clicks and focus (beforeinput, then
// the edit, then input; the composition events; Ctrl+Z and its kin), and
// after every step the rendered page is compared with an oracle written from
// the counter's rules alone (what an insertion may put in a field, reading a
// count, formatting rupees, the view, when renders happen, the history of
// undo and redo), sharing no code with app.js.
//
//   ZEVRIN_MODEL_SEQUENCES=200000 node --test tests/page/model.test.mjs
//   ZEVRIN_MODEL_SEED=1234 ZEVRIN_MODEL_SEQUENCES=1 ...   (replays one sequence)

import assert from "node:assert/strict";
import {describe, it} from "node:test";

import {compose, deleteBackward, FakeDocument, fire, insertText, loadApp, manualScheduler, numberInputValue} from "./support.mjs";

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

// What the page shows for counts as last rendered (the fields' texts are the
// oracle's own to follow).
function pageByRule(counts) {
  let total = 0;
  for (let i = 0; i < 6; i++) total = total + NOTE_VALUES[i] * counts[i];
  const totalText = rupeesByRule(total);
  const empty = totalText === "";
  return {
    lines: counts.map((count, i) => rupeesByRule(NOTE_VALUES[i] * count)),
    disabled: counts.map((count) => count === 0),
    panelClass: "result rounded-3 text-white" + (empty ? " empty" : ""),
    heading: empty ? PROMPT : totalText,
    title: totalText,
    totalClear: empty ? null : {text: TIMES, label: "Clear all"},
  };
}

// A count text: an optional "-", then ASCII digits.
const isCountText = (text) => /^-?[0-9]+$/.test(text);
const isDigits = (text) => /^[0-9]+$/.test(text);
// A text the number input holds but cannot read: it reports "" for it.
const unreadable = (text) => text !== "" && numberInputValue(text) === "";
const HISTORY_DEPTH = 1000;

// The counter's life as the rules tell it. Counts change as messages arrive;
// what is shown changes when a render runs (at once for typing and undo, at the
// next frame for clicks and focus); selections and focus moves asked for go out
// when the timers run, a clear button's focus move only once its change is
// drawn. Fields are tracked by the text they hold, as typed.
class Oracle {
  constructor() {
    this.counts = [0, 0, 0, 0, 0, 0];
    this.drawn = [...this.counts];  // the counts of the last render
    this.texts = ["0", "0", "0", "0", "0", "0"];
    this.active = null;      // the focused field, "button", or null (the body)
    this.selected = null;    // the field whose whole text is selected
    this.pending = [];       // {kind, index, drawn}: "select" or "focus", in order
    this.portsOpen = false;  // the ports open on the start's own timer
    this.timers = 1;         // timers waiting: each delivers all that waits when it runs
    this.held = false;       // a timer found a focus move waiting for its change to be drawn
    this.selections = [];
    this.past = [];  // {counts, index}, latest last
    this.future = [];
    this.editing = null;   // {index, step} while a field has focus
    this.loneSign = null;  // the field where a lone sign was typed, until it is left
  }

  render() {
    this.drawn = [...this.counts];
    for (const value of this.pending) value.drawn = true;
    if (this.held) {
      this.held = false;
      this.timers++;
    }
    // A focused button taken off the page leaves the focus to the body.
    if (this.active === "total button" && pageByRule(this.drawn).totalClear === null) this.active = null;
    for (let i = 0; i < 6; i++) {
      const text = String(this.counts[i]);
      if (numberInputValue(this.texts[i]) === text) continue;
      // A lone sign typed first stands in its field while its count is 0, until
      // the field is left.
      if (text === "0" && this.texts[i] === "-" && this.loneSign === i) continue;
      this.texts[i] = numberInputValue(text);
      if (this.selected === i) this.selected = null;
    }
  }

  // The counts become `counts`, changed in field `index`: one undoable step,
  // except while the field with focus is typed in, which is one step from its
  // first change until it is left. A step drops what could be redone; counts
  // that stay the same make none.
  change(counts, index) {
    const before = this.counts;
    this.counts = counts;
    if (counts.every((count, i) => count === before[i])) return;
    this.future = [];
    const typing = this.editing !== null && this.editing.index === index;
    if (typing && this.editing.step !== null && this.past.at(-1) === this.editing.step) return;
    const step = {counts: before, index};
    this.past.push(step);
    if (this.past.length > HISTORY_DEPTH) this.past.shift();
    if (typing) this.editing.step = step;
  }
  setCount(index, text) {
    const counts = [...this.counts];
    counts[index] = readCountByRule(text);
    this.change(counts, index);
  }

  // Ctrl+Z (or Ctrl+Shift+Z, Ctrl+Y): rendered at once; the changed field gets
  // the focus, its text selected, when the timers run.
  travel(from, to) {
    if (from.length > 0) {
      const step = from.pop();
      to.push({counts: this.counts, index: step.index});
      this.counts = step.counts;
      if (this.editing !== null) this.editing.step = null;
      this.send("focus", step.index);
    }
    this.render();
  }
  undo() {
    this.travel(this.past, this.future);
  }
  redo() {
    this.travel(this.future, this.past);
  }

  leave() {
    if (typeof this.active === "number" && this.editing !== null) {
      const {step} = this.editing;
      if (step !== null && this.past.at(-1) === step && step.counts.every((count, i) => count === this.counts[i]))
        this.past.pop();
      this.editing = null;
    }
    this.loneSign = null;
  }
  // The focus comes to a field: it is left, the new one entered and its text
  // selected on a later turn.
  focus(index) {
    if (this.active === index) return;
    this.leave();
    this.active = index;
    this.selected = null;
    this.editing = {index, step: null};
    this.send("select", index);
  }
  // A mouse press on a button takes the focus.
  focusButton() {
    this.leave();
    this.active = "button";
    this.selected = null;
  }
  click(index, button) {
    if (button === 0 && this.drawn[index] === 0) this.send("select", index);
  }
  // A clear button gives the focus back to the field it changed (the first for
  // Clear all), its text selected, once the change is drawn.
  clearRow(index) {
    if (this.drawn[index] === 0) return;  // a disabled button takes neither focus nor click
    this.focusButton();
    this.setCount(index, "0");
    this.send("focus", index, {afterDraw: true});
  }
  clearAll() {
    if (pageByRule(this.drawn).totalClear === null) return;  // no button shown
    this.focusButton();
    this.active = "total button";
    this.change([0, 0, 0, 0, 0, 0], 0);
    this.send("focus", 0, {afterDraw: true});
  }

  // What the field holds when the whole of it is selected.
  wholeSelected(index) {
    return this.selected === index && this.active === index && this.texts[index] !== "";
  }
  // The text the page sees in a field: a text it cannot read is a lone sign.
  seen(index) {
    return unreadable(this.texts[index]) ? "-" : this.texts[index];
  }
  // The engine has put `text` in field `index`; then its input event.
  edited(index, text, {typed, signBesideDigits = false, deleted = false}) {
    this.texts[index] = text;
    if (this.selected === index) this.selected = null;
    if (this.loneSign === index) this.loneSign = null;
    if (!unreadable(text)) {
      this.setCount(index, numberInputValue(text));
    } else if (!signBesideDigits && (deleted || typed === "-")) {
      this.setCount(index, "-");
      if (this.editing?.index === index) this.loneSign = index;
    } else {
      // Taken back: the count stays, the field shows its text.
      this.texts[index] = "";
    }
    this.render();
  }
  // An insertion into a field: typed text, or a paste's or drop's, at `at`.
  // Over the whole selected text it must be a count text or a sign; a paste or
  // drop into a field showing 0 must be a count text and replaces the 0; a
  // typed sign may go beside the digits of a positive count (taken back unless
  // it lands before them); anywhere else only digits go into a count text or a
  // lone sign.
  insert(index, text, {pasted, at}) {
    const shown = this.seen(index);
    const old = this.texts[index];
    const put = () => old.slice(0, at ?? old.length) + text + old.slice(at ?? old.length);
    if (this.wholeSelected(index)) {
      if (isCountText(text) || text === "-") this.edited(index, text, {typed: text});
    } else if (pasted && shown === "0") {
      if (isCountText(text)) {
        this.setCount(index, text);
        this.render();
      }
    } else if (!pasted && text === "-") {
      if (isDigits(shown) && shown !== "0") this.edited(index, put(), {typed: text, signBesideDigits: true});
    } else if ((isCountText(shown) || shown === "-") && isDigits(text)) {
      this.edited(index, put(), {typed: text});
    }
  }
  deleteBackward(index) {
    this.edited(index, this.wholeSelected(index) ? "" : this.texts[index].slice(0, -1), {deleted: true});
  }
  compose(index, committed, at) {
    const old = this.texts[index];
    const text = this.wholeSelected(index) ? committed :
                                             old.slice(0, at ?? old.length) + committed + old.slice(at ?? old.length);
    this.edited(index, text, {typed: committed});
  }
  // A text the engine or a script writes into the field, as the number input keeps it.
  set(index, text) {
    this.edited(index, numberInputValue(text), {});
  }

  // Once the ports are open, each value sent starts a timer; a timer delivers
  // every value waiting when it runs, those sent by earlier deliveries too, up
  // to a focus move whose change is not drawn yet. The render that draws it
  // starts a timer for it if one has found it waiting.
  send(kind, index, {afterDraw = false} = {}) {
    this.pending.push({kind, index, drawn: !afterDraw});
    if (this.portsOpen) this.timers++;
  }
  runTimers() {
    let timers = this.timers;
    this.timers = 0;
    this.portsOpen = true;
    for (; timers > 0; timers--) {
      const waiting = this.pending.findIndex((value) => !value.drawn);
      const ready = this.pending.splice(0, waiting < 0 ? this.pending.length : waiting);
      this.held = this.pending.length > 0;
      for (const {kind, index} of ready) {
        // After an undo or a redo the field gets the focus and its text is
        // selected; a selection asked for by a field the focus has left since is
        // dropped.
        if (kind === "focus") this.focus(index);
        if (this.active !== index) continue;
        this.selections.push("input_" + NOTE_VALUES[index]);
        this.selected = index;
      }
    }
  }
  page() {
    return {
      ...pageByRule(this.drawn),
      fields: [...this.texts],
      selections: this.selections,
      active: typeof this.active === "number" ? "input_" + NOTE_VALUES[this.active] :
          this.active === null                ? "BODY" :
                                                "BUTTON",
    };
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

// Texts to paste, drop or have the engine write into a field: count texts of
// every size, and texts that are none.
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

// Keys a user may press in a count field: digits, the sign, and what the rules keep out.
const KEYS = [..."0123456789", ..."0123456789", "-", "-", "-", "+", "e", ".", ",", " ", "a", "\u0663", "\u0de7"];
// What an input method may commit: digits and what the rules keep out.
const COMPOSED = ["5", "0", "12", "a", "\u0663", "e"];

function randomStep(random) {
  const index = random.below(6);
  const roll = random.below(100);
  // The caret, where the field's text is not all selected: its end, its start, or within.
  const at = random.pick([undefined, undefined, 0, 1, 2]);
  if (roll < 30) return {kind: "key", index, text: random.pick(KEYS), at};
  if (roll < 40) return {kind: random.pick(["paste", "drop"]), index, text: randomText(random), at};
  if (roll < 44) return {kind: "compose", index, text: random.pick(COMPOSED), at};
  if (roll < 49) return {kind: "backspace", index};
  if (roll < 53) return {kind: "set", index, text: randomText(random)};
  if (roll < 61) return {kind: "clear row", index};
  if (roll < 64) return {kind: "clear all"};
  if (roll < 74) return {kind: "focus", index};
  if (roll < 78) return {kind: "click", index, button: random.chance(0.8) ? 0 : random.pick([1, 2])};
  if (roll < 90) return {kind: "undo", how: random.pick(["ctrl+z", "ctrl+z", "historyUndo"])};
  return {kind: "redo", how: random.pick(["ctrl+shift+z", "ctrl+y", "historyRedo"])};
}

// ---- The page program in a fake document ----

// app.js is loaded once; its frames and timers go to the sequence running.
let scheduler = manualScheduler();
const {PageApp} = loadApp({
  requestAnimationFrame: (callback) => scheduler.requestAnimationFrame(callback),
  setTimeout: (callback, delay) => scheduler.setTimeout(callback, delay),
});

// The counter started in a fresh fake document, its ports wired as the start-up
// script wires them. Its rows' elements are kept for the life of the page, so
// they are looked up once.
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
  handle.ports.selectInput.subscribe((amount) => {
    if (document.activeElement === byAmount.get(amount)) byAmount.get(amount).select();
  });
  handle.ports.focusInput.subscribe((amount) => {
    byAmount.get(amount).focus();
    byAmount.get(amount).select();
  });
  const rows = root.childNodes.slice(0, 6).map((row) => [row, ...row.childNodes]);
  return {document, root, rows, fields};
}

// The element with focus; the body once that element has left the page.
function focused(document) {
  for (let node = document.activeElement; node; node = node.parentNode)
    if (node === document.body) return document.activeElement;
  return document.body;
}

function pageShown({document, root, rows}) {
  const panel = root.childNodes[6];
  const [heading, second] = panel.childNodes;
  const active = focused(document);
  return {
    lines: rows.map(([, , , line]) => line.textContent),
    disabled: rows.map(([, , , , button]) => button.disabled),
    panelClass: panel.className,
    heading: heading.textContent,
    title: heading.title,
    totalClear: second.nodeName === "BUTTON" ? {text: second.textContent, label: second.getAttribute("aria-label")} :
        second.nodeValue === ""              ? null :
                                               {unexpected: second.nodeName},
    fields: rows.map(([, , field]) => field._text),
    selections: document.selected,
    active: active.nodeName === "INPUT" ? active.id : active.nodeName,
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
  return a.panelClass === b.panelClass && a.heading === b.heading && a.title === b.title && a.active === b.active &&
      (clearA === null ? clearB === null :
                         clearB !== null && clearA.text === clearB.text && clearA.label === clearB.label);
}

const UNDO_KEYS = {
  "ctrl+z": {key: "z", code: "KeyZ", shiftKey: false},
  "ctrl+shift+z": {key: "Z", code: "KeyZ", shiftKey: true},
  "ctrl+y": {key: "y", code: "KeyY", shiftKey: false},
};

// Typing, compositions, Backspace and clicks reach the field with focus: the
// user clicks into another field first.
function focusFor(counter, oracle, index) {
  if (counter.document.activeElement === counter.fields[index]) return;
  counter.fields[index].focus();
  oracle.focus(index);
}

function perform(counter, oracle, step) {
  const field = (index) => counter.fields[index];
  switch (step.kind) {
    case "key":
      focusFor(counter, oracle, step.index);
      insertText(field(step.index), step.text, {at: step.at});
      oracle.insert(step.index, step.text, {pasted: false, at: step.at});
      break;
    case "paste":
    case "drop":
      insertText(
          field(step.index), step.text,
          {inputType: step.kind === "paste" ? "insertFromPaste" : "insertFromDrop", at: step.at});
      oracle.insert(step.index, step.text, {pasted: true, at: step.at});
      break;
    case "compose":
      focusFor(counter, oracle, step.index);
      compose(field(step.index), ["u", "u3", "u35"], step.text, {at: step.at});
      oracle.compose(step.index, step.text, step.at);
      break;
    case "backspace":
      focusFor(counter, oracle, step.index);
      if (field(step.index)._text === "") break;  // nothing to delete: no edit at all
      deleteBackward(field(step.index));
      oracle.deleteBackward(step.index);
      break;
    case "set":
      // The engine changes the live text by itself (as its arrow keys do), then fires `input`.
      counter.document.quietly(() => {
        field(step.index).value = step.text;
      });
      fire(field(step.index), "input");
      oracle.set(step.index, step.text);
      break;
    case "clear row": {
      const button = counter.rows[step.index][4];
      if (!button.disabled) button.focus();
      fire(button, "click", {button: 0});
      oracle.clearRow(step.index);
      break;
    }
    case "clear all": {
      const second = counter.root.childNodes[6].childNodes[1];
      if (second.nodeName === "BUTTON") {
        second.focus();
        fire(second, "click", {button: 0});
      }
      oracle.clearAll();
      break;
    }
    case "focus":
      field(step.index).focus();
      oracle.focus(step.index);
      break;
    case "click":
      // A press in another field focuses it first.
      focusFor(counter, oracle, step.index);
      fire(field(step.index), "click", {button: step.button});
      oracle.click(step.index, step.button);
      break;
    case "undo":
    case "redo": {
      const target = focused(counter.document);
      if (step.how.startsWith("history")) {
        if (target.nodeName !== "INPUT") break;  // the engine's commands come from a field
        fire(target, "beforeinput", {inputType: step.how, data: null});
      } else {
        fire(target, "keydown", {ctrlKey: true, altKey: false, metaKey: false, ...UNDO_KEYS[step.how]});
      }
      if (step.kind === "undo")
        oracle.undo();
      else
        oracle.redo();
      break;
    }
  }
}

const shortText = (text) => JSON.stringify(text.length > 40 ? text.slice(0, 20) + `…(${text.length})` : text);
const describeStep = (step) => {
  const field = NOTE_VALUES[step.index];
  const caret = step.at === undefined ? "" : ` at ${step.at}`;
  switch (step.kind) {
    case "key":
    case "paste":
    case "drop":
    case "compose":
      return `${step.kind} ${shortText(step.text)} into ${field}${caret}`;
    case "set":
      return `the engine sets ${shortText(step.text)} in ${field}`;
    case "click":
      return `click ${field} with button ${step.button}`;
    case "undo":
    case "redo":
      return `${step.kind} by ${step.how}`;
    case "clear all":
      return "clear all";
    default:
      return `${step.kind} ${field}`;
  }
};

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
