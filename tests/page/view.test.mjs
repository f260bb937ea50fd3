// The counter view as drawn on a page: what every row and the result panel show
// for a state, and the messages their elements send.
import assert from "node:assert/strict";
import {describe, it} from "node:test";

import {FakeDocument, fire, loadApp, manualScheduler} from "./support.mjs";

const scheduler = manualScheduler();
const {
  Denomination,
  initialState,
  view,
  start,
  CountChange,
  SelectContent,
  ClearAll,
  ClickField,
  EnterField,
  LeaveField,
  fromButton,
} = loadApp({requestAnimationFrame: scheduler.requestAnimationFrame, setTimeout: scheduler.setTimeout});
const {FiveThousand, OneThousand, Twenty} = Denomination;
const order = Object.values(Denomination);
const amounts = [5000, 1000, 500, 100, 50, 20];
const prompt = "Enter number of notes you have for each denomination.";

const modelOf = (...values) =>
    ({...initialState, denominations: order.map((denomination, i) => ({denomination, count: values[i] ?? 0}))});

// Draws `model` into a fresh page; the messages its elements send are kept,
// and change nothing.
function draw(model) {
  const document = new FakeDocument({logWrites: false});
  const root = document.body.appendChild(document.createElement("main"));
  root.className = "container";
  const messages = [];
  start({
    node: root,
    init: () => [model, []],
    update: (message, current) => (messages.push(message), [current, []]),
    view,
    portNames: [],
  });
  const rows = root.childNodes.slice(0, 6).map((row) => {
    const [label, field, lineValue, clear] = row.childNodes;
    return {row, label, field, lineValue, clear};
  });
  // The message the last event sent, or null for none.
  const sent = (target, type, fields) => {
    const before = messages.length;
    fire(target, type, fields);
    return messages.length > before ? messages.at(-1) : null;
  };
  return {document, root, rows, panel: root.childNodes[6], sent};
}

