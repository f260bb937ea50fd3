// Drives and reads the counter page of a running program (see app.mjs):
// what the user sees of it in one snapshot, a recorder of its input events,
// and real clicks and keys into its fields.

import assert from "node:assert/strict";

import {SELECTION_GRACE_MS, SETTLE_MS} from "./limits.mjs";
import {waitFor} from "./wait.mjs";

export const NOTES = [5000, 1000, 500, 100, 50, 20];
export const ZEROS = NOTES.map(() => "0");
export const PROMPT = "Enter number of notes you have for each denomination.";
export const EMPTY_PANEL = "result rounded-3 text-white empty";
export const FULL_PANEL = "result rounded-3 text-white";
// The double-click time and distance that a run using clickBurst sets through
// XSETTINGS (sharedRun's `settings`): two presses of a button at most `time` ms
// and `distance` px apart are one burst.
export const DOUBLE_CLICK = {
  time: 3000,
  distance: 5
};

/// What the counter shows with every row as at the start (its field at 0, no
/// line value, its × disabled) but those in `rows`, each `note: [the field's
/// text, the line value]`, and `total` in the panel ("" for none: the prompt).
/// A row's × is disabled while its field shows 0.
export function showing(rows = {}, total = "") {
  const row = (note) => rows[note] ?? ["0", ""];
  return {
    values: NOTES.map((note) => row(note)[0]),
    lines: NOTES.map((note) => row(note)[1]),
    disabled: NOTES.map((note) => row(note)[0] === "0"),
    ...(total ? {panelClass: FULL_PANEL, total, title: total, panelButtons: 1} :
                {panelClass: EMPTY_PANEL, total: PROMPT, title: "", panelButtons: 0}),
  };
}

// Keys that move the caret and raise no `input` event.
const CARET_KEYS = new Set(["Home", "End", "Left", "Right"]);

// What the user sees of the counter, read in one go.
const SNAPSHOT = `(() => {
  const rows = [...document.querySelectorAll("#app > .input-group")];
  const panel = document.querySelector("#app > .result");
  const h1 = panel.querySelector("h1");
  return {
    ids: rows.map((row) => row.querySelector("input").id),
    labels: rows.map((row) => row.querySelector("label").textContent),
    values: rows.map((row) => row.querySelector("input").value),
    lines: rows.map((row) => row.querySelector(".bg").textContent),
    disabled: rows.map((row) => row.querySelector("button").disabled),
    panelClass: panel.className,
    total: h1.textContent,
    title: h1.title,
    panelButtons: panel.querySelectorAll("button").length,
    active: document.activeElement.id,
    selection: String(getSelection()),
  };
})()`;

/// Installs INSTALL_RECORDER in a running program's page, e.g. as sharedRun's `prepare`.
export const installRecorder = (app) => app.evaluate(INSTALL_RECORDER);

// Counts the page's click events (window.__clicks), so a test knows a real
// click has been handled, and keeps the last one's time (window.__lastClickAt,
// on the page's clock, performance.now()'s); keeps every button press's place,
// time and click count (window.__presses: the second press of a double click
// counts 2); counts its key releases (window.__keyups), so it knows every key
// before has been; lists the keys pressed (window.__keys) and the
// insertions offered to a field (window.__offered: typed, pasted, dropped or
// composed), each seen before the page's own listeners; keeps the element a
// drag is last over (window.__dragOver). Records every `input` event of the six fields: the text the engine reports
// before the counter handles it (a capturing listener on the document) and
// what the page shows once the counter's own listener has run (a listener on
// the field added after the counter's, so it runs right after it, within the
// same event).
export const INSTALL_RECORDER = `(() => {
  window.__clicks = 0;
  window.__lastClickAt = null;
  window.__presses = [];
  document.addEventListener("click", (event) => (__clicks++, (__lastClickAt = event.timeStamp)), true);
  document.addEventListener(
      "mousedown", (event) => __presses.push({x: event.screenX, y: event.screenY, at: event.timeStamp, count: event.detail}),
      true);
  window.__keyups = 0;
  window.__keys = [];
  window.__offered = [];
  window.__dragOver = null;
  addEventListener("keyup", () => __keyups++, true);
  addEventListener("keydown", (event) => __keys.push(event.key), true);
  addEventListener("beforeinput", (event) => __offered.push({type: event.inputType, data: event.data}), true);
  for (const type of ["dragenter", "dragover"]) addEventListener(type, (event) => (__dragOver = event.target), true);
  window.__inputs = [];
  const seen = new Map();
  document.addEventListener("input", (event) => seen.set(event.target, event.target.value), true);
  for (const field of document.querySelectorAll("#app input")) {
    const row = field.parentElement;
    field.addEventListener("input", (event) => {
      __inputs.push({
        id: field.id,
        data: event.data ?? null,
        reported: seen.get(field),
        shown: field.value,
        line: row.querySelector(".bg").textContent,
        disabled: row.querySelector("button").disabled,
        total: document.querySelector("#app > .result h1").title,
      });
    });
  }
  return true;
})()`;

