import assert from "node:assert/strict";
import {describe, it} from "node:test";

import {compose, fire, loadApp, startPage} from "./support.mjs";

const {insertionOutcome} = loadApp();

describe("insertionOutcome", () => {
  // [shown text, whole text selected, paste or drop, inserted text, outcome]
  const cases = [
    ["12", false, false, "3", "insert"],
    ["12", false, false, "345", "insert"],
    ["-", false, false, "3", "insert"],
    ["0", false, false, "5", "insert"],
    ...["h", "e", "E", ",", ".", " ", "+", "١", "६", "෧", "\u200e", "😀", "3a", "1,000", "1e3", "+5", "-5", "--"].map(
        (text) => ["12", false, false, text, "refuse"]),
    // A typed sign beside the digits of a positive count goes in, to be judged where it landed.
    ["12", false, false, "-", "sign"],
    ["7", false, false, "-", "sign"],
    ["-12", false, false, "-", "refuse"],
    ["12", false, true, "-", "refuse"],
    ["1e+21", false, false, "-", "refuse"],
    ["12", true, false, "-", "insert"],
    ["12", true, false, "7", "insert"],
    ["12", true, true, "-7", "insert"],
    ["12", true, true, "007", "insert"],
    ["12", true, true, "1,000", "refuse"],
    ["12", true, true, "12abc", "refuse"],
    ["12", true, true, " 25", "refuse"],
    ["12", true, true, "25\n", "refuse"],
    ["12", true, true, "--7", "refuse"],
    ["12", true, true, "7-", "refuse"],
    ["12", true, true, "", "refuse"],
    ["12", false, true, "34", "insert"],
    ["12", false, true, "-34", "refuse"],
    ["0", false, true, "1234", "replace"],
    ["0", false, true, "-7", "replace"],
    ["0", false, true, "12abc", "refuse"],
    ["0", false, true, "", "refuse"],
    ["0", false, false, "-", "refuse"],
    ["-", false, false, "-", "refuse"],
    ["1e+21", false, false, "5", "refuse"],
    ["1e+21", false, true, "5", "refuse"],
    ["1e+21", true, false, "5", "insert"],
  ];
  for (const [shown, wholeSelected, pasted, inserted, outcome] of cases) {
    it(`${JSON.stringify(inserted)} into ${JSON.stringify(shown)}${wholeSelected ? ", all selected" : ""}${
           pasted ? ", pasted" : ""}: ${outcome}`,
       () => {
         assert.equal(insertionOutcome(shown, inserted, {wholeSelected, pasted}), outcome);
       });
  }

  // Where the caret can be told, a typed key is judged by the text it would leave.
  // [shown text, caret, inserted text, outcome]
  const atCaret = [
    ["12", 0, "-", "insert"],
    ["12", 1, "-", "refuse"],
    ["12", 2, "-", "refuse"],
    ["-3", 0, "5", "refuse"],
    ["-3", 1, "5", "insert"],
    ["-", 0, "5", "refuse"],
    ["-", 1, "5", "insert"],
    ["12", 1, "3", "insert"],
    ["0", 0, "-", "refuse"],
    ["12", 1, "h", "refuse"],
  ];
  for (const [shown, caret, inserted, outcome] of atCaret) {
    it(`${JSON.stringify(inserted)} into ${JSON.stringify(shown)} at ${caret}: ${outcome}`, () => {
      assert.equal(insertionOutcome(shown, inserted, {wholeSelected: false, pasted: false, caret}), outcome);
    });
  }
});

// The 5000 field focused with 12 typed into it: line value and total රු60,000.
function twelveInFiveThousand() {
  const page = startPage();
  page.focus(5000);
  page.insert(5000, "1");
  page.insert(5000, "2");
  return page;
}

const shown = (page, amount) => ({
  text: page.field(amount).value,
  line: page.lineValue(amount).textContent,
  clearable: !page.clear(amount).disabled,
  total: page.heading().title,
});
const twelve = {
  text: "12",
  line: "රු60,000",
  clearable: true,
  total: "රු60,000"
};

