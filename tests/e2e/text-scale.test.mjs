// The window follows the desktop's text scale, set as a desktop session sets it:
// an XSETTINGS manager (xsettingsd) serving Xft/DPI. The engine zooms the page
// by the scale, so the window grows by it and the page lays out as at scale 1:
// 600 CSS px wide, every row, the total and the footer in view. Judged by the
// window's size on screen (the X server's geometry, the window manager's frame
// and work area) and where the page's parts lie in its view.

import assert from "node:assert/strict";
import {after, before, describe, test} from "node:test";

import {launch, quitWithCtrlQ, startDisplay, startTextScale, startWindowManager, waitFor, x11} from "./harness.mjs";


// Where the count fields, the total and the footer lie in the page's view, in
// CSS px, with the view's own size and how far the page reaches.
const LAYOUT = `(() => {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom};
  };
  return {
    width: innerWidth,
    height: innerHeight,
    scrollHeight: document.scrollingElement.scrollHeight,
    scrollWidth: document.scrollingElement.scrollWidth,
    parts: {
      ...Object.fromEntries([...document.querySelectorAll("input[id^=input_]")].map((field) => [field.id, box(field)])),
      total: box(document.querySelector("#app > .result")),
      footer: box(document.querySelector("footer")),
    },
  };
})()`;
const COUNTS = `[...document.querySelectorAll("input[id^=input_]")].map((field) => field.value)`;

const xprop = (display, ...args) => x11(display, "xprop", "-notype", ...args);

const numbersOf = (text) => (text.split("=")[1] ?? "").split(",").map((value) => Number(value.trim()));

// Every part lies inside the view, and the page reaches no further than it. The
// view's height in CSS px need not be whole (722 px at 1.25 is 577.6), and the
// engine gives innerHeight cut down and scrollHeight rounded up: a pixel apart.
function allInView(layout, what) {
  assert.equal(layout.width, 600, `${what}: the page's width in CSS px`);
  assert.ok(
      layout.scrollHeight <= layout.height + 1,
      `${what}: nothing to scroll down (${layout.scrollHeight} px of ${layout.height})`);
  assert.ok(layout.scrollWidth <= layout.width, `${what}: nothing to scroll across`);
  for (const [name, r] of Object.entries(layout.parts)) {
    assert.ok(
        r.top >= 0 && r.left >= 0 && r.bottom <= layout.height + 1 && r.right <= layout.width,
        `${what}: ${name} in view (${JSON.stringify(r)} in ${layout.width} × ${layout.height})`);
  }
}

// The parts lie about where they lay at scale 1: text drawn at another size
// takes a little more or less height (a line at 1.25 can be 1.6 px shorter), and
// the rows below add it up.
function laidOutAs(layout, reference, what) {
  for (const [name, r] of Object.entries(reference.parts)) {
    for (const side of ["left", "top", "right", "bottom"])
      assert.ok(
          Math.abs(layout.parts[name][side] - r[side]) <= 8,
          `${what}: ${name}'s ${side} at ${layout.parts[name][side]}, at scale 1 ${r[side]}`);
  }
}

async function sizeHints(app) {
  const hints = await xprop(app.display, "-id", await app.window(), "WM_NORMAL_HINTS");
  const size = (label) => {
    const match = new RegExp(`program specified ${label} size: (\\d+) by (\\d+)`).exec(hints);
    return match ? [+match[1], +match[2]] : null;
  };
  return {min: size("minimum"), max: size("maximum")};
}

async function sizeIs(app, side, what) {
  let last;
  await waitFor(async () => {
    last = await app.geometry();
    return last.width === side && last.height === side;
  }, {what}).catch(() => assert.deepEqual([last.width, last.height], [side, side], what));
}

describe("the window at a text scale", () => {
  let display, manager, reference;
  before(async () => {
    display = await startDisplay();
    manager = await startWindowManager(display.display);
  });
  after(async () => {
    await manager?.stop();
    await display?.stop();
  });

  for (const scale of [1, 1.25, 1.5]) {
    test(`at ${scale}: ${600 * scale} × ${600 * scale}, not resizable, the page laid out as at 1`, async () => {
      const settings = await startTextScale(display.display, scale);
      const app = await launch(display.display);
      try {
        const side = Math.round(600 * scale);
        await sizeIs(app, side, "the window's size");
        assert.deepEqual(await sizeHints(app), {min: [side, side], max: [side, side]}, "the size the user can give it");
        const layout = await app.evaluate(LAYOUT);
        allInView(layout, `at ${scale}`);
        if (scale === 1)
          reference = layout;
        else if (reference)
          laidOutAs(layout, reference, `at ${scale}`);
        await quitWithCtrlQ(app);
      } finally {
        app.kill();
        await settings.stop();
      }
    });
  }

  test("a change while it runs, up and back down: the size follows, the counts stay", async () => {
    const settings = await startTextScale(display.display, 1);
    const app = await launch(display.display);
    try {
      await sizeIs(app, 600, "at 1");
      await app.click("#input_500");
      await app.type("7");
      await waitFor(async () => (await app.evaluate(COUNTS))[2] === "7", {what: "7 in the 500 field"});
      const counts = await app.evaluate(COUNTS);
      const atOne = await app.evaluate(LAYOUT);
      for (const scale of [1.25, 1.5, 1.25, 1]) {
        settings.setScale(scale);
        await sizeIs(app, Math.round(600 * scale), `the window at ${scale}`);
        // The engine zooms the page as the setting reaches it: wait for the page to be laid out anew.
        let layout;
        await waitFor(async () => (layout = await app.evaluate(LAYOUT)).width === 600, {what: `the page at ${scale}`});
        allInView(layout, `changed to ${scale}`);
        laidOutAs(layout, atOne, `changed to ${scale}`);
        assert.deepEqual(await app.evaluate(COUNTS), counts, `the counts at ${scale}`);
      }
      assert.deepEqual(await sizeHints(app), {min: [600, 600], max: [600, 600]}, "back at 1, still fixed");
      await quitWithCtrlQ(app);
    } finally {
      app.kill();
      await settings.stop();
    }
  });
});

describe("a screen too small for the scaled window", () => {
  let display, manager;
  before(async () => {
    display = await startDisplay({screen: "800x700"});
    manager = await startWindowManager(display.display);
  });
  after(async () => {
    await manager?.stop();
    await display?.stop();
  });

  test("at 1.5 the window takes the largest size that fits the work area", async () => {
    const settings = await startTextScale(display.display, 1.5);
    const app = await launch(display.display);
    try {
      const [, , areaWidth, areaHeight] = numbersOf(await xprop(display.display, "-root", "_NET_WORKAREA"));
      const [left, right, top, bottom] =
          numbersOf(await xprop(display.display, "-id", await app.window(), "_NET_FRAME_EXTENTS"));
      const fits = [areaWidth - left - right, areaHeight - top - bottom];
      let last;
      await waitFor(async () => {
        last = await app.geometry();
        return last.width === fits[0] && last.height === fits[1];
      }, {
        what: "the window to fit"
      }).catch(() => assert.deepEqual([last.width, last.height], fits, "the window's size"));
      assert.deepEqual(await sizeHints(app), {min: fits, max: fits}, "still fixed");
      await quitWithCtrlQ(app);
    } finally {
      app.kill();
      await settings.stop();
    }
  });
});
