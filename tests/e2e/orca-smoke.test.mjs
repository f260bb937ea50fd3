// The counter as the Orca screen reader speaks it: the real program in a
// private session with the real Orca (see orca.mjs), real keys through
// xdotool, and Orca's own words. Each test resets the counter first and reads
// only what Orca spoke after its own keys, so any one of them runs alone or in
// any order; each prints what it heard.

import assert from "node:assert/strict";
import {after, before, beforeEach, describe, it} from "node:test";

import {driverFor, INSTALL_RECORDER, quitWithCtrlQ} from "./counter_driver.mjs";
import {startScreenReaderSession} from "./orca.mjs";

const TITLE = "සෙව්රින්";

// What Orca speaks when a count field gains focus: its label and role
// ("රු1,000 entry selected."); or, when it handles the field's new selection
// before the focus itself (WebKit sends the caret and selection events of the
// field first), only the selected text, then "selected". Orca then takes the
// field for its focus without announcing it, and speaks a selection only when it
// differs from the one it last saw there: a field's first arrival in a session
// is spoken, a later one with the same count selected can go unspoken.
const arrivalAt = (label) => (text) => text.startsWith(`${label} entry`) || text === "selected";

describe("the counter through Orca", () => {
  let session, app, launched;
  const run = {};
  const counter = driverFor(run);

  // Prints the utterances from index `from` up to `to`, with their times after
  // the first of them, and returns their texts.
  function heard(t, from, what, to = undefined) {
    const utterances = session.utterances().slice(from, to);
    const first = utterances[0]?.at ?? 0;
    t.diagnostic(`${what}: ${utterances.map(({text, at}) => `+${at - first} ms ${JSON.stringify(text)}`).join(", ")}`);
    return utterances.map(({text}) => text);
  }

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
    }
  });

  beforeEach(async () => {
    // The field the window opens with is spoken before anything is reset.
    await session.waitForSpeech(arrivalAt("රු5,000"), {after: launched});
    await counter.reset();
  });

  it("speaks the window and then its first field when the program starts", async (t) => {
    const {index} = await session.waitForSpeech(arrivalAt("රු5,000"), {after: launched, what: "the first field"});
    const spoken = heard(t, launched, "at start", index + 1);
    assert.equal(spoken[0], `${TITLE} frame.`, "the window first");
  });

  it("echoes a typed digit, and names the next field on Tab", async (t) => {
    const typing = session.mark();
    await app.type("3");
    await counter.shows({values: ["3", "0", "0", "0", "0", "0"]}, "the 3 in the 5000 field");
    await session.waitForSpeech(/^3\s*$/, {after: typing, what: "the typed 3 echoed"});
    heard(t, typing, "typing 3");

    const tab = session.mark();
    await app.key("Tab");
    await session.waitForSpeech("tab ", {after: tab, what: "the Tab key echoed"});
    await session.waitForSpeech(arrivalAt("රු1,000"), {after: tab, what: "the 1000 field"});
    heard(t, tab, "Tab");
  });

  it("reads the title, then the status bar, on Insert+KP_Enter pressed twice", async (t) => {
    const command = session.mark();
    await app.key("Insert+KP_Enter", "Insert+KP_Enter");
    const {index} = await session.waitForSpeech(TITLE, {after: command, what: "the window's title"});
    // The page's status element has no accessible name: Orca names its role.
    await session.waitForSpeech("statusbar.", {after: index + 1, what: "the status bar"});
    heard(t, command, "Insert+KP_Enter twice");
  });
});
