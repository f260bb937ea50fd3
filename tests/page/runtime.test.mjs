import assert from "node:assert/strict";
import {describe, it} from "node:test";

import {FakeDocument, fire, loadApp, manualScheduler, startPage} from "./support.mjs";

const amounts = [5000, 1000, 500, 100, 50, 20];
const prompt = "Enter number of notes you have for each denomination.";

function assertEmptyPanel(page) {
  assert.equal(page.panel().className, "result rounded-3 text-white empty");
  assert.equal(page.heading().textContent, prompt);
  assert.equal(page.heading().title, "");
  assert.equal(page.panel().childNodes.length, 2);
  assert.equal(page.totalClear().nodeName, "#text");
  assert.equal(page.totalClear().nodeValue, "");
}

function assertTotal(page, text) {
  assert.equal(page.panel().className, "result rounded-3 text-white");
  assert.equal(page.heading().textContent, text);
  assert.equal(page.heading().title, text);
  assert.equal(page.totalClear().nodeName, "BUTTON");
  assert.equal(page.totalClear().getAttribute("tabindex"), "-1");
  assert.equal(page.totalClear().textContent, "\u00d7");
}

describe("loading app.js", () => {
  it("needs no DOM and touches none", () => {
    const exports = loadApp();
    assert.equal(typeof exports.PageApp.Main.init, "function");
  });
});

describe("the first render", () => {
  it("happens before init returns, into the given main element", () => {
    const page = startPage();
    assert.equal(page.scheduler.pendingFrames(), 0);
    assert.equal(page.root.childNodes.length, 7);
    assert.deepEqual(page.fields(), ["0", "0", "0", "0", "0", "0"]);
    assert.deepEqual(amounts.map((v) => page.label(v).textContent), ["රු5,000", "රු1,000", "රු500", "රු100", "රු50", "රු20"]);
    assert.deepEqual(amounts.map((v) => page.label(v).htmlFor), amounts.map((v) => "input_" + v));
    for (const amount of amounts) {
      assert.equal(page.lineValue(amount).textContent, "");
      assert.equal(page.clear(amount).disabled, true);
      assert.equal(page.clear(amount).getAttribute("tabindex"), "-1");
    }
    assertEmptyPanel(page);
  });

  it("keeps the start element, its id and its class without rewriting them", () => {
    const page = startPage();
    assert.equal(page.root.id, "app");
    assert.equal(page.root.className, "container");
    assert.ok(!page.document.writes.some((write) => write.node === page.root && write.name !== "appendChild"));
  });

  it("writes the field's value as a property and min and tabindex as attributes", () => {
    const page = startPage();
    const field = page.field(500);
    assert.equal(field.type, "number");
    assert.equal(field.step, "1");
    assert.equal(field.getAttribute("min"), "0");
    assert.equal(field.getAttribute("value"), null);
    assert.equal(field.value, "0");
  });

  it("sets autofocus on the 5000 field before its row enters the page", () => {
    const page = startPage();
    const writes = page.document.writes;
    const autofocus =
        writes.findIndex((w) => w.node === page.field(5000) && w.name === "autofocus" && w.value === true);
    const inserted =
        writes.findIndex((w) => w.node === page.root && w.name === "appendChild" && w.value === page.row(5000));
    assert.ok(autofocus >= 0 && autofocus < inserted);
    assert.equal(page.field(1000).autofocus, false);
  });
});

describe("what screen readers are given", () => {
  it("the first render names the clear buttons and makes the panel a polite live region, as attributes", () => {
    const page = startPage();
    assert.deepEqual(
        amounts.map((v) => page.clear(v).getAttribute("aria-label")),
        amounts.map((v) => "Clear " + page.label(v).textContent));
    assert.equal(page.panel().getAttribute("role"), "status");
    assert.equal(page.panel().getAttribute("aria-live"), "polite");
  });

  it("the total clear button is named \"Clear all\" whenever it appears, and the panel keeps its live region", () => {
    const page = startPage();
    const panel = page.panel();
    page.type(50, "1");
    assert.equal(page.totalClear().getAttribute("aria-label"), "Clear all");
    assert.equal(page.totalClear().textContent, "\u00d7");
    page.type(50, "0");
    page.document.takeWrites();
    page.type(50, "2");
    assert.equal(page.totalClear().getAttribute("aria-label"), "Clear all");
    assert.equal(page.panel(), panel);
    const panelAttributes = page.document.writes.filter((w) => w.node === panel && w.name.startsWith("@"));
    assert.deepEqual(panelAttributes, [], "the panel's attributes are written once, at the start");
  });
});

