// What reaches a count field from the keyboard, the clipboard and an input
// method, in the real window: real keys through the X server, real X
// selections held by xclip, GTK's own compose input method. A field only ever
// holds a count's text (an optional "-", then digits): an insertion that would
// leave anything else is refused whole, before it reaches the field, and the
// count, its line value and the total stay as they were.
//
// Each test resets the counter first, so any one runs alone or in any order.

import assert from "node:assert/strict";
import {before, beforeEach, describe, it} from "node:test";

import {driverFor, installRecorder, showing} from "./counter_driver.mjs";
import {SETTLE_MS} from "./limits.mjs";
import {offerText} from "./selection_owner.mjs";
import {onASpareKey} from "./spare_key.mjs";
import {sharedRun} from "./test_hooks.mjs";
import {waitFor} from "./wait.mjs";

// The 5000 field at `text`, every other field at 0: what the counter then
// shows, its line value the total.
const only5000 = (text, line) => showing({5000: [text, line]}, line);
const AT_12 = only5000("12", "රු60,000");

describe("typing, pasting and composing into a count field", () => {
  // GTK's built-in input method, whatever the desktop around the test uses.
  const run = sharedRun({env: {GTK_IM_MODULE: "gtk-im-context-simple"}, prepare: installRecorder});
  const {shows, showsNow, focusField, selected, setCounts, settle, offered, reset} = driverFor(run);
  let app, display;
  before(() => ({app, display} = run));

  beforeEach(reset);

  // The keys the page saw pressed since the last call, without the Shift of
  // settle() and of the shifted characters.
  const keysSeen = async () => (await app.evaluate(`__keys.splice(0)`)).filter((key) => key !== "Shift");

  describe("a typed character that would leave no count's text is refused", () => {
    const refused = [
      ["a letter", "h"],
      ["an exponent's e", "e"],
      ["a comma", ","],
      ["a decimal point", "."],
      ["a space", " "],
      ["a plus sign", "+"],
      ["a minus sign after the digits", "-"],
      ["a Sinhala digit one", "෧"],
      ["an Arabic-Indic digit three", "٣"],
      ["a Devanagari digit three", "३"],
    ];
    // A character the US keyboard map has no key for is typed on a key given it for the test.
    const onTheMap = (text) => text.codePointAt(0) < 0x80;
    for (const [name, text] of refused) {
      it(`${name} (${JSON.stringify(text)}) typed after 12 leaves 12`, async () => {
        await app.type("12");
        await shows(AT_12, "12 typed");
        await keysSeen();
        if (onTheMap(text)) {
          await app.type(text);
          await settle();
        } else {
          await onASpareKey(display, text, async (keycode) => {
            await app.key(String(keycode));
            await settle();
          });
        }
        assert.deepEqual(await keysSeen(), [text], "the key reached the page");
        await showsNow(AT_12, `12 after ${JSON.stringify(text)}`);
      });
    }
  });

  describe("typed sequences: only what leaves a count's text lands", () => {
    // Each starts in the 5000 field focused with its 0 selected.
    const sequences = [
      {name: "1,000 over the selected 0", steps: [["type", "1,000"]], expect: only5000("1000", "රු5,000,000")},
      {name: "12, Left, then a letter", steps: [["type", "12"], ["key", "Left"], ["type", "h"]], expect: AT_12},
      {name: "12, then a minus sign after the caret", steps: [["type", "12"], ["type", "-"]], expect: AT_12},
      {name: "12, End, then a period", steps: [["type", "12"], ["key", "End"], ["type", "."]], expect: AT_12},
      // The arrow keys step the count, and digits go on after it.
      {
        name: "Up three times, Down once, then 5: 25",
        steps: [["key", "Up"], ["key", "Up"], ["key", "Up"], ["key", "Down"], ["type", "5"]],
        expect: only5000("25", "රු125,000")
      },
      // The sign goes in before the digits already typed, as in any number field;
      // after or between them it changes nothing.
      {
        name: "3, Home, then a minus sign: -3",
        steps: [["type", "3"], ["key", "Home"], ["type", "-"]],
        expect: only5000("-3", "")
      },
      {
        name: "12, Home, minus, End, 5: -125",
        steps: [["type", "12"], ["key", "Home"], ["type", "-"], ["key", "End"], ["type", "5"]],
        expect: only5000("-125", "")
      },
      {
        name: "12, End, then a minus sign after the digits",
        steps: [["type", "12"], ["key", "End"], ["type", "-"]],
        expect: AT_12
      },
      {
        name: "12, Left, then a minus sign between the digits",
        steps: [["type", "12"], ["key", "Left"], ["type", "-"]],
        expect: AT_12
      },
      {
        // The minus sign is kept out, and the caret stays between the digits.
        name: "12, Left, minus, then a digit where the caret was",
        steps: [["type", "12"], ["key", "Left"], ["type", "-"], ["type", "3"]],
        expect: only5000("132", "රු660,000")
      },
      {
        name: "-3, Home, then a digit before the sign, then End and a digit",
        steps: [["type", "-"], ["type", "3"], ["key", "Home"], ["type", "5"], ["key", "End"], ["type", "4"]],
        expect: only5000("-34", "")
      },
      {
        name: "-3, Home, then a second minus sign",
        steps: [["type", "-"], ["type", "3"], ["key", "Home"], ["type", "-"]],
        expect: only5000("-3", "")
      },
    ];
    for (const {name, steps, expect} of sequences) {
      it(name, async () => {
        for (const [how, what] of steps) await (how === "type" ? app.type(what) : app.key(what));
        await settle();
        await showsNow(expect);
      });
    }
  });

  it("keeps a sign typed first into a selected field, and the digit after it: -3", async () => {
    await app.key("Tab");
    await selected(1000, "0", "Tab to the 1000 field with its 0 selected");
    await app.type("-");
    await settle();
    // The engine reads a lone sign as no number at all: "" and bad input; a
    // render that wrote the count's 0 over it would put the 3 after that 0.
    assert.deepEqual(
        await app.evaluate(`({value: input_1000.value, badInput: input_1000.validity.badInput})`),
        {value: "", badInput: true}, "the sign alone in the field");
    await app.type("3");
    await settle();
    // A negative count has no line value, and its row can still be cleared.
    await showsNow(showing({1000: ["-3", ""]}));
  });

  describe("a paste is taken whole or refused whole", () => {
    // `start` is the 5000 field's text before; "12" is typed and then selected
    // with Ctrl+A, "0" is the reset's 0: selected for Ctrl+V, or with the caret
    // put in front of it by the middle click itself.
    const pastes = [
      {how: "Ctrl+V", text: "1,000", start: "12", expect: AT_12},
      {how: "Ctrl+V", text: "12abc", start: "12", expect: AT_12},
      {how: "Ctrl+V", text: "7.5", start: "12", expect: AT_12},
      {how: "Ctrl+V", text: "25", start: "12", expect: only5000("25", "රු125,000")},
      {how: "Ctrl+V", text: "-7", start: "12", expect: only5000("-7", "")},
      {how: "Home, Ctrl+V", text: "1234", start: "0", expect: only5000("1234", "රු6,170,000")},
      {how: "a middle click", text: "1234", start: "0", expect: only5000("1234", "රු6,170,000")},
      {how: "a middle click", text: "12abc", start: "0", expect: only5000("0", "")},
    ];
    for (const {how, text, start, expect} of pastes) {
      it(`${JSON.stringify(text)} pasted with ${how} into ${start} gives ${expect.values[0]}`, async () => {
        if (start === "12") {
          await app.type("12");
          await shows(AT_12, "12 typed");
          await focusField(5000);
        }
        await app.evaluate(`__offered.length = 0`);
        // Selecting a field's text makes the page the owner of PRIMARY: offer
        // the text only after that.
        const owner = await offerText(display, how === "a middle click" ? "primary" : "clipboard", text);
        try {
          if (how === "a middle click") {
            const field = await app.rectOf("#input_5000");
            await app.moveTo({x: Math.round(field.x + 6), y: Math.round(field.y + field.height / 2)});
            await app.xdotool("click", "2");
          } else {
            if (how.startsWith("Home")) await app.key("Home");
            await app.key("ctrl+v");
          }
          await offered("insertFromPaste");
          await settle();
          await showsNow(expect);
        } finally {
          await owner.stop();
        }
      });
    }
  });

  describe("an input method's composition is not written over", () => {
    // Ctrl+Shift+U, hex digits, space: GTK's compose of U+0035, the digit 5.
    const compositions = [
      {name: "over a selected 3 gives 5", select: true, expect: only5000("5", "රු25,000")},
      {name: "after a 3 with the caret at its end gives 35", select: false, expect: only5000("35", "රු175,000")},
    ];
    for (const {name, select, expect} of compositions) {
      it(name, async () => {
        await app.type("3");
        await shows(only5000("3", "රු15,000"), "3 typed");
        if (select) await focusField(5000);
        await app.key("ctrl+shift+u", "3", "5", "space");
        await settle();
        await showsNow(expect);
      });
    }
  });

  describe("Tab stays among the six fields", () => {
    const wraps = [
      {from: 20, key: "Tab", to: 5000, index: 0},
      {from: 5000, key: "shift+Tab", to: 20, index: 5},
      // Enter and the keypad's Enter move on as Tab does, round from the last field.
      {from: 20, key: "Return", to: 5000, index: 0},
      {from: 20, key: "KP_Enter", to: 5000, index: 0},
      {from: 5000, key: "shift+Return", to: 20, index: 5},
      {from: 5000, key: "shift+KP_Enter", to: 20, index: 5},
    ];
    for (const {from, key, to, index} of wraps) {
      it(`${key} in the ${from} field goes to the ${to} field with its text selected`, async () => {
        await setCounts(["7", "0", "0", "0", "0", "9"]);
        await focusField(from);
        await app.key(key);
        await selected(to, index === 0 ? "7" : "9");
        await app.type("4");
        const values = ["7", "0", "0", "0", "0", "9"];
        values[index] = "4";
        await settle();
        await showsNow({values});
      });
    }

    it("counts a till on the keypad alone: digits and KP_Enter, round from the last field to the first", async () => {
      // 12 × 5000, 3 × 1000, nothing of 500, 100 and 50, 4 × 20; then round to the 5000 field.
      const keys =
          ["KP_1", "KP_2", "KP_Enter", "KP_3", "KP_Enter", "KP_Enter", "KP_Enter", "KP_Enter", "KP_4", "KP_Enter"];
      await app.key(...keys);
      await selected(5000, "12", "back in the 5000 field with its 12 selected");
      await showsNow({values: ["12", "3", "0", "0", "0", "4"], total: "රු63,080"});
      await app.key("KP_5");
      await settle();
      await showsNow({values: ["5", "3", "0", "0", "0", "4"], total: "රු28,080"});
    });

    const clears = [
      {button: "the 500 row's ×", selector: "#app > .input-group:nth-child(3) > button", field: 500, index: 2},
      {button: "the total's ×", selector: "#app > .result > button", field: 5000, index: 0},
    ];
    for (const {button, selector, field, index} of clears) {
      it(`a click on ${button} leaves focus in the ${field} field, and digits typed next count there`, async () => {
        await setCounts(["2", "0", "4", "0", "0", "0"]);
        await shows({disabled: [false, true, false, true, true, true]});
        await app.click(selector);
        await waitFor(
            async () => (await app.evaluate(`document.activeElement.id`)) === `input_${field}`,
            {timeout: SETTLE_MS, what: `focus in the ${field} field after the click on ${button}`});
        await app.type("6");
        const values = index === 0 ? ["6", "0", "0", "0", "0", "0"] : ["2", "0", "6", "0", "0", "0"];
        await settle();
        await showsNow({values});
      });
    }
  });
});
