// The counter as a blind cashier hears it: the real program in a private
// session with the real Orca screen reader (see orca.mjs), keyboard only, real
// keys through xdotool, judged by Orca's own words. Each test resets the
// counter first and reads only what Orca spoke after its own keys, so any one
// of them runs alone or in any order; each prints what it heard.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {after, before, beforeEach, describe, it} from "node:test";

import {findAll} from "./accessibility.mjs";
import {quitWithCtrlQ} from "./app.mjs";
import {driverFor, INSTALL_RECORDER, PROMPT} from "./counter_driver.mjs";
import {SETTLE_MS, SPEECH_MS} from "./limits.mjs";
import {startScreenReaderSession} from "./orca.mjs";
import {waitFor} from "./wait.mjs";

const TITLE = "සෙව්රින්";

let session, app, launched;
const run = {};
const counter = driverFor(run);

// Prints the utterances from index `from` on, with their times after the
// first of them, and returns their texts.
function heard(t, from, what) {
  const utterances = session.utterances().slice(from);
  const first = utterances[0]?.at ?? 0;
  t.diagnostic(`${what}: ${utterances.map(({text, at}) => `+${at - first} ms ${JSON.stringify(text)}`).join(", ")}`);
  return utterances.map(({text}) => text);
}

// Whether Orca spoke `words`: Orca 43 ends what it reads of an object with a
// full stop, Orca 48 speaks an announced text as it is, without one.
const sameWords = (words) => (text) => text === words || text === words.replace(/\.$/, "");

const said = (text, what, after) =>
    session.waitForSpeech(typeof text === "string" ? sameWords(text) : text, {after, what});

// An Orca session and the program in it for the tests of one group, the counter
// reset before each of them.
function inASessionOfTheirOwn() {
  before(async () => {
    session = await startScreenReaderSession();
    launched = session.mark();
    app = run.app = await session.launch();
    await app.evaluate(INSTALL_RECORDER);
  });

  after(async () => {
    try {
      if (app) await quitWithCtrlQ(app);
    } finally {
      await session?.stop();
      session = app = run.app = undefined;
    }
  });

  beforeEach(async () => {
    // What the window opens with is spoken before anything is reset.
    await said("රු5,000: 0.", "the first field at start", launched);
    await counter.reset();
  });
}