describe("the total told to screen readers", () => {
  // Told once the event that drew it has been handled.
  const handled = () => new Promise((resolve) => setImmediate(resolve));
  const keys = {code: "KeyZ", shiftKey: false, altKey: false, ctrlKey: true, metaKey: false};

  // The page with the ports open and these counts typed in, and what it tells from then on.
  async function pageCounting(counts) {
    const page = startPage();
    page.scheduler.runTimers();
    amounts.forEach((amount, i) => counts[i] !== 0 && page.type(amount, String(counts[i])));
    await handled();
    const told = [];
    page.handle.ports.announceTotal.subscribe((text) => told.push(text));
    return {page, told};
  }
  const clicked = (page, button) => {
    fire(button, "click");
    page.scheduler.runFrame();
  };

  // [what, the counts before, what the user does, the total told, or null for none]
  const cases = [
    ["a first count", [0, 0, 0, 0, 0, 0], (page) => page.type(5000, "3"), "රු15,000"],
    ["a count that changes the total", [3, 0, 0, 0, 0, 0], (page) => page.type(1000, "2"), "රු17,000"],
    ["a count that leaves the total", [3, 0, 0, 0, 0, 0], (page) => page.type(1000, "0"), null],
    ["the last count emptied", [3, 0, 0, 0, 0, 0], (page) => page.type(5000, ""), prompt],
    ["negative counts that outweigh the rest", [1, 0, 0, 0, 0, 0], (page) => page.type(1000, "-5"), prompt],
    ["a total below 1 that stays below 1", [1, -5, 0, 0, 0, 0], (page) => page.type(1000, "-7"), null],
    [
      "an overflowing count", [3, 0, 0, 0, 0, 0],
      (page) => page.type(
          5000,
          "1" +
              "0".repeat(305)),
      prompt
    ],
    ["Clear all", [3, 2, 0, 0, 0, 0], (page) => clicked(page, page.totalClear()), prompt],
    ["a row's clear button", [3, 2, 0, 0, 0, 0], (page) => clicked(page, page.clear(5000)), "රු2,000"],
    ["a focus", [3, 2, 0, 0, 0, 0], (page) => page.focus(5000), null],
  ];
  for (const [what, before, act, total] of cases) {
    it(`after ${what}: ${total === null ? "nothing" : JSON.stringify(total)}`, async () => {
      const {page, told} = await pageCounting(before);
      act(page);
      await handled();
      assert.deepEqual(told, total === null ? [] : [total]);
    });
  }

  it("after an undo and a redo, as after any change", async () => {
    const {page, told} = await pageCounting([0, 0, 0, 0, 0, 0]);
    page.focus(500);
    page.type(500, "4");
    page.focus(20);
    await handled();
    fire(page.document.body, "keydown", {...keys, key: "z"});
    await handled();
    fire(page.document.body, "keydown", {...keys, key: "Z", shiftKey: true});
    await handled();
    assert.deepEqual(told, ["රු2,000", prompt, "රු2,000"]);
  });
});

describe("an input message", () => {
  it("renders at once, inside the event, and stops the event at the field", () => {
    const page = startPage();
    let reachedRoot = false;
    page.root.addEventListener("input", () => {
      reachedRoot = true;
    });
    const event = page.type(5000, "3");
    assert.equal(event.propagationStopped, true);
    assert.equal(reachedRoot, false);
    assert.equal(page.scheduler.pendingFrames(), 0);
    assert.equal(page.lineValue(5000).textContent, "රු15,000");
    assert.equal(page.clear(5000).disabled, false);
    assertTotal(page, "රු15,000");
  });

  it("walks through typing 3, 2, then emptying the 5000 field", () => {
    const page = startPage();
    page.type(5000, "3");
    page.type(1000, "2");
    assertTotal(page, "රු17,000");
    page.type(5000, "");
    assert.equal(page.field(5000).value, "0");
    assert.equal(page.lineValue(5000).textContent, "");
    assert.equal(page.clear(5000).disabled, true);
    assertTotal(page, "රු2,000");
  });

  it("counts -3 × 1000 against 2 × 5000: empty line value, enabled clear, total රු7,000", () => {
    const page = startPage();
    page.type(5000, "2");
    page.type(1000, "-3");
    assert.equal(page.field(1000).value, "-3");
    assert.equal(page.lineValue(1000).textContent, "");
    assert.equal(page.clear(1000).disabled, false);
    assertTotal(page, "රු7,000");
  });

  it("shows the empty state when negative counts outweigh the rest", () => {
    const page = startPage();
    page.type(5000, "1");
    page.type(1000, "-5");
    assertEmptyPanel(page);
    assert.equal(page.clear(5000).disabled, false);
    assert.equal(page.clear(1000).disabled, false);
  });

  it("shows the empty state for an overflowing total", () => {
    const page = startPage();
    page.type(
        5000,
        "1" +
            "0".repeat(305));
    assertEmptyPanel(page);
    assert.equal(page.lineValue(5000).textContent, "");
  });
});

