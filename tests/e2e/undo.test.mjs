// Undo and redo in the real window, with real keys and clicks: Ctrl+Z takes back
// a row's ×, Clear all, or the typing in one field as one step, even while the
// field is still being typed in; Ctrl+Shift+Z and Ctrl+Y bring it back. After
// each the focus is in the field that changed, its text selected, so the next
// digits replace it.
//
// Each test sets up the counts it starts from, so any one runs alone or in any
// order; the start's empty history has a run of its own.

import assert from "node:assert/strict";
import {after, before, beforeEach, describe, it} from "node:test";

import {launch, quitWithCtrlQ} from "./app.mjs";
import {driverFor, EMPTY_PANEL, FULL_PANEL, INSTALL_RECORDER, installRecorder, ZEROS} from "./counter_driver.mjs";
import {startDisplay} from "./desktop_servers.mjs";
import {sharedRun} from "./test_hooks.mjs";

describe("undo at a fresh start", () => {
  let display;
  before(async () => (display = await startDisplay()));
  after(async () => display?.stop());

  it("Ctrl+Z with nothing to undo changes nothing: the 0 stays selected, and a digit typed next replaces it",
     async () => {
       const app = await launch(display.display);
       try {
         const counter = driverFor({app});
         await app.evaluate(INSTALL_RECORDER);
         await counter.opened();
         await app.key("ctrl+z");
         await counter.settle();
         await counter.showsNow({values: ZEROS, active: "input_5000", selection: "0", panelClass: EMPTY_PANEL});
         await app.type("7");
         await counter.shows({values: ["7", "0", "0", "0", "0", "0"], total: "රු35,000"});
         await quitWithCtrlQ(app);
       } finally {
         app.kill();
       }
     });
});

describe("undo and redo in the real window", () => {
  const run = sharedRun({prepare: installRecorder});
  const {shows, focusField, selected, setCounts, settle, reset} = driverFor(run);
  let app;
  before(() => (app = run.app));

  beforeEach(reset);

  // Types `keys` into a field reached by a click, then leaves it with Tab.
  async function typeAndLeave(note, text) {
    await focusField(note);
    await app.type(text);
    await app.key("Tab");
    await settle();
  }

  it("takes back a row's ×, with the focus in its field and the count selected", async () => {
    await setCounts(["2", "0", "4", "0", "0", "0"]);
    await app.click("#app > .input-group:nth-child(3) > button");
    await shows({values: ["2", "0", "0", "0", "0", "0"], active: "input_500"}, "the 500 row cleared");
    await app.key("ctrl+z");
    await selected(500, "4");
    await shows(
        {values: ["2", "0", "4", "0", "0", "0"], lines: ["රු10,000", "", "රු2,000", "", "", ""], total: "රු12,000"});
    await app.type("6");
    await shows({values: ["2", "0", "6", "0", "0", "0"], total: "රු13,000"}, "the next digit replaces the count");
  });

  it("takes back Clear all whole, with the focus in the first field", async () => {
    await setCounts(["2", "3", "0", "0", "0", "9"]);
    await app.click("#app > .result > button");
    await shows({values: ZEROS, panelClass: EMPTY_PANEL}, "all cleared");
    await focusField(20);
    await app.key("ctrl+z");
    await selected(5000, "2");
    await shows({values: ["2", "3", "0", "0", "0", "9"], total: "රු13,180", panelClass: FULL_PANEL});
  });

  it("takes back the typing in a field that was left, as one step", async () => {
    await typeAndLeave(1000, "25");
    await typeAndLeave(100, "3");
    await shows({values: ["0", "25", "0", "3", "0", "0"], active: "input_50"});
    await app.key("ctrl+z");
    await selected(100, "0");
    await shows({values: ["0", "25", "0", "0", "0", "0"], total: "රු25,000"});
    await app.key("ctrl+z");
    await selected(1000, "0");
    await shows({values: ZEROS, panelClass: EMPTY_PANEL});
  });

  it("takes a field still being typed in back to its count on arrival", async () => {
    await typeAndLeave(100, "3");
    await focusField(100);
    await app.type("45");
    await shows({values: ["0", "0", "0", "45", "0", "0"]}, "45 typed over the 3");
    await app.key("ctrl+z");
    await selected(100, "3");
    await shows({values: ["0", "0", "0", "3", "0", "0"], total: "රු300"});
  });

  it("takes back counts stepped with the arrow keys as the field's typing", async () => {
    await typeAndLeave(500, "3");
    await focusField(500);
    await app.key("Up", "Up");
    await shows({values: ["0", "0", "5", "0", "0", "0"]}, "3 stepped up twice");
    await app.key("Tab");
    await app.key("ctrl+z");
    await selected(500, "3");
    await shows({values: ["0", "0", "3", "0", "0", "0"], total: "රු1,500"});
  });

  for (const redo of ["ctrl+shift+z", "ctrl+y"]) {
    it(`brings an undone step back with ${redo}, and a new change leaves nothing to redo`, async () => {
      await typeAndLeave(5000, "12");
      await typeAndLeave(50, "7");
      await app.key("ctrl+z");
      await selected(50, "0");
      await app.key("ctrl+z");
      await selected(5000, "0");
      await shows({values: ZEROS});
      await app.key(redo);
      await selected(5000, "12");
      await shows({values: ["12", "0", "0", "0", "0", "0"], total: "රු60,000"});
      await app.key(redo);
      await selected(50, "7");
      await shows({values: ["12", "0", "0", "0", "7", "0"], total: "රු60,350"});

      // Undone once more, then a new count: the 50 step cannot come back.
      await app.key("ctrl+z");
      await selected(50, "0");
      await app.type("4");
      await app.key(redo);
      await settle();
      await shows({values: ["12", "0", "0", "0", "4", "0"], active: "input_50"});
    });
  }
});