describe("the counter through Orca", () => {
  inASessionOfTheirOwn();

  it("speaks the window, then the first field with its count, at start", async (t) => {
    const {index} = await said("රු5,000: 0.", "the first field's note and count", launched);
    const spoken = heard(t, launched, "at start").slice(0, index - launched + 1);
    assert.ok(spoken.some(sameWords(`${TITLE} frame.`)), "the window");
    assert.ok(!spoken.includes("grayed."), "no unnamed stop between the window and the field");
  });

  // When a total is spoken (once typing pauses, one total a burst, none for the
  // first status) is the host's rule, tested with synthetic time in
  // platform_status_settling_test.cc. Here the keys come 30 ms apart, one burst
  // unless a busy machine stalls between them, when the total of the first key
  // may be spoken too: what must hold is that the settled total is spoken after
  // the key echo, and no total after it but for a new change.
  it("speaks the settled total once typing pauses, after the key echo, and no stale total after it", async (t) => {
    const typing = session.mark();
    await app.type("12");  // totals රු5,000, then රු60,000
    await counter.shows({values: ["12", "0", "0", "0", "0", "0"]}, "12 in the 5000 field");
    const {index} = await said("රු60,000.", "the total", typing);
    await said(/^2\s*$/, "the echo of the last key", typing);
    // The last key's echo is spoken to its end: the total comes after it. Whether
    // the echo was cut off shows once the synthesizer starts on the total (on a
    // busy machine the echo may still be sounding as Orca sends the total). The
    // sound before the total is the echo (Orca's own record below says so):
    // speech-dispatcher 0.12 hands Orca 48's key echo to the capture synthesizer
    // with its text garbled, so it is known by its place, not its text.
    const sounds = await waitFor(() => {
      const entries = session.synthesized();
      const total = entries.findLastIndex(({text}) => sameWords("රු60,000.")(text));
      return total > 0 && entries.slice(total - 1);
    }, {timeout: SPEECH_MS, what: "the synthesizer to start on the total after the echo of 2"});
    assert.ok(sounds[0].end !== null, `the echo of 2 was cut off: ${JSON.stringify(sounds)}`);
    assert.ok(session.utterances()[index].at >= session.utterances().findLast(({text}) => /^2\s*$/.test(text)).at);
    // A field reached after it is spoken after any total still to come: none may.
    await app.key("Tab");
    const reached = await said("රු1,000: 0.", "the 1000 field reached by Tab", index + 1);
    const spoken = heard(t, typing, "typing 12, then Tab");
    const totals =
        spoken.slice(index + 1 - typing, reached.index - typing).filter((text) => /^රු[\d,]+\.$/.test(text));
    assert.deepEqual(totals, [], "no total after the settled one");
  });

  it("speaks each field's note, count and line value on Tab and Shift+Tab, and Tab stays among the fields",
     async (t) => {
       // This test's own total: the same words from an earlier test are no sign
       // that this one has settled.
       const typing = session.mark();
       await app.type("12");
       await said("රු60,000.", "the total after typing 12", typing);
       const moves = session.mark();
       await app.key("Tab");
       await said("රු1,000: 0.", "the 1000 field reached by Tab", moves);
       await app.key("shift+Tab");
       const back = await said("රු5,000: 12, රු60,000.", "the 5000 field reached again by Shift+Tab", moves);
       await app.key("shift+Tab");
       await said("රු20: 0.", "Shift+Tab from the first field comes round to the last", back.index + 1);
       await counter.shows({active: "input_20"});
       await app.key("Tab");
       await said("රු5,000: 12, රු60,000.", "Tab from the last field comes round to the first", back.index + 1);
       await counter.shows({active: "input_5000", selection: "12"});
       const spoken = heard(t, moves, "Tab, Shift+Tab, Shift+Tab, Tab");
       assert.ok(!spoken.includes("grayed."), "no stop outside the fields");
     });

  it("speaks each field reached and the total, each as itself, when Orca takes them up late", async (t) => {
    // Held still, Orca stands for a busy machine's: it reads each notice only
    // when it comes to it, after the window has presented the next ones.
    const notices = async () => {
      const apps = await session.accessibleTree(app.child.pid);
      return findAll(apps[0] ?? {}, (node) => node.role === "info bar").map((node) => node.name);
    };
    const start = session.mark();
    const letGo = session.holdOrca();
    try {
      await app.type("12");
      await app.key("Tab");  // before the total has settled
      await counter.shows({active: "input_1000"});
      await app.key("shift+Tab");
      await counter.shows({active: "input_5000", selection: "12"});
      await waitFor(async () => (await notices()).includes("රු60,000"), {
        timeout: SETTLE_MS,
        interval: 200,
        what: "the total presented while Orca is held",
      });
    } finally {
      letGo();
    }
    for (const [text, what] of [
             ["රු1,000: 0.", "the 1000 field reached by Tab"],
             ["රු5,000: 12, රු60,000.", "the 5000 field reached again by Shift+Tab"],
             ["රු60,000.", "the total"],
    ])
      await said(text, what, start);
    heard(t, start, "12, Tab, Shift+Tab while Orca is held");
  });

  it("clears a row from the keyboard by emptying its field, and speaks the new total", async (t) => {
    const typing = session.mark();
    await app.type("4");
    await said("රු20,000.", "the total after typing 4", typing);
    await app.key("Tab");
    await app.type("2");
    const total = await said("රු22,000.", "the total after typing 2 in the 1000 field");
    await app.key("shift+Tab");
    await counter.shows({active: "input_5000", selection: "4"});
    const clearing = session.mark();
    await app.key("Delete");
    await counter.shows({values: ["0", "2", "0", "0", "0", "0"]}, "the 5000 row cleared");
    await said("රු2,000.", "the total without the 5000 row", Math.max(clearing, total.index + 1));
    heard(t, clearing, "Delete");

    // And back to the empty counter: the prompt.
    await app.key("Tab");
    await counter.shows({active: "input_1000", selection: "2"});
    const emptying = session.mark();
    await app.key("BackSpace");
    await said(`${PROMPT}`, "the prompt once the counter is empty", emptying);
    heard(t, emptying, "BackSpace");
  });
});

// Orca's modifier (Insert) in a session of its own. On a busy machine Orca can
// receive the first Insert press a second time, seconds late and after both
// releases (the same X timestamp, 5 s later, in one run); Orca then holds its
// modifier, takes every later key as an Orca command, and none reaches the
// window. Nothing of the program is in that path.
describe("Orca's status-bar command", () => {
  inASessionOfTheirOwn();

  it("speaks the total on Orca's status-bar command (Insert+KP_Enter twice)", async (t) => {
    const typing = session.mark();
    await app.type("3");
    const settled = await said("රු15,000.", "the total after typing 3", typing);
    // Orca tells a double press from two single ones by the time between them as
    // it receives them; on a busy machine they can reach it too far apart, and it
    // answers each as a single press, with the window's title. A person then
    // presses again.
    const command = session.mark();
    // Orca 43 names the role "statusbar", Orca 48 "status bar".
    const statusBar = /^රු15,000 status ?bar\.?$/;
    for (let attempt = 1;; attempt++) {
      const from = Math.max(session.mark(), settled.index + 1);
      await app.key("Insert+KP_Enter", "Insert+KP_Enter");
      const outcome = await waitFor(() => {
        const spoken = session.spoken().slice(from);
        if (spoken.some((text) => statusBar.test(text))) return "read";
        return spoken.filter((text) => text === TITLE).length >= 2 && "two single presses";
      }, {timeout: SPEECH_MS, what: "the total as the status bar, or the title twice"});
      if (outcome === "read") break;
      assert.ok(attempt < 3, `the command was taken as two single presses ${attempt} times`);
    }
    heard(t, command, "Insert+KP_Enter twice");
  });
});
