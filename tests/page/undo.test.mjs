// Undo and redo on the running page: the keys and the engine's history commands
// reach the counter wherever the focus is, the engine's own undo never acts, and
// the field that changed is named on focusInput once the change is drawn.
import assert from "node:assert/strict";
import {describe, it} from "node:test";

import {fire, startPage} from "./support.mjs";

const noModifiers = {
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  metaKey: false
};

// 12 typed into the 5000 field, which is then left for the 1000 field, where 3 is typed.
function twoFieldsTyped() {
  const page = startPage();
  const focused = [];
  page.handle.ports.focusInput.subscribe((amount) => focused.push(amount));
  page.focus(5000);
  page.insert(5000, "1");
  page.insert(5000, "2");
  page.focus(1000);
  page.insert(1000, "3");
  return {page, focused};
}

describe("undo and redo keys", () => {
  // [keys, the 5000 and 1000 fields after them, once 12 and 3 were typed and the 3 undone]
  const cases = [
    ["Ctrl+Z", {key: "z", code: "KeyZ", ctrlKey: true}, ["0", "0"]],
    ["Ctrl+Z on a layout without Latin letters", {key: "я", code: "KeyZ", ctrlKey: true}, ["0", "0"]],
    ["Ctrl+Shift+Z", {key: "Z", code: "KeyZ", ctrlKey: true, shiftKey: true}, ["12", "3"]],
    ["Ctrl+Y", {key: "y", code: "KeyY", ctrlKey: true}, ["12", "3"]],
    ["Ctrl+Shift+Y", {key: "Y", code: "KeyY", ctrlKey: true, shiftKey: true}, null],
    ["Ctrl+Alt+Z", {key: "z", code: "KeyZ", ctrlKey: true, altKey: true}, null],
    ["Z alone", {key: "z", code: "KeyZ"}, null],
    ["Ctrl+Z while an input method composes", {key: "z", code: "KeyZ", ctrlKey: true, isComposing: true}, null],
  ];
  for (const [name, keys, expected] of cases) {
    it(`${name}: ${expected === null ? "nothing, and the key goes on" : "taken, the engine's undo kept out"}`, () => {
      const {page} = twoFieldsTyped();
      fire(page.field(1000), "keydown", {...noModifiers, key: "z", code: "KeyZ", ctrlKey: true});
      assert.deepEqual(page.fields().slice(0, 2), ["12", "0"], "the first Ctrl+Z");
      const event = fire(page.field(1000), "keydown", {...noModifiers, ...keys});
      assert.equal(event.defaultPrevented, expected !== null);
      assert.deepEqual(page.fields().slice(0, 2), expected ?? ["12", "0"]);
    });
  }

  it("work with the focus outside the fields", () => {
    const {page} = twoFieldsTyped();
    fire(page.document.body, "keydown", {...noModifiers, key: "z", code: "KeyZ", ctrlKey: true});
    assert.deepEqual(page.fields().slice(0, 2), ["12", "0"]);
  });

  for (const [inputType, expected] of [["historyUndo", ["12", "0"]], ["historyRedo", ["12", "3"]]]) {
    it(`the engine's ${inputType} command is the counter's, never the engine's`, () => {
      const {page} = twoFieldsTyped();
      if (inputType === "historyRedo") fire(page.field(1000), "beforeinput", {inputType: "historyUndo", data: null});
      const event = fire(page.field(1000), "beforeinput", {inputType, data: null});
      assert.equal(event.defaultPrevented, true);
      assert.deepEqual(page.fields().slice(0, 2), expected);
    });
  }
});

describe("after an undo or a redo", () => {
  it("the counts are drawn at once and the changed field is named on focusInput on a later turn", () => {
    const {page, focused} = twoFieldsTyped();
    page.scheduler.runTimers();
    const undo = {...noModifiers, key: "z", code: "KeyZ", ctrlKey: true};
    fire(page.field(1000), "keydown", undo);
    assert.equal(page.field(1000).value, "0");
    assert.equal(page.heading().title, "රු60,000");
    assert.deepEqual(focused, [], "not within the key's event");
    page.scheduler.runTimers();
    fire(page.field(1000), "keydown", undo);
    page.scheduler.runTimers();
    assert.deepEqual(focused, [1000, 5000]);
    assert.deepEqual(page.fields(), ["0", "0", "0", "0", "0", "0"]);
  });

  it("Clear all comes back whole, naming the first field, as its click did", () => {
    const {page, focused} = twoFieldsTyped();
    page.scheduler.runFrame();
    fire(page.totalClear(), "click", {button: 0});
    page.scheduler.runFrame();
    page.scheduler.runTimers();
    assert.deepEqual(page.fields(), ["0", "0", "0", "0", "0", "0"]);
    assert.deepEqual(focused, [5000], "the click");
    fire(page.document.body, "keydown", {...noModifiers, key: "z", code: "KeyZ", ctrlKey: true});
    page.scheduler.runTimers();
    assert.deepEqual(page.fields(), ["12", "3", "0", "0", "0", "0"]);
    assert.deepEqual(focused, [5000, 5000], "the undo");
  });

  it("nothing to undo names no field", () => {
    const page = startPage();
    const focused = [];
    page.handle.ports.focusInput.subscribe((amount) => focused.push(amount));
    const event = fire(page.field(5000), "keydown", {...noModifiers, key: "z", code: "KeyZ", ctrlKey: true});
    page.scheduler.runTimers();
    assert.equal(event.defaultPrevented, true, "the engine's undo is kept out all the same");
    assert.deepEqual(focused, []);
    assert.deepEqual(page.fields(), ["0", "0", "0", "0", "0", "0"]);
  });
});
