// The counter under the mouse, in the real window with real clicks and drags:
// it is a program's window, not a document. Drags, double-clicks and Ctrl+A
// select nothing but a field's text and the total; the pointer is an arrow over
// the rest; the total can be copied; a burst of clicks on a footer link opens
// one browser.
//
// Each test sets up the counts it starts from, so any one runs alone or in any
// order.

import assert from "node:assert/strict";
import {after, before, beforeEach, describe, it} from "node:test";

import {DOUBLE_CLICK, driverFor, installRecorder} from "./counter_driver.mjs";
import {fakeLaunchers} from "./launchers.mjs";
import {SETTLE_MS} from "./limits.mjs";
import {selectionText} from "./selection_owner.mjs";
import {sharedRun} from "./test_hooks.mjs";
import {waitFor} from "./wait.mjs";

const selection = (app) => app.evaluate(`String(getSelection())`);

describe("the counter under the mouse", () => {
  const launchers = fakeLaunchers(["xdg-open"]);
  const run = sharedRun({
    env: {PATH: `${launchers.folder}:${process.env.PATH}`},
    prepare: installRecorder,
    settings: {doubleClick: DOUBLE_CLICK},
  });
  after(() => launchers.remove());
  const {shows, focusField, selected, setCounts, settle, textCenterOf, clickBurst, reset} = driverFor(run);
  let app, display;
  before(() => ({app, display} = run));

  beforeEach(async () => {
    await reset();
    await setCounts(["13", "2", "0", "0", "0", "0"]);
    await shows({total: "රු67,000"});
  });

  // Clicks outside the fields, at the middle of `selector`'s text or, by
  // default, at the header bar's left end, where no gesture of these tests
  // begins, and waits until no field has focus.
  async function clickOutsideFields(selector) {
    let point;
    if (selector) {
      point = await textCenterOf(selector);
    } else {
      const bar = await app.rectOf("header nav");
      point = {x: Math.round(bar.x + 8), y: Math.round(bar.y + bar.height / 2)};
    }
    await clickBurst(point, 1);
    await waitFor(
        async () => (await app.evaluate(`document.activeElement.nodeName`)) !== "INPUT",
        {timeout: SETTLE_MS, what: `the focus out of the fields after a click on ${selector ?? "the header bar"}`});
  }

  for (const place of ["header strong", "footer strong", "#app > .input-group:nth-child(1) > .bg"]) {
    it(`Ctrl+A after a click on ${place} selects nothing; in a field it selects the field's text`, async () => {
      await clickOutsideFields(place);
      await app.key("ctrl+a");
      await settle();
      assert.equal(await selection(app), "");
      await focusField(1000);
      await app.key("End");
      await app.key("ctrl+a");
      await selected(1000, "2", "Ctrl+A in the 1000 field");
    });
  }

  // [what, from, to]: drags over the page's text, from the middle of one text to another.
  const drags = [
    ["from the header down to the footer", "header strong", "footer strong"],
    [
      "across a row, from its label to its line value", "#app > .input-group:nth-child(1) > label",
      "#app > .input-group:nth-child(1) > .bg"
    ],
    [
      "from one line value to another", "#app > .input-group:nth-child(1) > .bg",
      "#app > .input-group:nth-child(2) > .bg"
    ],
  ];
  for (const [what, from, to] of drags) {
    it(`a drag ${what} selects nothing`, async () => {
      await clickOutsideFields();
      const start = await textCenterOf(from);
      const end = await textCenterOf(to);
      await app.moveTo(start);
      await app.xdotool("mousedown", "1");
      await app.moveTo({x: Math.round((start.x + end.x) / 2), y: Math.round((start.y + end.y) / 2)});
      await app.moveTo(end);
      const clicks = await app.evaluate(`__clicks`);
      await app.xdotool("mouseup", "1");
      await waitFor(() => app.evaluate(`__clicks > ${clicks}`), {timeout: SETTLE_MS, what: "the drag's release"});
      assert.equal(await selection(app), "");
    });
  }

  for (const place of ["header strong", "footer strong", "#app > .input-group:nth-child(1) > .bg"]) {
    it(`a double-click on ${place} selects nothing`, async () => {
      await clickOutsideFields();
      await clickBurst(await textCenterOf(place), 2);
      assert.equal(await selection(app), "");
    });
  }

  it("a double-click in a field selects its count, and typing replaces it", async () => {
    // On its text, drawn at the field's right end, left of the spin buttons (the last 40 px or so).
    const field = await app.rectOf("#input_5000");
    await clickBurst({x: Math.round(field.x + field.width - 50), y: Math.round(field.y + field.height / 2)}, 2);
    await selected(5000, "13");
    await app.type("4");
    await shows({values: ["4", "2", "0", "0", "0", "0"]});
  });

  it("a double-click selects the whole total, and Ctrl+C puts it on the clipboard", async () => {
    await clickBurst(await textCenterOf("#app > .result h1"), 2);
    await waitFor(async () => (await selection(app)) === "රු67,000", {timeout: SETTLE_MS, what: "the total selected"});
    await app.key("ctrl+c");
    await waitFor(
        async () => (await selectionText(display, "clipboard")) === "රු67,000",
        {timeout: SETTLE_MS, what: "the total on the clipboard"});
  });

  it("shows an arrow over the labels, line values, buttons, header and footer, an I-beam over fields and the total",
     async () => {
       const places = {
         "#app > .input-group:nth-child(1) > label": "default",
         "#app > .input-group:nth-child(1) > .bg": "default",
         "#app > .input-group:nth-child(1) > button": "default",
         "#app > .result > button": "default",
         "header strong": "default",
         "footer strong": "default",
         "#input_5000": "auto",
         "#app > .result h1": "auto",
       };
       // The cursor of the element the engine finds at the middle of each one's text
       // (a field's text is its own).
       const cursors = await app.evaluate(`Object.fromEntries(${JSON.stringify(Object.keys(places))}.map((selector) => {
         const element = document.querySelector(selector);
         const range = document.createRange();
         range.selectNodeContents(element);
         const text = element.nodeName === "INPUT" ? element.getBoundingClientRect() : range.getBoundingClientRect();
         const hit = document.elementFromPoint(text.x + text.width / 2, text.y + text.height / 2);
         return [selector, getComputedStyle(hit).cursor];
       }))`);
       assert.deepEqual(cursors, places);
     });

  describe("footer links", () => {
    const [site, source] = ["https://zevrin.lk/", "https://github.com/zevrin/zevrin"];
    const link = (url) => `.external-link[href="${url}"]`;
    const opened = async (url) => (await launchers.runs()).filter((run) => run.args[0] === url).length;
    // Clicks of a burst on `url`'s link, then one click on the other link,
    // whose opening shows that every click before it has been handled.
    async function burstThenMark(url, count, other) {
      const before = await opened(other);
      await clickBurst(await textCenterOf(link(url)), count);
      await clickBurst(await textCenterOf(link(other)), 1);
      await waitFor(async () => (await opened(other)) > before, {timeout: SETTLE_MS, what: `${other} opened`});
    }
    // A second or more after a link last opened, a click opens it again: waits
    // until a second has passed on the page's clock since the last click, which
    // opened the other link after this one.
    const aSecondOn = () => waitFor(
        () => app.evaluate(`performance.now() - __lastClickAt >= 1000`),
        {timeout: SETTLE_MS, what: "a second since the links last opened"});

    // A double click is one burst in the engine's clicks (its second click
    // counts 2), and once a second has gone by the link opens again; the other
    // bursts and intervals of the rule are in the page's tests (init.test.mjs).
    it("a double click opens the link once; a click a second later opens it again", async () => {
      const first = await opened(site);
      await burstThenMark(site, 2, source);
      assert.equal(await opened(site), first + 1, "a double click");

      await aSecondOn();
      await clickBurst(await textCenterOf(link(site)), 1);
      await waitFor(async () => (await opened(site)) === first + 2, {timeout: SETTLE_MS, what: "a single click"});
      assert.deepEqual(await app.evaluate(`location.href`), "app://localhost/index.html");
    });
  });
});