describe("the count fields", () => {
  describe("show their count's decimal text after every input", () => {
    // The live text is what the engine reports: "" for text that is no valid
    // number. The other counts are 1 × 5000 and −5 × 1000, so the total is the
    // 500 line's, or none.
    // [live text, what the field then shows, the line value and the total]
    const cases = [
      ["5", "5", "රු2,500"],
      ["007", "7", "රු3,500"],
      ["-0", "0", ""],
      ["", "0", ""],
      ["7.5", "0", ""],
      ["+7", "0", ""],
      ["1e3", "0", ""],
      ["-12", "-12", ""],
      ["12345678901234567890", "12345678901234567000", "රු6,172,839,450,617,284,000,000"],
      [
        "1" +
            "0".repeat(23),
        "1e+23", "රු49,999,999,999,999,990,000,000,000"
      ],
      // Past the largest double the line value overflows: no amount.
      [
        "4" +
            "0".repeat(305),
        "4e+305", ""
      ],
      // A digit run past the largest double is no valid number: the engine reports "".
      ["9".repeat(309), "0", ""],
    ];
    for (const [live, shown, line] of cases) {
      it(`${JSON.stringify(live.length > 24 ? live.slice(0, 3) + "…" : live)} -> ${
             JSON.stringify(shown)}, line value and total ${JSON.stringify(line)}`,
         () => {
           const page = startPage();
           page.type(5000, "1");
           page.type(1000, "-5");
           page.type(500, live);
           assert.equal(page.field(500).value, shown);
           assert.equal(page.lineValue(500).textContent, line);
           assert.equal(page.clear(500).disabled, shown === "0");
           assert.equal(page.heading().title, line);
           assert.equal(page.heading().textContent, line || prompt);
         });
    }

    it("an infinite count of one sign and another of the other make no total", () => {
      const page = startPage();
      page.type(
          5000,
          "1" +
              "0".repeat(305));
      page.type(
          1000,
          "-1" +
              "0".repeat(306));
      assert.deepEqual([page.lineValue(5000).textContent, page.lineValue(1000).textContent], ["", ""]);
      assert.deepEqual([page.clear(5000).disabled, page.clear(1000).disabled], [false, false]);
      assert.equal(page.panel().className, "result rounded-3 text-white empty");
      assert.equal(page.heading().textContent, prompt);
    });
  });

  it("leave a field alone when its live text already equals its count's text", () => {
    const page = startPage();
    page.document.takeWrites();
    page.type(500, "5");
    assert.deepEqual(page.document.writes.filter((w) => w.name === "value"), []);
  });

  it("rewrite every field that differs, even one whose count did not change", () => {
    const page = startPage();
    page.type(1000, "4");
    page.document.quietly(() => {
      page.field(20).value = "";
      page.field(1000).value = "04";
    });
    page.document.takeWrites();
    page.type(5000, "1");
    assert.deepEqual(page.fields(), ["1", "4", "0", "0", "0", "0"]);
    const valueWrites = page.document.writes.filter((w) => w.name === "value").map((w) => w.node.id);
    assert.deepEqual(valueWrites.sort(), ["input_1000", "input_20"]);
  });
});