describe("typing into a count field", () => {
  it("keeps out every key that cannot leave a count text, wherever the caret is", () => {
    for (const at of [undefined, 0, 1]) {
      const page = twelveInFiveThousand();
      for (const key of ["h", "e", ",", ".", " ", "+", "६", "෧"]) {
        page.insert(5000, key, {at});
        assert.deepEqual(shown(page, 5000), twelve, `${JSON.stringify(key)} at ${at ?? "the end"}`);
      }
    }
  });

  it("counts one thousand typed as 1,000", () => {
    const page = startPage();
    page.focus(1000);
    for (const key of "1,000") page.insert(1000, key);
    assert.equal(page.field(1000).value, "1000");
    assert.equal(page.heading().title, "රු1,000,000");
  });

  describe("shows the count's text after each key, kept-out keys changing nothing", () => {
    // Keys typed one at a time into the 500 field, its 0 selected, each at the
    // end or [key, caret place]; the other counts are 1 × 5000 and −5 × 1000, so
    // the total is the 500 line's, or none.
    // [keys, what the field then shows, the line value and the total]
    const cases = [
      [["7", ["0", 0]], "7", "රු3,500"],
      [["-", "0"], "0", ""],
      [["7", ".", "5"], "75", "රු37,500"],
      [["1", "e", "3"], "13", "රු6,500"],
    ];
    for (const [keys, text, line] of cases) {
      it(`${keys.map((key) => (Array.isArray(key) ? `${key[0]} at ${key[1]}` : key)).join(", ")} -> ${text}`, () => {
        const page = startPage();
        page.type(5000, "1");
        page.type(1000, "-5");
        page.focus(500);
        for (const key of keys) {
          const [typed, at] = Array.isArray(key) ? key : [key];
          page.insert(500, typed, {at});
        }
        assert.deepEqual(shown(page, 500), {text, line, clearable: text !== "0", total: line});
      });
    }
  });

  it("keeps a sign typed first, with no count until its digits come", () => {
    const page = startPage();
    page.focus(1000);
    page.insert(1000, "-");
    assert.equal(page.field(1000)._text, "-", "the sign stands");
    assert.deepEqual(shown(page, 1000), {text: "", line: "", clearable: false, total: ""});
    page.scheduler.runFrame();
    assert.equal(page.field(1000)._text, "-", "a later render leaves it too");
    page.insert(1000, "3");
    assert.deepEqual(shown(page, 1000), {text: "-3", line: "", clearable: true, total: ""});
  });

  it("shows 0 in a field left holding only its sign once the focus moves on", () => {
    const page = startPage();
    page.focus(1000);
    page.insert(1000, "-");
    page.focus(500);
    assert.equal(page.field(1000)._text, "0");
  });

  it("leaves the sign when the digits after it are deleted", () => {
    const page = startPage();
    page.focus(100);
    for (const key of "-3") page.insert(100, key);
    page.deleteBackward(100);
    assert.equal(page.field(100)._text, "-");
    assert.equal(page.clear(100).disabled, true);
  });

  it("makes the count negative with a sign put before its digits", () => {
    const page = twelveInFiveThousand();
    page.insert(1000, "5");
    page.insert(5000, "-", {at: 0});
    assert.deepEqual(shown(page, 5000), {text: "-12", line: "", clearable: true, total: ""});
  });

  describe("takes back a sign put after or between the digits: text, count and total stay", () => {
    for (const at of [undefined, 1, 2]) {
      it(`at ${at ?? "the end"}`, () => {
        const page = twelveInFiveThousand();
        page.insert(5000, "-", {at});
        assert.equal(page.field(5000)._text, "12");
        assert.deepEqual(shown(page, 5000), twelve);
      });
    }
  });

  it("takes back a digit put before a lone sign: the field shows the count, 0", () => {
    const page = startPage();
    page.focus(100);
    page.insert(100, "-");
    page.insert(100, "5", {at: 0});
    assert.equal(page.field(100)._text, "0");
    assert.equal(page.clear(100).disabled, true);
  });

  it("keeps the count in its field when an edit of its exponent form is taken back", () => {
    const page = startPage();
    page.focus(20);
    page.insert(20, "1".padEnd(22, "0"), {inputType: "insertFromPaste"});
    compose(page.field(20), ["u"], "a");
    assert.equal(page.field(20)._text, "1e+21");
    assert.equal(page.heading().title, "රු20,000,000,000,000,000,000,000");
  });

  it("keeps a second sign out, wherever the caret is", () => {
    const page = startPage();
    page.focus(50);
    for (const key of "-3") page.insert(50, key);
    for (const at of [0, 1, 2]) page.insert(50, "-", {at});
    assert.equal(page.field(50)._text, "-3");
  });

  it("takes back a digit that went in before the sign, where the caret cannot be seen", () => {
    const page = startPage();
    page.focus(50);
    for (const key of "-3") page.insert(50, key);
    page.insert(50, "5", {at: 0});
    assert.equal(page.field(50)._text, "-3");
    assert.equal(page.clear(50).disabled, false);
  });
});