describe("view", () => {
  it("is a main.container holding six rows and the result panel", () => {
    const {root, rows} = draw(initialState);
    assert.equal(root.nodeName, "MAIN");
    assert.equal(root.className, "container");
    assert.equal(root.childNodes.length, 7);
    assert.deepEqual(rows.map(({field}) => field.id), amounts.map((v) => "input_" + v));
  });

  describe("at the start", () => {
    const {rows, panel} = draw(initialState);
    it("labels the rows රු5,000 … රු20", () => {
      assert.deepEqual(rows.map(({label}) => label.textContent), ["රු5,000", "රු1,000", "රු500", "රු100", "රු50", "රු20"]);
    });
    it("shows \"0\" in every field, empty line values, disabled clear buttons", () => {
      for (const {field, lineValue, clear} of rows) {
        assert.equal(field.value, "0");
        assert.equal(lineValue.textContent, "");
        assert.equal(clear.disabled, true);
      }
    });
    it("shows the prompt in the empty panel, with an empty text node and no button", () => {
      assert.equal(panel.className, "result rounded-3 text-white empty");
      const [heading, second] = panel.childNodes;
      assert.equal(heading.nodeName, "H1");
      assert.equal(heading.textContent, prompt);
      assert.equal(heading.title, "");
      assert.equal(second.nodeName, "#text");
      assert.equal(second.textContent, "");
      assert.equal(panel.childNodes.length, 2);
    });
  });

  describe("the result panel", () => {
    const cases = [
      ["3 × 5000", [3], "රු15,000"],
      ["3 × 5000 and 2 × 1000", [3, 2], "රු17,000"],
      ["2 × 5000 and -3 × 1000", [2, -3], "රු7,000"],
      ["1 × 5000 and -5 × 1000 (total 0)", [1, -5], ""],
      ["-0 × 5000", [-0], ""],
      ["an overflowing total", [Infinity], ""],
      ["infinities of both signs (NaN)", [Infinity, -Infinity], ""],
      [
        "a total in exponent range", [1e21],
        "රු5" +
            ",000".repeat(8)
      ],
      [
        "a total of 10^300", [2e296],
        "රු1" +
            ",000".repeat(100)
      ],
    ];
    for (const [what, values, totalText] of cases) {
      it(`for ${what} shows ${JSON.stringify(totalText || "the empty state")}`, () => {
        const {panel, sent} = draw(modelOf(...values));
        const [heading, second] = panel.childNodes;
        assert.equal(panel.getAttribute("role"), "status", "a live region in either state");
        assert.equal(panel.getAttribute("aria-live"), "polite");
        assert.equal(heading.title, totalText);
        if (totalText === "") {
          assert.equal(panel.className, "result rounded-3 text-white empty");
          assert.equal(heading.textContent, prompt);
          assert.equal(second.nodeName, "#text");
          assert.equal(second.textContent, "");
        } else {
          assert.equal(panel.className, "result rounded-3 text-white");
          assert.equal(heading.textContent, totalText);
          assert.equal(second.nodeName, "BUTTON");
          assert.equal(second.type, "button");
          assert.equal(second.className, "btn btn-light");
          assert.equal(second.getAttribute("tabindex"), "-1");
          assert.equal(second.getAttribute("aria-label"), "Clear all");
          assert.equal(second.textContent, "\u00d7");
          // ClearAll, which asks for the focus back in the fields.
          assert.deepEqual(sent(second, "click"), fromButton(ClearAll));
        }
      });
    }

    // The start-up script stops every selectstart that reaches the document but a field's.
    describe("its heading, selected as a native program's result label is", () => {
      // [what, counts, whether a double-click selects the heading whole]
      const cases = [["the total", [3], true], ["the prompt", [], false]];
      for (const [what, values, selects] of cases) {
        it(`showing ${what}: a selection may start in it; a double-click ${
               selects ? "selects it whole" : "selects nothing"}, sending nothing`,
           () => {
             const {document, panel, sent} = draw(modelOf(...values));
             const heading = panel.childNodes[0];
             const selected = [];
             document.getSelection = () => ({selectAllChildren: (node) => selected.push(node)});
             let reached = false;
             document.addEventListener("selectstart", () => (reached = true));
             assert.equal(sent(heading.firstChild, "selectstart"), null);
             assert.equal(reached, false, "its selectstart stays in the heading");
             assert.equal(sent(heading, "dblclick"), null);
             assert.deepEqual(selected, selects ? [heading] : []);
           });
      }
    });
  });
});