// The counter of a running app, as a test drives and reads it; `run.app` is
// read at each call, so a suite can make the driver before it launches.
export function driverFor(run) {
  const snapshot = () => run.app.evaluate(SNAPSHOT);

  const pick = (state, expected) => Object.fromEntries(Object.keys(expected).map((key) => [key, state[key]]));

  // Checks that the counter shows `expected` (a subset of the snapshot's keys)
  // now: for a page that has settled (see settle()).
  async function showsNow(expected, what = "the counter's state") {
    assert.deepEqual(pick(await snapshot(), expected), expected, what);
  }

  // Waits until the counter shows `expected` (a subset of the snapshot's keys);
  // on time-out fails with the difference.
  async function shows(expected, what = "the counter's state") {
    let last;
    try {
      await waitFor(
          async () => {
            last = pick(await snapshot(), expected);
            return JSON.stringify(last) === JSON.stringify(expected);
          },
          {timeout: SETTLE_MS, what},
      );
    } catch {
      assert.deepEqual(last, expected, what);
    }
  }

  // A real click on a count field; resolves once it has focus and its whole
  // text is selected, as the counter does on every focus. A click into the
  // field that already has focus raises no focus and places the caret, so
  // there the user selects the text with Ctrl+A.
  async function focusField(note) {
    if ((await run.app.evaluate(`document.activeElement.id`)) === `input_${note}`)
      await run.app.key("ctrl+a");
    else
      await run.app.click(`#input_${note}`);
    await waitFor(
        () => run.app.evaluate(
            `document.activeElement.id === "input_${note}" && String(getSelection()) === input_${note}.value`,
            ),
        {timeout: SETTLE_MS, what: `input_${note} focused with its text selected`},
    );
  }

  // Focuses a field with a real click, presses `keys` and returns the input
  // events they raised, once all of them have landed: one for each key that is
  // neither a caret key nor one of the `refused` keys the page keeps out.
  async function keysInto(note, keys, {refused = 0} = {}) {
    await focusField(note);
    await run.app.evaluate(`__inputs.length = 0`);
    await run.app.key(...keys);
    const count = keys.filter((key) => !CARET_KEYS.has(key)).length - refused;
    return waitFor(
        async () => {
          const inputs = await run.app.evaluate(`__inputs`);
          return inputs.length >= count && inputs;
        },
        {timeout: SETTLE_MS, what: `${count} input events from ${keys.join(" ")}`},
    );
  }

  // Writes fields' texts by script, each raising the `input` event the engine
  // would: for setting up states and for texts the number input does not take
  // key by key. Returns what the recorder saw, one entry a field.
  async function setTexts(texts) {
    return run.app.evaluate(`(() => {
      __inputs.length = 0;
      for (const [id, text] of ${JSON.stringify(Object.entries(texts))}) {
        const field = document.getElementById(id);
        field.value = text;
        field.dispatchEvent(new Event("input", { bubbles: true }));
      }
      return __inputs.splice(0);
    })()`);
  }

  const setByScript = async (note, text) => (await setTexts({[`input_${note}`]: text}))[0];
  const setCounts = (texts) =>
      setTexts(Object.fromEntries(texts.map((text, index) => [`input_${NOTES[index]}`, text])));

  // A real primary click into a count field, at its left or right end (inside
  // its padding, clear of the spin buttons) or its middle; resolves once the
  // page has handled the click.
  async function clickInField(note, place) {
    const rect = await run.app.rectOf(`#input_${note}`);
    const x = {left: 6, middle: rect.width / 2, right: rect.width - 6}[place];
    const clicks = await run.app.evaluate(`__clicks`);
    await run.app.clickAt({x: Math.round(rect.x + x), y: Math.round(rect.y + rect.height / 2)});
    await waitFor(
        () => run.app.evaluate(`__clicks > ${clicks}`),
        {timeout: SETTLE_MS, what: `the click at the ${place} of input_${note}`});
  }

  // Waits until the field has focus with its whole text `text` selected.
  const selected = (note, text, what) => waitFor(
      () => run.app.evaluate(
          `document.activeElement.id === "input_${note}" && String(getSelection()) === ${JSON.stringify(text)}`),
      {timeout: SETTLE_MS, what: what ?? `input_${note} focused with ${JSON.stringify(text)} selected`},
  );

  // The start as the user meets it: the new window active, as a desktop makes
  // it (the tests' bare X server has no window manager to do it), the 5000
  // field focused by autofocus and its 0 selected. The counter selects a
  // field's text on the field's focus event, which newer engines hold back
  // until the window is active.
  async function opened(what = "the 5000 field focused by autofocus with its 0 selected") {
    await run.app.focus();
    await selected(5000, "0", what);
  }

  // Resolves once the page has handled every key pressed before: a Shift
  // press, which inserts nothing, is released in the page after them all (the
  // engine hands keys to the page one at a time, in order), and a frame and a
  // task later anything the page put off has run.
  async function settle() {
    const released = await run.app.evaluate(`__keyups`);
    await run.app.key("shift");
    await waitFor(
        () => run.app.evaluate(`__keyups > ${released}`), {timeout: SETTLE_MS, what: "the page to take every key"});
    await run.app.evaluate(
        `new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)))`, {awaitPromise: true});
  }

  // Waits until an insertion of `type` ("insertFromPaste" …) has been offered to
  // a field since the last call, whether the page then took it or not.
  const offered = (type) => waitFor(
      async () => (await run.app.evaluate(`__offered.splice(0)`)).some((offer) => offer.type === type),
      {timeout: SETTLE_MS, what: `an ${type} offered to the page`});

  // The screen point in the middle of the text that `selector`'s element holds
  // (a total is drawn at the right of its panel, a label's text at its right).
  async function textCenterOf(selector) {
    const box = await run.app.rectOf(selector);
    const offset = await run.app.evaluate(`(() => {
      const element = document.querySelector(${JSON.stringify(selector)});
      const range = document.createRange();
      range.selectNodeContents(element);
      const text = range.getBoundingClientRect();
      const whole = element.getBoundingClientRect();
      return {x: text.x - whole.x + text.width / 2, y: text.y - whole.y + text.height / 2};
    })()`);
    return {x: Math.round(box.x + offset.x), y: Math.round(box.y + offset.y)};
  }

  // `count` real primary clicks in one burst (a double or triple click) at a
  // screen point; resolves once the page has handled them all, and fails unless
  // the engine counted them as one burst of `count`. For a run with
  // DOUBLE_CLICK's settings: xdotool's clicks, 80 ms apart, then stay one burst
  // through any stall of a busy machine. A burst starts afresh: after a press at
  // the same point it first waits, on the page's clock, until no burst begun
  // there could go on (GTK counts a triple click within twice the double-click
  // time).
  async function clickBurst(point, count) {
    const {clicks, pressed} = await run.app.evaluate(`({clicks: __clicks, pressed: __presses.length})`);
    await waitFor(
        () => run.app.evaluate(`(() => {
          const here = __presses.filter((press) => Math.abs(press.x - ${point.x}) <= ${DOUBLE_CLICK.distance} &&
              Math.abs(press.y - ${point.y}) <= ${DOUBLE_CLICK.distance});
          return here.length === 0 || performance.now() - here.at(-1).at > 2 * ${DOUBLE_CLICK.time};
        })()`),
        {timeout: SETTLE_MS, what: "a new burst to be possible here"});
    await run.app.focus();
    await run.app.moveTo(point);
    await run.app.xdotool("click", "--repeat", String(count), "--delay", "80", "1");
    await waitFor(
        () => run.app.evaluate(`__clicks >= ${clicks + count}`), {timeout: SETTLE_MS, what: `${count} clicks handled`});
    const counted = (await run.app.evaluate(`__presses.slice(${pressed})`)).map((press) => press.count);
    assert.deepEqual(counted, Array.from({length: count}, (_, index) => index + 1), `${count} clicks as one burst`);
  }

  // Every count at 0, the 5000 field focused with its 0 selected.
  async function reset() {
    await setCounts(ZEROS);
    await focusField(5000);
    await shows({values: ZEROS, panelClass: EMPTY_PANEL, active: "input_5000", selection: "0"}, "the counter reset");
  }

  return {
    snapshot,
    shows,
    showsNow,
    focusField,
    keysInto,
    setTexts,
    setByScript,
    setCounts,
    clickInField,
    selected,
    opened,
    settle,
    offered,
    textCenterOf,
    clickBurst,
    reset
  };
}

/// Types a count into the 5000 field, once the window has the focus, and
/// waits for the total. What the field holds then does not matter: End and
/// BackSpace take away its 0, whether the counter has selected it yet or not
/// (newer engines select it only once the window is active, and with no
/// window manager a second program's window may take that from the first).
export async function countsWithKeys(app) {
  await waitFor(async () => {
    await app.focus();
    return app.evaluate(`document.activeElement?.id === "input_5000" && document.hasFocus()`);
  }, {what: "the 5000 field focused in the active window", interval: 250, timeout: SETTLE_MS});
  // The counter selects the 0 on a later turn than the focus: let it, so that
  // its selection comes before the keys, not between them.
  await waitFor(() => app.evaluate(`String(getSelection()) === "0"`), {
    what: "the 0 selected",
    timeout: SELECTION_GRACE_MS
  }).catch(() => {});
  await app.key("End", "BackSpace");
  await app.type("12");
  await waitFor(
      () => app.evaluate(`document.querySelector("#app > .result h1").textContent === "රු60,000"`),
      {what: "the total of 12 × 5000"});
}
