// The counter page in the real window: real keys and clicks through the X
// server, the real engine's number inputs, layout and styles as drawn.
//
// Each test sets up the state it starts from, so any one of them runs alone
// or in any order: the checks of a fresh start launch a run of their own, the
// rest share one run and reset the counter first. Every wait is for a
// condition, with time-outs meant for a loaded machine.

import assert from "node:assert/strict";
import {after, before, beforeEach, describe, it} from "node:test";

import {numberInputValue} from "../page/support.mjs";

import {launch, quitWithCtrlQ} from "./app.mjs";
import {driverFor, EMPTY_PANEL, FULL_PANEL, INSTALL_RECORDER, installRecorder, NOTES, showing} from "./counter_driver.mjs";
import {startDisplay} from "./desktop_servers.mjs";
import {SETTLE_MS} from "./limits.mjs";
import {sharedRun} from "./test_hooks.mjs";
import {waitFor} from "./wait.mjs";

// Where a test clicks into a count field.
const PLACES = ["left", "middle", "right"];
describe("counter page at a fresh start", () => {
  let display;

  before(async () => {
    display = await startDisplay();
  });

  after(async () => {
    await display?.stop();
  });

  // Launches a run of its own, waits for the start state (its window active,
  // the 5000 field focused by autofocus, its 0 selected by the counter on a
  // later turn), hands it and its driver to `check` and ends it with Ctrl+Q.
  async function withFreshRun(check) {
    const app = await launch(display.display);
    try {
      const counter = driverFor({app});
      await app.evaluate(INSTALL_RECORDER);
      await counter.opened();
      await check(app, counter);
      await quitWithCtrlQ(app);
    } finally {
      app.kill();
    }
  }

  it("opens with the 5000 field focused, its 0 selected, every row at 0 and the prompt", async () => {
    await withFreshRun(async (app, counter) => {
      const state = await counter.snapshot();
      assert.deepEqual(state, {
        ids: NOTES.map((note) => `input_${note}`),
        labels: ["රු5,000", "රු1,000", "රු500", "රු100", "රු50", "රු20"],
        ...showing(),
        active: "input_5000",
        selection: "0",
      });
    });
  });

  // The field has focus already, so the click raises no focus event; the
  // counter selects the 0 itself, after the engine has placed the caret.
  for (const place of PLACES) {
    it(`a click at the ${place} of the focused 5000 field selects its 0, so typing 3 gives 3`, async () => {
      await withFreshRun(async (app, counter) => {
        await counter.clickInField(5000, place);
        await counter.selected(5000, "0");
        await app.type("3");
        await counter.shows(showing({5000: ["3", "රු15,000"]}, "රු15,000"));
      });
    });
  }
});