describe("pasting or dropping into a count field", () => {
  for (const inputType of ["insertFromPaste", "insertFromDrop"]) {
    describe(inputType, () => {
      for (const [text, after] of [["1,000", "12"], ["12abc", "12"], [" 25", "12"], ["25", "25"], ["-7", "-7"]]) {
        it(`of ${JSON.stringify(text)} over the selected 12 leaves ${after}`, () => {
          const page = twelveInFiveThousand();
          page.document.getElementById("input_5000").select();
          page.insert(5000, text, {inputType});
          assert.equal(page.field(5000).value, after);
        });
      }

      it("of a count text into a field showing 0 replaces the 0", () => {
        const page = startPage();
        page.insert(20, "1234", {inputType});
        assert.equal(page.field(20).value, "1234");
        assert.equal(page.heading().title, "රු24,680");
      });

      it("of digits into a field holding a count goes in at the caret", () => {
        const page = twelveInFiveThousand();
        page.insert(5000, "34", {inputType, at: 1});
        assert.equal(page.field(5000).value, "1342");
      });
    });
  }
});

describe("an input method composing in a count field", () => {
  // The engine's events for GTK's Ctrl+Shift+U entry of U+0035 ("5"): the preedit
  // "u35" is in the field while it lasts, then the committed text replaces it.
  function compose(page, amount, committed, resultText) {
    const target = page.field(amount);
    fire(target, "compositionstart", {data: ""});
    for (const preedit of ["u", "u3", "u35"]) {
      fire(target, "beforeinput", {inputType: "insertCompositionText", data: preedit, isComposing: true});
      target._edit("3" + preedit);
      fire(target, "input", {inputType: "insertCompositionText", data: preedit, isComposing: true});
    }
    page.scheduler.runFrame();
    assert.equal(target._text, "3u35", "nothing writes over the composition");
    fire(target, "beforeinput", {inputType: "insertFromComposition", data: committed, isComposing: true});
    target._edit(resultText);
    fire(target, "input", {inputType: "insertFromComposition", data: committed, isComposing: true});
    fire(target, "compositionend", {data: committed});
  }

  it("leaves the field alone while composing and counts the committed digit", () => {
    const page = startPage();
    page.focus(500);
    page.insert(500, "3");
    page.field(1000).focus();  // a render waits for the next frame meanwhile
    page.field(500).focus();
    compose(page, 500, "5", "35");
    assert.equal(page.field(500).value, "35");
    assert.equal(page.lineValue(500).textContent, "රු17,500");
  });

  it("takes back a committed letter: the count stays", () => {
    const page = startPage();
    page.focus(500);
    page.insert(500, "3");
    compose(page, 500, "a", "3a");
    assert.equal(page.field(500)._text, "3");
    assert.equal(page.lineValue(500).textContent, "රු1,500");
  });
});