describe("a counting row", () => {
  describe("for 3 × 5000", () => {
    const {rows, sent} = draw(modelOf(3));
    const {row, label, field, lineValue, clear} = rows[0];
    it("is a large input group of four parts", () => {
      assert.equal(row.nodeName, "DIV");
      assert.equal(row.className, "input-group input-group-lg mb-1");
      assert.deepEqual(row.childNodes.map((child) => child.nodeName), ["LABEL", "INPUT", "DIV", "BUTTON"]);
    });
    it("with a label for its field", () => {
      assert.equal(label.className, "input-group-text");
      assert.equal(label.htmlFor, "input_5000");
      assert.equal(label.textContent, "රු5,000");
    });
    it("with a number field whose value is a property and min an attribute", () => {
      assert.equal(field.type, "number");
      assert.equal(field.id, "input_5000");
      assert.equal(field.className, "form-control");
      assert.equal(field.step, "1");
      assert.equal(field.value, "3");
      assert.equal(field.getAttribute("value"), null);
      assert.equal(field.autofocus, true);
      assert.equal(field.getAttribute("min"), "0");
      assert.deepEqual(field.childNodes, []);
    });
    it("sending CountChange with the field's text on input, SelectContent on focus, EnterField and LeaveField", () => {
      field._edit("12");
      assert.deepEqual(sent(field, "input"), CountChange(FiveThousand, "12"));
      assert.deepEqual(sent(field, "focus"), SelectContent(5000));
      assert.deepEqual(sent(field, "focusin"), EnterField(FiveThousand));
      assert.deepEqual(sent(field, "focusout"), LeaveField(FiveThousand));
    });
    it("with the line value", () => {
      assert.equal(lineValue.className, "input-group-text bg");
      assert.equal(lineValue.textContent, "රු15,000");
    });
    it("with a clear button out of the tab order, named for screen readers, that sends CountChange \"0\" from a button",
       () => {
         assert.equal(clear.type, "button");
         assert.equal(clear.className, "btn btn-outline-light");
         assert.equal(clear.disabled, false);
         assert.equal(clear.getAttribute("tabindex"), "-1");
         assert.equal(clear.getAttribute("aria-label"), "Clear රු5,000");
         assert.equal(clear.textContent, "\u00d7");
         assert.deepEqual(sent(clear, "click"), fromButton(CountChange(FiveThousand, "0")));
       });
  });

  it("names every row's clear button \"Clear\" and the row's label, showing \u00d7", () => {
    const clears = draw(initialState).rows.map(({clear}) => clear);
    assert.deepEqual(
        clears.map((clear) => clear.getAttribute("aria-label")),
        ["Clear රු5,000", "Clear රු1,000", "Clear රු500", "Clear රු100", "Clear රු50", "Clear රු20"]);
    assert.ok(clears.every((clear) => clear.textContent === "\u00d7"));
  });

  it("marks only the 5000 field autofocus", () => {
    assert.deepEqual(
        draw(initialState).rows.map(({field}) => field.autofocus), [true, false, false, false, false, false]);
  });

  describe("for a count", () => {
    // [count, the field's text as given to it, what the field then holds, line value, clear disabled]
    const cases = [
      [0, "0", "", true],
      [-0, "0", "", true],
      [1, "1", "රු20", false],
      [-3, "-3", "", false],
      [12345678901234567168, "12345678901234567000", "රු246,913,578,024,691,340,000", false],
      [1e21, "1e+21", "රු20,000,000,000,000,000,000,000", false],
      // A number field keeps no text that is not a finite number.
      [Infinity, "", "", false],
    ];
    for (const [count, shown, lineText, disabled] of cases) {
      it(`${Object.is(count, -0) ? "-0" : count}: field ${JSON.stringify(shown)}, line value ${
             JSON.stringify(lineText)}, clear ${disabled ? "disabled" : "enabled"}`,
         () => {
           const {field, lineValue, clear} = draw(modelOf(0, 0, 0, 0, 0, count)).rows[5];
           assert.equal(field.value, shown);
           assert.equal(lineValue.textContent, lineText);
           assert.equal(clear.disabled, disabled);
         });
    }
  });

  describe("a click into the count field", () => {
    // MouseEvent.button: 0 primary, 1 middle, 2 secondary.
    const cases = [
      ["count 0, primary button", 0, 0, ClickField(OneThousand, "0")],
      ["count 0, middle button", 0, 1, null],
      ["count 0, secondary button", 0, 2, null],
      ["count -3, primary button", -3, 0, ClickField(OneThousand, "-3")],
    ];
    for (const [what, count, button, message] of cases) {
      it(`${what}: ${message === null ? "no message" : "ClickField with the text it shows"}`, () => {
        const {rows, sent} = draw(modelOf(0, count));
        assert.deepEqual(sent(rows[1].field, "click", {button}), message);
      });
    }
  });

  it("names each row's field after its note value", () => {
    const {rows, sent} = draw(initialState);
    assert.equal(rows[1].field.id, "input_1000");
    assert.deepEqual(sent(rows[1].field, "focus"), SelectContent(1000));
    assert.deepEqual(sent(rows[5].field, "focusin"), EnterField(Twenty));
  });
});
