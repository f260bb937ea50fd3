// The desktop's High Contrast, set as GNOME's switch sets it: GTK's theme
// "HighContrast" through an XSETTINGS manager (xsettingsd), at start and
// switched while the program runs. Judged in the real window: axe-core's WCAG
// A, AA and AAA rules in the live page; each text's colour against the
// background painted under it (read from the window's pixels); borders, the ×
// outlines and the focus ring against what is painted beside them. At any
// other theme the page keeps its own palette, colour for colour, and no switch
// moves anything or loses a count.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {after, before, describe, test} from "node:test";

import {launch, quitWithCtrlQ} from "./app.mjs";
import {axeViolations} from "./axe.mjs";
import {driverFor, installRecorder} from "./counter_driver.mjs";
import {startDisplay, startXSettings} from "./desktop_servers.mjs";
import {screenshot} from "./screenshot.mjs";
import {waitFor} from "./wait.mjs";

const MORE_CONTRAST = `matchMedia("(prefers-contrast: more)").matches`;
const DARK = `matchMedia("(prefers-color-scheme: dark)").matches`;
// The window carries the title; the page has none by design.
const EXCEPT = ["document-title"];

// WCAG's relative luminance and contrast ratio of two [r, g, b] colours.
const luminance = (rgb) => {
  const [r, g, b] = rgb.map((v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};
const contrast = (a, b) => {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
};
const rgbOf = (css) => css.match(/[\d.]+/g).slice(0, 3).map(Number);
const alphaOf = (css) => Number(css.match(/[\d.]+/g)[3] ?? 1);
const blend = (fg, bg, alpha) => fg.map((v, i) => Math.round(v * alpha + bg[i] * (1 - alpha)));
const distance = (a, b) => Math.max(...a.map((v, i) => Math.abs(v - b[i])));

// Every text of the page that shows, with its colour and where it is drawn
// (in the view's CSS px, which are the window's pixels at scale 1); the count
// fields with their text colour, a point of their padding (nothing is drawn
// there but the field) and, when their text is selected, the selection's colours.
const TEXTS = `(() => {
  const opacity = (element) => {
    let product = 1;
    for (let e = element; e; e = e.parentElement) product *= Number(getComputedStyle(e).opacity);
    return product;
  };
  const name = (element) => element.id || element.getAttribute("aria-label") || element.textContent.trim().slice(0, 30);
  const texts = [];
  for (const element of document.body.querySelectorAll("*")) {
    const nodes = [...element.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE && node.data.trim());
    if (nodes.length === 0) continue;
    const range = document.createRange();
    range.setStartBefore(nodes[0]);
    range.setEndAfter(nodes.at(-1));
    const r = range.getBoundingClientRect();
    if (r.width === 0 || getComputedStyle(element).visibility !== "visible") continue;
    texts.push({what: element.localName + " " + name(element), color: getComputedStyle(element).color,
                opacity: opacity(element), box: {x: r.x, y: r.y, width: r.width, height: r.height}});
  }
  const fields = [...document.querySelectorAll("#app input")].map((field) => {
    const r = field.getBoundingClientRect();
    const selected = document.activeElement === field && String(getSelection()) === field.value;
    const selection = getComputedStyle(field, "::selection");
    return {what: "field " + field.id, color: getComputedStyle(field).color, opacity: opacity(field),
            padding: {x: r.x + 4, y: r.y + r.height / 2},
            selection: selected ? {color: selection.color, background: selection.backgroundColor} : null};
  });
  return {innerHeight, texts, fields};
})()`;

// The edges that must stand out (1.4.11): every field's, label's, line value's
// and ×'s top border, with a point just outside it and one just inside.
const EDGES = `[...document.querySelectorAll("#app .input-group > *, #app .result button")].map((element) => {
  const r = element.getBoundingClientRect();
  const x = r.x + Math.min(r.width / 2, 12);
  return {what: element.localName + " " + (element.id || element.getAttribute("aria-label") || element.textContent),
          border: getComputedStyle(element).borderTopColor, width: parseFloat(getComputedStyle(element).borderTopWidth),
          outside: {x, y: r.y - 1}, edge: {x, y: r.y}, inside: {x, y: r.y + 3}};
})`;

// Every element's box, to show that nothing moves.
const BOXES = `[...document.body.querySelectorAll("*")].map((element) => {
  const r = element.getBoundingClientRect();
  return [element.localName + (element.id ? "#" + element.id : ""), r.x, r.y, r.width, r.height];
})`;

// Every element's colours, as computed.
const PALETTE = `[...document.querySelectorAll("*")].map((element) => {
  const s = getComputedStyle(element);
  return [element.localName + (element.id ? "#" + element.id : ""), s.color, s.backgroundColor, s.borderTopColor,
          s.borderBottomColor, s.borderLeftColor, s.borderRightColor, s.opacity, s.boxShadow, s.outlineColor,
          s.textDecorationLine, s.caretColor];
})`;

const COUNTS = `[...document.querySelectorAll("#app input")].map((field) => field.value)`;

// The page's own palette, colour for colour, at every theme but High Contrast.
// A selector, a computed property and its value, for the counter with nothing
// counted and the 5000 field focused (`empty`) or with the 1000 row counted
// and its field focused (`counted`).
const PAGE_PALETTE = {
  empty: [
    ["header nav", "background-color", "rgb(72, 60, 50)"],
    ["header strong", "color", "rgb(224, 195, 65)"],
    ["footer", "background-color", "rgb(72, 60, 50)"],
    ["footer strong", "color", "rgb(224, 195, 65)"],
    ["footer small", "color", "rgb(224, 195, 65)"],
    ["footer a", "color", "rgb(42, 186, 102)"],
    ["footer a", "text-decoration-line", "none"],
    ["label[for=input_1000]", "background-color", "rgb(230, 233, 237)"],
    ["label[for=input_1000]", "color", "rgb(60, 59, 61)"],
    ["label[for=input_1000]", "border-top-color", "rgb(204, 209, 217)"],
    ["#input_1000", "color", "rgb(60, 59, 61)"],
    ["#input_1000", "border-top-color", "rgb(204, 209, 217)"],
    ["#input_5000", "border-top-color", "rgb(134, 183, 254)"],
    ["#input_5000", "box-shadow", "rgba(13, 110, 253, 0.25) 0px 0px 0px 4px"],
    ["#app .input-group:nth-child(2) .bg", "color", "rgb(60, 59, 61)"],
    ["#app .input-group:nth-child(2) button", "color", "rgb(170, 178, 189)"],
    ["#app .input-group:nth-child(2) button", "border-top-color", "rgb(204, 209, 217)"],
    ["#app .input-group:nth-child(2) button", "opacity", "0.65"],
    ["#app .result", "background-color", "rgb(93, 156, 236)"],
    ["#app .result", "opacity", "0.8"],
    ["#app .result h1", "color", "rgb(60, 59, 61)"],
  ],
  counted: [
    ["#app .input-group:nth-child(2) button", "color", "rgb(216, 51, 74)"],
    ["#app .input-group:nth-child(2) button", "opacity", "1"],
    ["#app .input-group:nth-child(3) button", "color", "rgb(170, 178, 189)"],
    ["#input_1000", "border-top-color", "rgb(134, 183, 254)"],
    ["#app .result", "background-color", "rgb(246, 187, 66)"],
    ["#app .result", "opacity", "1"],
    ["#app .result h1", "color", "rgb(70, 60, 50)"],
    ["#app .result button", "color", "rgb(216, 51, 74)"],
  ],
};

const paletteOf = (app, rows) => app.evaluate(`${JSON.stringify(rows)}.map(([selector, property]) =>
    getComputedStyle(document.querySelector(selector)).getPropertyValue(property))`);

async function showsPagePalette(app, state, what) {
  const rows = PAGE_PALETTE[state];
  let last;
  await waitFor(async () => {
    last = await paletteOf(app, rows);
    return rows.every(([, , value], i) => last[i] === value);
  }, {what}).catch(() => {});
  assert.deepEqual(
      rows.map(([selector, property], i) => [selector, property, last[i]]), rows, `${what}: the page's own palette`);
}

describe("under the desktop's High Contrast", () => {
  let display, settings, app;
  const run = {};
  const counter = driverFor(run);

  const window = () => app.window();
  // The view fills the window below the menu bar.
  const offsetOf = async (innerHeight) => (await app.geometry()).height - innerHeight;
  // Colours change with a transition (Bootstrap's buttons and fields): wait for its end.
  const settled = () =>
      waitFor(() => app.evaluate(`document.getAnimations().length === 0`), {what: "transitions to end"});
  const at = (frame, offset, {x, y}) => frame.at(Math.round(x), Math.round(y + offset));

  // The most frequent colour in a box of the frame: what lies under a text.
  function ground(frame, offset, box) {
    const tally = new Map();
    for (let y = Math.ceil(box.y); y < box.y + box.height; y++)
      for (let x = Math.ceil(box.x); x < box.x + box.width; x++) {
        const key = at(frame, offset, {x, y}).join();
        tally.set(key, (tally.get(key) ?? 0) + 1);
      }
    return [...tally].sort((a, b) => b[1] - a[1])[0][0].split(",").map(Number);
  }

  // The painted pixel in a box nearest a colour.
  function nearest(frame, offset, box, rgb) {
    let best = Infinity;
    for (let y = Math.ceil(box.y); y < box.y + box.height; y++)
      for (let x = Math.ceil(box.x); x < box.x + box.width; x++)
        best = Math.min(best, distance(at(frame, offset, {x, y}), rgb));
    return best;
  }

  // Every text at 7:1 against what is painted under it, drawn in its colour; the
  // selected text of a focused field at 7:1 in the selection's colours.
  async function textsStandOut(what) {
    await settled();
    const {innerHeight, texts, fields} = await app.evaluate(TEXTS);
    const offset = await offsetOf(innerHeight);
    const frame = await screenshot(display.display, await window());
    const found = [];
    for (const text of texts) {
      const under = ground(frame, offset, text.box);
      const drawn = blend(rgbOf(text.color), under, alphaOf(text.color) * text.opacity);
      const ratio = contrast(drawn, under);
      if (ratio < 7) found.push(`${text.what}: ${ratio.toFixed(2)}:1 (${drawn} on ${under})`);
      // Glyph edges are blended with the ground: the nearest pixel is close, not equal.
      const near = nearest(frame, offset, text.box, drawn);
      if (near > 64) found.push(`${text.what}: no pixel near its colour ${drawn} (${near} off)`);
    }
    for (const field of fields) {
      const under = at(frame, offset, field.padding);
      const ratio = contrast(blend(rgbOf(field.color), under, field.opacity), under);
      if (ratio < 7) found.push(`${field.what}: ${ratio.toFixed(2)}:1 on ${under}`);
      if (field.selection) {
        const selected = contrast(rgbOf(field.selection.color), rgbOf(field.selection.background));
        if (selected < 7) found.push(`${field.what}'s selected text: ${selected.toFixed(2)}:1`);
      }
    }
    assert.ok(texts.length >= 17, `${what}: the page's texts found (${texts.length})`);
    assert.deepEqual(found, [], `${what}: every text at 7:1 or more`);
  }

  // Every border at 3:1 against the pixels outside or inside it, as drawn, and
  // the focused field's ring against what was painted there before the focus
  // and against the field's inside.
  async function edgesStandOut(what, {focused, before}) {
    await settled();
    const offset = await offsetOf(await app.evaluate(`innerHeight`));
    const edges = await app.evaluate(EDGES);
    const frame = await screenshot(display.display, await window());
    const found = [];
    for (const edge of edges) {
      const drawn = at(frame, offset, edge.edge);
      const best =
          Math.max(contrast(drawn, at(frame, offset, edge.outside)), contrast(drawn, at(frame, offset, edge.inside)));
      if (edge.width < 1 || best < 3) found.push(`${edge.what}: ${edge.border} drawn ${drawn}, ${best.toFixed(2)}:1`);
    }
    assert.deepEqual(found, [], `${what}: every border at 3:1 or more`);
    const ring = await app.evaluate(`(() => {
      const r = document.getElementById("${focused}").getBoundingClientRect();
      return {ring: {x: r.x + r.width / 2, y: r.y - 2}, inside: {x: r.x + 4, y: r.y + r.height / 2}};
    })()`);
    const drawn = at(frame, offset, ring.ring);
    const was = at(before, offset, ring.ring);
    assert.ok(
        contrast(drawn, was) >= 3 && contrast(drawn, at(frame, offset, ring.inside)) >= 3,
        `${what}: ${focused}'s focus ring ${drawn} against ${was} before the focus and the field's inside`);
  }

  async function noViolations(what) {
    assert.deepEqual(await axeViolations(app, {except: EXCEPT}), [], `${what}: axe's WCAG A, AA and AAA rules`);
  }

  // The counter's states, checked in turn: nothing counted, the 5000 field
  // focused; the 1000 and 50 rows counted by typing (their × enabled, the
  // others disabled), the 1000 field focused; the pointer on an enabled ×.
  async function everyStateStandsOut(when) {
    await counter.reset();
    await counter.focusField(1000);
    await settled();
    const unfocused = await screenshot(display.display, await window());
    await counter.focusField(5000);
    await textsStandOut(`${when}, empty`);
    await edgesStandOut(`${when}, empty`, {focused: "input_5000", before: unfocused});
    await noViolations(`${when}, empty`);

    await counter.keysInto(50, ["3"]);
    await settled();
    const before1000 = await screenshot(display.display, await window());
    await counter.keysInto(1000, ["1", "2"]);
    await counter.shows({values: ["0", "12", "0", "0", "3", "0"], disabled: [true, false, true, true, false, true]});
    await textsStandOut(`${when}, counted`);
    await edgesStandOut(`${when}, counted`, {focused: "input_1000", before: before1000});
    await noViolations(`${when}, counted`);

    await app.moveTo(await app.centerOf("#app .input-group:nth-child(2) button"));
    await waitFor(
        () => app.evaluate(`document.querySelector("#app .input-group:nth-child(2) button").matches(":hover")`),
        {what: "the pointer on the 1000 row's ×"});
    await textsStandOut(`${when}, an enabled × under the pointer`);
    await noViolations(`${when}, an enabled × under the pointer`);
    await app.moveTo(await app.centerOf("header nav"));
  }

  // Switches the theme while the program runs; resolves once the page has it.
  async function switchTo(theme, {more, dark = false}) {
    settings.setTheme(theme);
    await waitFor(
        async () => (await app.evaluate(MORE_CONTRAST)) === more && (await app.evaluate(DARK)) === dark,
        {what: `the page told of the theme ${theme}`});
  }

  // Nothing moved, no count lost, across what `change` does.
  async function keepsLayoutAndCounts(change, what) {
    const boxes = await app.evaluate(BOXES);
    const counts = await app.evaluate(COUNTS);
    await change();
    assert.deepEqual(await app.evaluate(BOXES), boxes, `${what}: every element where it was`);
    assert.deepEqual(await app.evaluate(COUNTS), counts, `${what}: the counts kept`);
  }

  async function start(theme) {
    settings = await startXSettings(display.display, 1, {theme});
    run.app = app = await launch(display.display);
    await installRecorder(app);
  }

  async function stop() {
    try {
      if (app) await quitWithCtrlQ(app);
    } finally {
      app = run.app = null;
      await settings?.stop();
      settings = null;
    }
  }

  before(async () => {
    display = await startDisplay();
  });
  after(async () => {
    app?.kill();
    await settings?.stop();
    await display?.stop();
  });

  test(
      "started under HighContrast: the page is told, and every text, border and ring stands out in every state",
      async () => {
        await start("HighContrast");
        try {
          assert.equal(await app.evaluate(MORE_CONTRAST), true, "prefers-contrast: more");
          assert.doesNotMatch(app.stderr, /theme/i, "GTK loads the theme without a word");
          await everyStateStandsOut("at start");
        } finally {
          await stop();
        }
      });

  test(
      "switched while running, HighContrast to Adwaita and back: the page's own palette, then High Contrast again",
      async () => {
        await start("HighContrast");
        try {
          await counter.reset();
          await keepsLayoutAndCounts(() => switchTo("Adwaita", {more: false}), "to Adwaita, nothing counted");
          await counter.focusField(5000);
          await showsPagePalette(app, "empty", "Adwaita, nothing counted");
          await counter.keysInto(1000, ["1", "2"]);
          await showsPagePalette(app, "counted", "Adwaita, the 1000 row counted");
          await keepsLayoutAndCounts(() => switchTo("HighContrast", {more: true}), "back to HighContrast, counted");
          await everyStateStandsOut("switched back to HighContrast");
        } finally {
          await stop();
        }
      });

  test(
      "started at the default theme: the page's own palette at every other theme, High Contrast after a switch",
      async () => {
        await start(null);
        try {
          assert.equal(await app.evaluate(MORE_CONTRAST), false, "no prefers-contrast: more");
          await counter.focusField(5000);
          await showsPagePalette(app, "empty", "the default theme, nothing counted");
          await counter.keysInto(1000, ["1", "2"]);
          await app.moveTo(await app.centerOf("header nav"));
          await showsPagePalette(app, "counted", "the default theme, the 1000 row counted");
          const palette = await app.evaluate(PALETTE);
          const samePalette = async (what) => {
            let last;
            await waitFor(
                async () => JSON.stringify(last = await app.evaluate(PALETTE)) === JSON.stringify(palette), {what})
                .catch(() => {});
            assert.deepEqual(last, palette, `${what}: every element's colours as at the default theme`);
          };
          await keepsLayoutAndCounts(() => switchTo("Adwaita-dark", {more: false, dark: true}), "to Adwaita-dark");
          await samePalette("Adwaita-dark");
          await keepsLayoutAndCounts(() => switchTo("HighContrast", {more: true}), "to HighContrast, counted");
          await everyStateStandsOut("switched to HighContrast");
          await counter.reset();
          await counter.keysInto(1000, ["1", "2"]);
          await app.moveTo(await app.centerOf("header nav"));
          await keepsLayoutAndCounts(() => switchTo("Adwaita", {more: false}), "to Adwaita, counted");
          await samePalette("Adwaita");
        } finally {
          await stop();
        }
      });
});