describe("rendering touches only what changed", () => {
  it("writes exactly the changed texts, classes, disabled flags and title", () => {
    const page = startPage();
    const existing = [page.root, ...page.root.elements()].flatMap((el) => [el, ...el.childNodes]);
    const labels = new Map([
      [page.lineValue(5000).firstChild, "5000 line value text"],
      [page.clear(5000), "5000 clear button"],
      [page.panel(), "panel"],
      [page.heading(), "heading"],
      [page.heading().firstChild, "heading text"],
    ]);
    page.document.takeWrites();
    page.type(5000, "3");
    const touched = page.document.writes.filter((write) => existing.includes(write.node))
                        .map((write) => `${labels.get(write.node) ?? "another " + write.node.nodeName} ${write.name}`);
    assert.deepEqual(touched.sort(), [
      "5000 clear button disabled", "5000 line value text nodeValue",
      "heading text nodeValue",  // the prompt becomes the total
      "heading title",
      "panel className",     // loses " empty"
      "panel replaceChild",  // the empty text node becomes the total clear button
    ]);
  });

  it("writes nothing when a message changes nothing shown", () => {
    const page = startPage();
    page.type(5000, "3");
    page.document.takeWrites();
    page.type(5000, "3");
    fire(page.field(100), "focus");
    page.scheduler.runFrame();
    assert.deepEqual(page.document.writes, []);
  });

  it("keeps every row element for the life of the page", () => {
    const page = startPage();
    const rowElements = () => amounts.flatMap((v) => [page.row(v), ...page.row(v).childNodes]);
    const original = rowElements();
    const heading = page.heading();
    page.type(5000, "3");
    page.type(1000, "-9");
    fire(page.totalClear(), "click");
    page.scheduler.runFrame();
    page.type(20, "7");
    fire(page.clear(20), "click");
    page.scheduler.runFrame();
    assert.deepEqual(rowElements(), original);
    assert.ok(rowElements().every((el, i) => el === original[i]));
    assert.equal(page.heading(), heading);
  });

  it("keeps each program's rows its own when two run on one page", () => {
    const {PageApp} = loadApp({requestAnimationFrame: () => {}, setTimeout: () => {}});
    const document = new FakeDocument();
    const roots = [0, 1].map(
        () => document.quietly(() => document.body.appendChild(document.createElement("main"))) ??
            document.body.childNodes.at(-1));
    roots.forEach((node) => PageApp.Main.init({node}));
    const [first, second] = roots.map((root) => root.childNodes[2].childNodes[1]);  // each one's 500 field
    document.quietly(() => {
      first._edit("");
      second._edit("");
    });
    fire(first, "input");
    assert.deepEqual([first.value, second.value], ["0", ""], "the first program rewrites its own field only");
    fire(second, "input");
    assert.deepEqual([first.value, second.value], ["0", "0"]);
  });

  it("replaces the panel's second node when it switches between button and empty text", () => {
    const page = startPage();
    const emptyText = page.totalClear();
    page.type(50, "1");
    const button = page.totalClear();
    assert.notEqual(button, emptyText);
    assert.equal(button.nodeName, "BUTTON");
    page.type(50, "2");
    assert.equal(page.totalClear(), button, "a button that stays is kept");
    page.type(50, "0");
    assert.equal(page.totalClear().nodeName, "#text");
    assert.equal(page.panel().childNodes.length, 2);
  });
});

describe("click and focus messages", () => {
  it("a row clear button's click renders at the next frame and clears only that row", () => {
    const page = startPage();
    page.type(5000, "3");
    page.type(100, "2");
    const event = fire(page.clear(5000), "click");
    assert.equal(event.propagationStopped, false);
    assert.equal(page.field(5000).value, "3", "nothing is shown before the frame");
    assert.equal(page.scheduler.pendingFrames(), 1);
    page.scheduler.runFrame();
    assert.deepEqual(page.fields(), ["0", "0", "0", "2", "0", "0"]);
    assert.equal(page.lineValue(5000).textContent, "");
    assert.equal(page.clear(5000).disabled, true);
    assertTotal(page, "රු200");
  });

  it("the total clear button returns every row to 0 and the panel to its empty state", () => {
    const page = startPage();
    page.type(5000, "3");
    page.type(20, "-1");
    page.type(50, "1");
    fire(page.totalClear(), "click");
    page.scheduler.runFrame();
    assert.deepEqual(page.fields(), ["0", "0", "0", "0", "0", "0"]);
    assert.ok(amounts.every((v) => page.clear(v).disabled && page.lineValue(v).textContent === ""));
    assertEmptyPanel(page);
  });

  it("several before a frame give one render of the latest state", () => {
    const page = startPage();
    page.type(5000, "3");
    page.type(1000, "4");
    fire(page.clear(5000), "click");
    fire(page.field(500), "focus");
    fire(page.clear(1000), "click");
    assert.equal(page.scheduler.pendingFrames(), 1);
    page.document.takeWrites();
    page.scheduler.runFrame();
    assert.deepEqual(page.fields(), ["0", "0", "0", "0", "0", "0"]);
    assertEmptyPanel(page);
    const valueWrites = page.document.writes.filter((w) => w.name === "value");
    assert.equal(valueWrites.length, 2, "each cleared field is written once");
    assert.equal(page.scheduler.pendingFrames(), 0);
  });

  it("an input after pending clicks renders everything at once", () => {
    const page = startPage();
    page.type(5000, "3");
    fire(page.clear(5000), "click");
    page.type(20, "1");
    assert.deepEqual(page.fields(), ["0", "0", "0", "0", "0", "1"]);
    assertTotal(page, "රු20");
  });
});

