import assert from "node:assert/strict";
import {describe, it} from "node:test";

import {loadApp} from "./support.mjs";

const {
  Denomination,
  initialState,
  view,
  renderDenomination,
  CountChange,
  SelectContent,
  ClearAll,
  EnterField,
  LeaveField
} = loadApp();
const {FiveThousand, OneThousand, Twenty} = Denomination;
const order = Object.values(Denomination);
const amounts = [5000, 1000, 500, 100, 50, 20];

const modelOf = (...values) =>
    ({denominations: order.map((denomination, i) => ({denomination, count: values[i] ?? 0}))});
const textOf = (vnode) => (vnode.tag === undefined ? vnode.text : vnode.children.map(textOf).join(""));
const rows = (tree) => tree.children.slice(0, 6);
const panel = (tree) => tree.children[6];
const parts = (row) => {
  const [label, field, lineValue, clear] = row.children;
  return {label, field, lineValue, clear};
};

describe("view", () => {
  it("is a main.container holding six rows and the result panel", () => {
    const tree = view(initialState);
    assert.equal(tree.tag, "main");
    assert.equal(tree.props.className, "container");
    assert.equal(tree.children.length, 7);
    assert.deepEqual(rows(tree).map((row) => parts(row).field.props.id), amounts.map((v) => "input_" + v));
  });

  describe("at the start", () => {
    const tree = view(initialState);
    it("labels the rows රු5,000 … රු20", () => {
      assert.deepEqual(
          rows(tree).map((row) => textOf(parts(row).label)), ["රු5,000", "රු1,000", "රු500", "රු100", "රු50", "රු20"]);
    });
    it("shows \"0\" in every field, empty line values, disabled clear buttons", () => {
      for (const row of rows(tree)) {
        const {field, lineValue, clear} = parts(row);
        assert.equal(field.props.value, "0");
        assert.equal(textOf(lineValue), "");
        assert.equal(clear.props.disabled, true);
      }
    });
    it("shows the prompt in the empty panel, with an empty text node and no button", () => {
      const result = panel(tree);
      assert.equal(result.props.className, "result rounded-3 text-white empty");
      const [heading, second] = result.children;
      assert.equal(heading.tag, "h1");
      assert.equal(textOf(heading), "Enter number of notes you have for each denomination.");
      assert.equal(heading.props.title, "");
      assert.deepEqual(second, {text: ""});
      assert.equal(result.children.length, 2);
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
        const result = panel(view(modelOf(...values)));
        const [heading, second] = result.children;
        assert.deepEqual(result.attrs, {role: "status", "aria-live": "polite"}, "a polite live region in either state");
        assert.equal(heading.props.title, totalText);
        if (totalText === "") {
          assert.equal(result.props.className, "result rounded-3 text-white empty");
          assert.equal(textOf(heading), "Enter number of notes you have for each denomination.");
          assert.deepEqual(second, {text: ""});
        } else {
          assert.equal(result.props.className, "result rounded-3 text-white");
          assert.equal(textOf(heading), totalText);
          assert.equal(second.tag, "button");
          assert.deepEqual(second.props, {type: "button", className: "btn btn-light"});
          assert.deepEqual(second.attrs, {tabindex: "-1", "aria-label": "Clear all"});
          assert.equal(textOf(second), "\u00d7");
          // ClearAll, which asks for the focus back in the fields.
          assert.deepEqual(second.on.click({}), {...ClearAll, fromButton: true});
        }
      });
    }
  });
});