describe("counter page in the real window", () => {
  const run = sharedRun({prepare: installRecorder});
  const {snapshot, shows, focusField, keysInto, setTexts, setByScript, setCounts, clickInField, selected, reset} =
      driverFor(run);
  let app;
  before(() => (app = run.app));

  beforeEach(reset);

  it("shows line values and the total as digits are typed, and rewrites an emptied field to 0 at once", async () => {
    // Each step moves the focus to `note`'s field with `move` (none at first: the
    // 5000 field has focus with its 0 selected), presses `key` there and reads
    // the field within the key's input event: the engine's text, then what the
    // counter shows, already rewritten.
    const steps = [
      {note: 5000, key: "3", reported: "3", rows: {5000: ["3", "රු15,000"]}, total: "රු15,000"},
      {
        move: "Tab",
        note: 1000,
        selects: "0",
        key: "2",
        reported: "2",
        rows: {5000: ["3", "රු15,000"], 1000: ["2", "රු2,000"]},
        total: "රු17,000",
      },
      {
        move: "shift+Tab",
        note: 5000,
        selects: "3",
        key: "BackSpace",
        reported: "",
        rows: {1000: ["2", "රු2,000"]},
        total: "රු2,000",
      },
    ];
    for (const {move, note, selects, key, reported, rows, total} of steps) {
      if (move) {
        await app.key(move);
        await selected(note, selects, `${move} to the ${note} field with its ${selects} selected`);
      }
      await app.evaluate(`__inputs.length = 0`);
      await app.key(key);
      const [input] = await waitFor(() => app.evaluate(`__inputs.length === 1 && __inputs`), {
        timeout: SETTLE_MS,
        what: `the input event of ${key}`,
      });
      const expected = showing(rows, total);
      const [shown, line] = rows[note] ?? ["0", ""];
      assert.deepEqual(input, {
        id: `input_${note}`,
        data: key === "BackSpace" ? null : key,
        reported,
        shown,
        line,
        disabled: shown === "0",
        total: expected.title,
      });
      await shows(expected);
    }
  });

  // Typed into and emptied again, the field keeps its focus and shows 0 with
  // the caret after it; a click places the caret where it lands, and the
  // counter then selects the 0.
  for (const place of PLACES) {
    it(`a click at the ${place} of a focused field cleared back to 0 selects its 0, so typing 4 gives 4`, async () => {
      await keysInto(1000, ["2", "5", "BackSpace", "BackSpace"]);
      await shows({...showing(), active: "input_1000"});
      await clickInField(1000, place);
      await selected(1000, "0");
      await app.type("4");
      await shows(showing({1000: ["4", "රු4,000"]}, "රු4,000"));
    });
  }

  it("takes a negative count off the total", async () => {
    await keysInto(5000, ["2"]);
    // The sign goes first, over the selected 0, then the digits.
    const inputs = await keysInto(1000, ["minus", "3"]);
    assert.deepEqual(inputs.at(-1), {
      id: "input_1000",
      data: "3",
      reported: "-3",
      shown: "-3",
      line: "",
      disabled: false,
      total: "රු7,000",
    });
    await shows(showing({5000: ["2", "රු10,000"], 1000: ["-3", ""]}, "රු7,000"));
  });

  // Typed with real keys, a leading zero in the number input's text: the
  // counter writes the count's text over it within the input event that put
  // it there, and every event on the way left a count's text in the field.
  it("rewrites a field's text to its count's text within the same input event: 7, Home, 0 shows 7", async () => {
    const inputs = await keysInto(500, ["7", "Home", "0"]);
    assert.deepEqual(inputs.at(-1), {
      id: "input_500",
      data: "0",
      reported: "07",
      shown: "7",
      line: "රු3,500",
      disabled: false,
      total: "රු3,500",
    });
    for (const input of inputs) assert.match(input.shown, /^-?[1-9][0-9]*$|^0$/, JSON.stringify(input));
    await shows(showing({500: ["7", "රු3,500"]}, "රු3,500"));
  });

  // The page's own tests give the counter a stand-in for the engine's number
  // input: here the engine itself reads back texts set by script, as the
  // stand-in does. "007" cannot be typed (the first "00" is already rewritten
  // to "0"), and the engine's number input does not reliably take a "+" typed
  // in front of digits.
  it("reads back a text set by script as the page tests' stand-in for its number input does", async () => {
    const texts = [
      "007",
      "-0",
      "7.5",
      "+7",
      "1e3",
      "-12",
      "-",
      " 7",
      "7.",
      "Infinity",
      "1" +
          "0".repeat(305),
      "9".repeat(309),
    ];
    for (const text of texts) {
      const {reported} = await setByScript(500, text);
      assert.equal(reported, numberInputValue(text), `${JSON.stringify(text.slice(0, 12))}, ${text.length} characters`);
    }
  });

  it("clears one row with its button and everything with the total's button, keeping the rows' elements", async () => {
    // Mark every element the counter keeps before a run of messages.
    await app.evaluate(`(() => {
      const kept = [...document.querySelectorAll("#app > .input-group, #app > .input-group > *, #app > .result, #app > .result > h1")];
      kept.forEach((el, index) => (el.__mark = index));
      window.__kept = kept.length;
      return kept.length;
    })()`);

    await setCounts(["2", "3", "4", "5", "6", "7"]);
    const {500: cleared, ...others} = {
      5000: ["2", "රු10,000"],
      1000: ["3", "රු3,000"],
      500: ["4", "රු2,000"],
      100: ["5", "රු500"],
      50: ["6", "රු300"],
      20: ["7", "රු140"],
    };
    await shows(showing({...others, 500: cleared}, "රු15,940"));

    await app.click(`#app > .input-group:nth-child(3) > button`);
    await shows(showing(others, "රු13,940"));

    await app.click(`#app > .result > button`);
    await shows(showing());

    // Some typing, then a total again and back to empty: the panel's button
    // comes and goes, everything else stays the same node.
    await keysInto(100, ["8"]);
    await shows(showing({100: ["8", "රු800"]}, "රු800"));
    await keysInto(100, ["BackSpace"]);
    await shows(showing());

    const marks = await app.evaluate(`(() => {
      const now = [...document.querySelectorAll("#app > .input-group, #app > .input-group > *, #app > .result, #app > .result > h1")];
      return { count: now.length, marks: now.map((el) => el.__mark), before: __kept };
    })()`);
    assert.equal(marks.count, marks.before);
    assert.deepEqual(
        marks.marks,
        marks.marks.map((_, index) => index),
    );
  });

  it("focuses a row's field and selects its text when its label is clicked", async () => {
    await setCounts(["0", "15", "0", "42", "0", "9"]);
    for (const [note, text] of [[100, "42"], [1000, "15"], [20, "9"], [50, "0"], ]) {
      await app.click(`label[for="input_${note}"]`);
      await waitFor(
          () => app.evaluate(
              `document.activeElement.id === "input_${note}" && String(getSelection()) === ${JSON.stringify(text)}`,
              ),
          {timeout: SETTLE_MS, what: `label of ${note}: field focused with ${text} selected`},
      );
    }
    await setCounts(["0", "0", "0", "0", "0", "0"]);
  });

  it("moves with Tab only between the six fields, in order", async () => {
    await focusField(5000);
    const visited = [];
    for (let step = 0; step < 5; step++) {
      await app.key("Tab");
      await waitFor(
          async () => (await app.evaluate(`document.activeElement.id`)) !== (visited.at(-1) ?? "input_5000"), {
            timeout: SETTLE_MS,
            what: "focus to move on Tab",
          });
      visited.push(await app.evaluate(`document.activeElement.id`));
    }
    assert.deepEqual(visited, ["input_1000", "input_500", "input_100", "input_50", "input_20"]);
    // From the last field Tab comes round to the first (typing.test.mjs).
    await focusField(20);

    const back = [];
    for (let step = 0; step < 5; step++) {
      await app.key("shift+Tab");
      await waitFor(async () => (await app.evaluate(`document.activeElement.id`)) !== (back.at(-1) ?? "input_20"), {
        timeout: SETTLE_MS,
        what: "focus to move on Shift+Tab",
      });
      back.push(await app.evaluate(`document.activeElement.id`));
    }
    assert.deepEqual(back, ["input_50", "input_100", "input_500", "input_1000", "input_5000"]);

    // Nothing focusable but the fields: buttons and links are out of the order.
    const order = await app.evaluate(
        `[...document.querySelectorAll("button, a, input")].map((el) => [el.tagName, el.tabIndex])`,
    );
    for (const [tag, tabIndex] of order) assert.equal(tabIndex, tag === "INPUT" ? 0 : -1, `${tag} tabIndex`);
  });

  it("cuts a total too wide for the panel with an ellipsis on one line, the title keeping it whole", async () => {
    await keysInto(5000, ["1", ..."000000000000000"]);
    const whole = "රු5,000,000,000,000,000,000";
    await shows({values: ["1000000000000000", "0", "0", "0", "0", "0"], total: whole, title: whole});
    const box = await app.evaluate(`(() => {
      const h1 = document.querySelector("#app > .result h1");
      const style = getComputedStyle(h1);
      return {
        textOverflow: style.textOverflow,
        whiteSpace: style.whiteSpace,
        overflowX: style.overflowX,
        cut: h1.scrollWidth > h1.clientWidth,
        oneLine: h1.getClientRects().length === 1 && h1.getBoundingClientRect().height < 1.5 * parseFloat(style.lineHeight),
        insidePanel: h1.getBoundingClientRect().right <= h1.parentElement.getBoundingClientRect().right,
      };
    })()`);
    assert.deepEqual(box, {
      textOverflow: "ellipsis",
      whiteSpace: "nowrap",
      overflowX: "hidden",
      cut: true,
      oneLine: true,
      insidePanel: true,
    });
  });

  it("shows counts from 10^21 up in exponent form and an overflowing amount as no amount", async () => {
    await setCounts(["0", "0", "0", "0", "0", "0"]);
    // Real keys: the 22nd digit makes 10^21, which the field then shows as 1e+21.
    const inputs = await keysInto(20, ["1", ..."0".repeat(21)]);
    assert.deepEqual(inputs.at(-1), {
      id: "input_20",
      data: "0",
      reported: "1" +
          "0".repeat(21),
      shown: "1e+21",
      line: "රු20,000,000,000,000,000,000,000",
      disabled: false,
      total: "රු20,000,000,000,000,000,000,000",
    });
    await shows(showing({20: ["1e+21", "රු20,000,000,000,000,000,000,000"]}, "රු20,000,000,000,000,000,000,000"));
    await setCounts(["0", "0", "0", "0", "0", "0"]);

    // Set by script: hundreds of digits are no test of typing. The field then
    // shows the count's own text, in exponent form; an amount past the
    // largest double is no amount: empty line value, empty total.
    const canonical = (text) => String(Number(text)) === text && /e\+30[56]$/.test(text);
    const big = await setTexts({
      input_5000: "1" +
          "0".repeat(305)
    });
    assert.ok(canonical(big[0].shown), big[0].shown);
    assert.ok(Math.abs(Number(big[0].shown) / 1e305 - 1) < 1e-12, big[0].shown);
    assert.deepEqual(
        {line: big[0].line, disabled: big[0].disabled, total: big[0].total},
        {line: "", disabled: false, total: ""},
    );
    await shows(showing({5000: [big[0].shown, ""]}));
  });

  it("draws the page's colours: brown bars, gold text, green links, an amber or blue panel", async () => {
    await setCounts(["1", "0", "0", "0", "0", "0"]);
    await shows({panelClass: FULL_PANEL});
    const styles = (pairs) => app.evaluate(`(${JSON.stringify(pairs)}).map(([selector, property]) =>
        getComputedStyle(document.querySelector(selector))[property])`);
    const table = [
      ["header nav", "backgroundColor", "rgb(72, 60, 50)"],
      ["footer", "backgroundColor", "rgb(72, 60, 50)"],
      ["header .navbar-brand strong", "color", "rgb(224, 195, 65)"],
      ["footer .container", "color", "rgb(224, 195, 65)"],
      ["footer strong", "color", "rgb(224, 195, 65)"],
      ["footer a.external-link", "color", "rgb(42, 186, 102)"],
      ["footer a.external-link", "textDecorationLine", "none"],
      ["#app > .result", "backgroundColor", "rgb(246, 187, 66)"],
      ["#app > .result", "opacity", "1"],
      ["#app > .result h1", "color", "rgb(70, 60, 50)"],
    ];
    assert.deepEqual(
        await styles(table.map(([selector, property]) => [selector, property])),
        table.map(([, , value]) => value),
    );

    await setCounts(["0", "0", "0", "0", "0", "0"]);
    await shows({panelClass: EMPTY_PANEL});
    assert.deepEqual(
        await styles([
          ["#app > .result", "backgroundColor"],
          ["#app > .result", "opacity"],
          ["#app > .result h1", "color"],
          ["#app > .result h1", "fontStyle"],
        ]),
        ["rgb(93, 156, 236)", "0.8", "rgb(60, 59, 61)", "italic"],
    );
  });

  it("shows the footer's notice line inline at the window's 600 px width", async () => {
    const notice = await app.evaluate(`(() => {
      const small = document.querySelector("footer small");
      return {
        width: innerWidth,
        classes: [...small.classList],
        display: getComputedStyle(small).display,
        shown: small.getClientRects().length > 0,
        version: document.querySelector("footer strong").textContent,
      };
    })()`);
    assert.equal(notice.width, 600);
    assert.ok(notice.classes.includes("d-none") && notice.classes.includes("d-sm-inline"), notice.classes.join(" "));
    assert.equal(notice.display, "inline");
    assert.equal(notice.shown, true);
    assert.equal(notice.version, "Zevrin - v2.2.0");
  });

  it("draws the Sinhala text with Sinhala glyphs, not the missing-glyph box", async () => {
    // Each text is drawn alone on a canvas in the brand's own font and its
    // pixels are compared. Two code points that no font has draw the same
    // (nothing at all, or the same box, by the fonts installed), which shows
    // the check can tell a missing glyph; the Sinhala letters must draw ink,
    // each its own and none of it that missing glyph.
    const drawn = await app.evaluate(`(() => {
      const strong = document.querySelector("header .navbar-brand strong");
      const canvas = document.createElement("canvas");
      canvas.width = 160;
      canvas.height = 64;
      const context = canvas.getContext("2d", { willReadFrequently: true });
      const pixels = (text) => {
        context.clearRect(0, 0, canvas.width, canvas.height);
        context.font = getComputedStyle(strong).font;
        context.fillStyle = "#000";
        context.fillText(text, 8, 44);
        const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
        let ink = 0;
        let hash = 0;
        for (let i = 3; i < data.length; i += 4) {
          ink += data[i] > 0;
          hash = (Math.imul(hash, 31) + data[i]) | 0;
        }
        return { ink, hash, width: context.measureText(text).width };
      };
      return {
        missing1: pixels("\u{10FFFD}"),
        missing2: pixels("\u{10FFFC}"),
        letters: ["ස", "ර", "රු", "ව්", "සෙව්රින්"].map(pixels),
        brandText: strong.textContent,
        brandBox: strong.getBoundingClientRect().width,
      };
    })()`);
    assert.deepEqual(
        {ink: drawn.missing1.ink, hash: drawn.missing1.hash},
        {ink: drawn.missing2.ink, hash: drawn.missing2.hash},
        "two missing code points draw alike",
    );
    const [sa, ra, ru, wa, brand] = drawn.letters;
    for (const [name, glyphs] of Object.entries({sa, ra, ru, wa, brand})) {
      assert.ok(glyphs.ink > 0, `${name} draws ink: ${JSON.stringify(glyphs)}`);
      assert.notEqual(glyphs.hash, drawn.missing1.hash, `${name} is not the missing glyph`);
    }
    assert.equal(
        new Set(drawn.letters.map((glyphs) => glyphs.hash)).size, drawn.letters.length, "each text draws differently");
    // The brand in the page is laid out with the same glyphs as on the canvas.
    assert.equal(drawn.brandText, "සෙව්රින්");
    assert.ok(
        Math.abs(drawn.brandBox - brand.width) < 2, `brand ${drawn.brandBox} px in the page, ${brand.width} px drawn`);
  });
});