describe("a click into a count field", () => {
  // A focused field gets no focus event from a click, so the click itself asks.
  it("while it shows 0 sends its note value on the port after the event, rendering nothing", () => {
    const page = startPage();
    page.scheduler.runTimers();
    page.type(100, "3");
    page.type(100, "");
    page.document.takeWrites();
    for (const amount of [5000, 100]) fire(page.field(amount), "click", {button: 0});
    assert.deepEqual(page.received, [], "not within the click");
    page.scheduler.runTimers();
    assert.deepEqual(page.received, [5000, 100]);
    page.scheduler.runFrame();
    assert.deepEqual(page.document.writes, []);
  });

  const ignored = [
    ["a primary click into a field with another count", "7", 0],
    ["a primary click into a field with a negative count", "-2", 0],
    ["a middle click into a field showing 0", "0", 1],
    ["a secondary click into a field showing 0", "0", 2],
  ];
  for (const [what, text, button] of ignored) {
    it(`${what} sends nothing and asks for no frame or timer`, () => {
      const page = startPage();
      page.scheduler.runTimers();
      page.type(500, text);
      const event = fire(page.field(500), "click", {button});
      assert.equal(event.propagationStopped, false);
      assert.equal(page.scheduler.pendingFrames(), 0);
      assert.equal(page.scheduler.pendingTimers(), 0);
      assert.deepEqual(page.received, []);
    });
  }

  it("follows the count last rendered: none once a field is typed into, again once it is cleared", () => {
    const page = startPage();
    page.scheduler.runTimers();
    page.type(20, "4");
    fire(page.field(20), "click", {button: 0});
    fire(page.clear(20), "click", {button: 0});
    page.scheduler.runFrame();
    fire(page.field(20), "click", {button: 0});
    page.scheduler.runTimers();
    assert.deepEqual(page.received, [20]);
  });
});

describe("the selectInput port", () => {
  it("init starts one zero-delay timer", () => {
    const page = startPage();
    assert.deepEqual(page.scheduler.timerDelays(), [0]);
  });

  it("delivers nothing before that timer, then every waiting value in order", () => {
    const page = startPage();
    fire(page.field(5000), "focus");  // the autofocus of the page opening
    fire(page.field(20), "focus");
    assert.deepEqual(page.received, []);
    page.scheduler.runTimers();
    assert.deepEqual(page.received, [5000, 20]);
  });

  it("after that, delivers each value on a zero-delay timer of its own, after update", () => {
    const page = startPage();
    page.scheduler.runTimers();
    page.type(500, "4");
    fire(page.field(500), "focus");
    assert.deepEqual(page.received, [], "not within the focus event");
    assert.deepEqual(page.scheduler.timerDelays(), [0]);
    page.handle.ports.selectInput.subscribe(() => {
      // The state has changed already: an input now renders from it.
      page.type(100, "1");
      assert.equal(page.heading().textContent, "රු2,100");
    });
    page.scheduler.runTimers();
    assert.deepEqual(page.received, [500]);
  });

  it("keeps values in the order they were sent", () => {
    const page = startPage();
    page.scheduler.runTimers();
    for (const amount of [20, 5000, 100]) fire(page.field(amount), "focus");
    page.scheduler.runTimers();
    assert.deepEqual(page.received, [20, 5000, 100]);
    page.scheduler.runTimers();
    assert.deepEqual(page.received, [20, 5000, 100], "each value goes out once");
  });

  it("gives each value to every callback, in registration order", () => {
    const page = startPage();
    const calls = [];
    page.handle.ports.selectInput.subscribe((value) => calls.push(["second", value]));
    page.handle.ports.selectInput.subscribe((value) => calls.push(["third", value]));
    page.scheduler.runTimers();
    fire(page.field(100), "focus");
    page.scheduler.runTimers();
    assert.deepEqual(page.received, [100]);
    assert.deepEqual(calls, [["second", 100], ["third", 100]]);
  });

  it("drops a value sent while nobody listens", () => {
    const page = startPage({subscribe: false});
    page.scheduler.runTimers();
    fire(page.field(50), "focus");
    assert.doesNotThrow(() => page.scheduler.runTimers());
  });

  it("carries plain numbers", () => {
    const page = startPage();
    page.scheduler.runTimers();
    fire(page.field(1000), "focus");
    page.scheduler.runTimers();
    assert.equal(typeof page.received[0], "number");
  });
});