describe("renderDenomination", () => {
  describe("builds the row for 5000", () => {
    const row = renderDenomination({denomination: FiveThousand, count: 3});
    const {label, field, lineValue, clear} = parts(row);
    it("as a large input group of four parts", () => {
      assert.equal(row.tag, "div");
      assert.equal(row.props.className, "input-group input-group-lg mb-1");
      assert.deepEqual(row.children.map((child) => child.tag), ["label", "input", "div", "button"]);
    });
    it("with a label for its field", () => {
      assert.deepEqual(label.props, {className: "input-group-text", htmlFor: "input_5000"});
      assert.equal(textOf(label), "රු5,000");
    });
    it("with a number field whose value is a property and min an attribute", () => {
      assert.deepEqual(
          field.props,
          {type: "number", id: "input_5000", className: "form-control", step: "1", value: "3", autofocus: true});
      assert.deepEqual(field.attrs, {min: "0"});
      assert.deepEqual(field.children, []);
    });
    it("sending CountChange with the field's text on input, SelectContent on focus, EnterField and LeaveField", () => {
      assert.deepEqual(field.on.input({target: {value: "+12"}}), CountChange(FiveThousand, "+12"));
      assert.deepEqual(field.on.focus({}), SelectContent(5000));
      assert.deepEqual(field.on.focusin({}), EnterField(FiveThousand));
      assert.deepEqual(field.on.focusout({}), LeaveField(FiveThousand));
      assert.deepEqual(
          Object.keys(field.on).sort(),
          ["beforeinput", "click", "compositionend", "focus", "focusin", "focusout", "input"]);
    });
    it("with the line value", () => {
      assert.deepEqual(lineValue.props, {className: "input-group-text bg"});
      assert.equal(textOf(lineValue), "රු15,000");
    });
    it("with a clear button out of the tab order, named for screen readers, that sends CountChange \"0\" from a button",
       () => {
         assert.deepEqual(clear.props, {type: "button", className: "btn btn-outline-light", disabled: false});
         assert.deepEqual(clear.attrs, {tabindex: "-1", "aria-label": "Clear රු5,000"});
         assert.equal(textOf(clear), "\u00d7");
         assert.deepEqual(clear.on.click({}), {...CountChange(FiveThousand, "0"), fromButton: true});
       });
  });

  it("names every row's clear button \"Clear\" and the row's label, showing \u00d7", () => {
    const clears = rows(view(initialState)).map((row) => parts(row).clear);
    assert.deepEqual(
        clears.map((clear) => clear.attrs["aria-label"]),
        ["Clear රු5,000", "Clear රු1,000", "Clear රු500", "Clear රු100", "Clear රු50", "Clear රු20"]);
    assert.ok(clears.every((clear) => textOf(clear) === "\u00d7"));
  });

  it("marks only the 5000 field autofocus", () => {
    const flags = rows(view(initialState)).map((row) => parts(row).field.props.autofocus);
    assert.deepEqual(flags, [true, false, false, false, false, false]);
  });

  describe("for a count", () => {
    const cases = [
      [0, "0", "", true],
      [-0, "0", "", true],
      [1, "1", "රු20", false],
      [-3, "-3", "", false],
      [12345678901234567168, "12345678901234567000", "රු246,913,578,024,691,340,000", false],
      [1e21, "1e+21", "රු20,000,000,000,000,000,000,000", false],
      [Infinity, "Infinity", "", false],
    ];
    for (const [count, shown, lineText, disabled] of cases) {
      it(`${Object.is(count, -0) ? "-0" : count}: field ${shown}, line value ${JSON.stringify(lineText)}, clear ${
             disabled ? "disabled" : "enabled"}`,
         () => {
           const {field, lineValue, clear} = parts(renderDenomination({denomination: Twenty, count}));
           assert.equal(field.props.value, shown);
           assert.equal(textOf(lineValue), lineText);
           assert.equal(clear.props.disabled, disabled);
         });
    }
  });

  describe("a click into the count field", () => {
    // MouseEvent.button: 0 primary, 1 middle, 2 secondary.
    const cases = [
      ["count 0, primary button", 0, 0, true],
      ["count -0, primary button", -0, 0, true],
      ["count 0, middle button", 0, 1, false],
      ["count 0, secondary button", 0, 2, false],
      ["count 1, primary button", 1, 0, false],
      ["count -3, primary button", -3, 0, false],
      ["count Infinity, primary button", Infinity, 0, false],
    ];
    for (const [what, count, button, selects] of cases) {
      it(`${what}: ${selects ? "SelectContent" : "no message"}`, () => {
        const {field} = parts(renderDenomination({denomination: OneThousand, count}));
        assert.deepEqual(field.on.click({button}), selects ? SelectContent(1000) : null);
      });
    }
  });

  it("names each row's field after its note value", () => {
    assert.equal(parts(renderDenomination({denomination: OneThousand, count: 0})).field.props.id, "input_1000");
    assert.deepEqual(
        parts(renderDenomination({denomination: OneThousand, count: 0})).field.on.focus({}), SelectContent(1000));
  });
});
