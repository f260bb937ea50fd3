// The window follows the desktop's text scale, set as a desktop session sets it:
// an XSETTINGS manager (xsettingsd) serving Xft/DPI. The engine zooms the page
// by the scale, so the window grows by it and the page lays out as at scale 1:
// 600 CSS px wide, every row, the total and the footer in view. On a screen
// whose work area has no room for that (a laptop's 1366 × 768 at 1.5, or 768
// under a top bar at 1.25), the window takes the largest size that fits, and the
// page, zoomed down with it, still lays out as at 1, whole. Judged by the window's
// size and place on screen (the X server's geometry, the window manager's frame
// and work area) and where the page's parts lie in its view.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import {after, before, describe, test} from "node:test";

import {launch, quitWithCtrlQ} from "./app.mjs";
import {startDisplay, startWindowManager, startXSettings} from "./desktop_servers.mjs";
import {toolPath} from "./paths.mjs";
import {waitFor} from "./wait.mjs";
import {x11} from "./x11.mjs";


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

const xprop = (display, ...args) => x11(display, "xprop", "-notype", ...args);

const numbersOf = (text) => (text.split("=")[1] ?? "").split(",").map((value) => Number(value.trim()));

// What keeps a part of the page from the user: a part outside the view or under
// the footer, or a page that reaches past the view. The view's height in CSS px
// need not be whole (722 px at 1.25 is 577.6), and the engine gives innerHeight
// cut down and scrollHeight rounded up: a pixel apart.
function outOfView(layout) {
  const problems = [];
  if (layout.width !== 600) problems.push(`the page is ${layout.width} CSS px wide, not 600`);
  if (layout.scrollHeight > layout.height + 1)
    problems.push(`${layout.scrollHeight} px to scroll down in ${layout.height}`);
  if (layout.scrollWidth > layout.width) problems.push(`${layout.scrollWidth} px to scroll across in ${layout.width}`);
  for (const [name, r] of Object.entries(layout.parts)) {
    if (!(r.top >= 0 && r.left >= 0 && r.bottom <= layout.height + 1 && r.right <= layout.width))
      problems.push(`${name} out of view (${JSON.stringify(r)} in ${layout.width} × ${layout.height})`);
  }
  const {total, footer} = layout.parts;
  if (footer.top < total.bottom)
    problems.push(`the footer (top ${footer.top}) over the total (bottom ${total.bottom})`);
  return problems;
}

// Where the parts lie away from where they lay at scale 1: text drawn at another
// size takes a little more or less height (a line at 1.25 can be 1.6 px shorter),
// and the rows below add it up.
function movedFrom(layout, reference) {
  const problems = [];
  for (const [name, r] of Object.entries(reference.parts)) {
    for (const side of ["left", "top", "right", "bottom"])
      if (!(Math.abs(layout.parts[name][side] - r[side]) <= 8))
        problems.push(`${name}'s ${side} at ${layout.parts[name][side]}, at scale 1 ${r[side]}`);
  }
  return problems;
}

// The page, once the engine has laid it out at the window's size and zoom: all
// of it in view, laid out as `reference` (at scale 1) is. Returns its layout.
async function pageInView(app, reference, what) {
  let layout, problems = [];
  await waitFor(async () => {
    layout = await app.evaluate(LAYOUT);
    problems = [...outOfView(layout), ...movedFrom(layout, reference)];
    return problems.length === 0;
  }, {what}).catch(() => assert.fail(`${what}: ${problems.join("; ")}`));
  return layout;
}

/// Runs `body(app, settings)` on a run started under an XSETTINGS manager at
/// `scale`. The run is killed and the manager stopped whatever happens, a launch
/// that fails included.
async function atTextScale(display, scale, body) {
  const settings = await startXSettings(display, scale);
  let app;
  try {
    app = await launch(display);
    return await body(app, settings);
  } finally {
    app?.kill();
    await settings.stop();
  }
}

const layoutAtOne = (display) => atTextScale(display, 1, async (app) => {
  await waitFor(async () => (await app.geometry()).width === 600, {what: "the window at 1"});
  const layout = await app.evaluate(LAYOUT);
  assert.deepEqual(outOfView(layout), [], "at 1, everything in view");
  await quitWithCtrlQ(app);
  return layout;
});

async function sizeHints(app) {
  const hints = await xprop(app.display, "-id", await app.window(), "WM_NORMAL_HINTS");
  const size = (label) => {
    const match = new RegExp(`program specified ${label} size: (\\d+) by (\\d+)`).exec(hints);
    return match ? [+match[1], +match[2]] : null;
  };
  return {min: size("minimum"), max: size("maximum")};
}

// The window's place on the screen, its frame and the work area, from the X
// server and the window manager (xdotool's position counts the frame twice).
async function placeOf(app) {
  const id = await app.window();
  const info = await x11(app.display, "xwininfo", "-id", id);
  const value = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
  const [left, right, top, bottom] = numbersOf(await xprop(app.display, "-id", id, "_NET_FRAME_EXTENTS"));
  const [x, y, width, height] = numbersOf(await xprop(app.display, "-root", "_NET_WORKAREA"));
  return {
    window: {
      x: value("Absolute upper-left X"),
      y: value("Absolute upper-left Y"),
      width: value("Width"),
      height: value("Height")
    },
    frame: {left, right, top, bottom},
    area: {x, y, width, height},
  };
}

// What is wrong with the window's size for `scale`: 600·s each way where that fits
// the work area less the frame, else the largest that fits (one side the room's,
// neither past it); and its frame off the work area.
function misfit({window, frame, area}, scale) {
  const room = [area.width - frame.left - frame.right, area.height - frame.top - frame.bottom];
  const side = Math.round(600 * scale);
  const size = [window.width, window.height];
  const problems = [];
  if (side <= room[0] && side <= room[1]) {
    if (size[0] !== side || size[1] !== side) problems.push(`${size.join(" × ")}, not ${side} × ${side}`);
  } else if (size[0] > room[0] || size[1] > room[1] || (size[0] !== room[0] && size[1] !== room[1])) {
    problems.push(`${size.join(" × ")}, not the largest that fits ${room.join(" × ")}`);
  }
  const edges = {
    left: window.x - frame.left - area.x,
    top: window.y - frame.top - area.y,
    right: area.x + area.width - (window.x + window.width + frame.right),
    bottom: area.y + area.height - (window.y + window.height + frame.bottom),
  };
  for (const [edge, room] of Object.entries(edges))
    if (room < 0) problems.push(`the frame ${- room} px past the work area's ${edge} edge`);
  return problems;
}

// The window once it has taken its size for `scale`, fixed there (the size hints
// the window manager goes by), on the work area.
async function windowFits(app, scale, what) {
  let place, problems = [];
  await waitFor(async () => {
    place = await placeOf(app);
    problems = misfit(place, scale);
    const size = [place.window.width, place.window.height];
    const hints = await sizeHints(app);
    if (String(hints.min) !== String(size) || String(hints.max) !== String(size))
      problems.push(`the user can size it from ${hints.min} to ${hints.max}, not at ${size} alone`);
    return problems.length === 0;
  }, {what}).catch(() => assert.fail(`${what}: ${problems.join("; ")}`));
  return place;
}

const COUNTS = `[...document.querySelectorAll("input[id^=input_]")].map((field) => field.value)`;

// A change of the text scale while it runs, up and back down: the window and the
// page follow each step, and the counts stay.
const followsAChange = (display, reference) => atTextScale(display, 1, async (app, settings) => {
  await windowFits(app, 1, "at 1");
  await app.click("#input_500");
  await app.type("7");
  await waitFor(async () => (await app.evaluate(COUNTS))[2] === "7", {what: "7 in the 500 field"});
  const counts = await app.evaluate(COUNTS);
  for (const scale of [1.25, 1.5, 1.25, 1]) {
    settings.setScale(scale);
    await windowFits(app, scale, `the window changed to ${scale}`);
    await pageInView(app, reference, `the page changed to ${scale}`);
    assert.deepEqual(await app.evaluate(COUNTS), counts, `the counts at ${scale}`);
  }
  assert.deepEqual(await sizeHints(app), {min: [600, 600], max: [600, 600]}, "back at 1, still fixed");
  await quitWithCtrlQ(app);
});

// A desktop's top bar: a dock window reserving `height` px at the top of the
// screen, which the window manager takes out of the work area.
async function startTopBar(display, height) {
  const bar = spawn(toolPath("top_bar"), [String(height)], {env: {...process.env, DISPLAY: display}, stdio: "ignore"});
  const ended = new Promise((resolve) => bar.once("exit", resolve));
  const stop = async () => {
    if (bar.exitCode === null) bar.kill("SIGTERM");
    await ended;
  };
  try {
    await waitFor(async () => {
      if (bar.exitCode !== null) throw new Error("top_bar ended at start-up");
      return numbersOf(await xprop(display, "-root", "_NET_WORKAREA"))[1] === height;
    }, {what: "the work area below the top bar"});
  } catch (error) {
    await stop();
    throw error;
  }
  return {stop};
}

// A display of `screen`'s size with a window manager (and a top bar, if given),
// and the page's layout at scale 1 there, measured before the suite's tests.
function desktop({screen, topBar} = {}) {
  const here = {};
  before(async () => {
    here.display = await startDisplay(screen ? {screen} : {});
    here.manager = await startWindowManager(here.display.display);
    if (topBar) here.bar = await startTopBar(here.display.display, topBar);
    here.reference = await layoutAtOne(here.display.display);
  });
  after(async () => {
    await here.bar?.stop();
    await here.manager?.stop();
    await here.display?.stop();
  });
  return here;
}

describe("the window at a text scale", () => {
  const here = desktop();

  for (const scale of [1, 1.25, 1.5]) {
    test(`at ${scale}: ${600 * scale} × ${600 * scale}, not resizable, the page laid out as at 1`, async () => {
      await atTextScale(here.display.display, scale, async (app) => {
        const side = Math.round(600 * scale);
        const {window} = await windowFits(app, scale, "the window's size");
        assert.deepEqual([window.width, window.height], [side, side], "the window's size");
        await pageInView(app, here.reference, `at ${scale}`);
        await quitWithCtrlQ(app);
      });
    });
  }

  test("a change while it runs, up and back down: the size follows, the counts stay", async () => {
    await followsAChange(here.display.display, here.reference);
  });
});

// Laptops' screens, where the scaled window does not fit: 1366 × 768, the
// commonest; 1280 × 720; 768 under GNOME's 32 px top bar; and a small 800 × 700.
// At 1920 × 1080 it fits, and nothing changes.
const SCREENS = [
  {screen: "1366x768", scale: 1.5, change: true},
  {screen: "1280x720", scale: 1.25},
  {screen: "1366x768", topBar: 32, scale: 1.25},
  {screen: "800x700", scale: 1.5},
  {screen: "1920x1080", scale: 1.5, fits: true},
];

for (const {screen, topBar, scale, change, fits} of SCREENS) {
  describe(`on a ${screen} screen${topBar ? ` under a ${topBar} px top bar` : ""}`, () => {
    const here = desktop({screen, topBar});

    test(
        `at ${scale}: ${fits ? `${600 * scale} × ${600 * scale}` : "the largest window that fits"}, the page whole`,
        async () => {
          await atTextScale(here.display.display, scale, async (app) => {
            const {window} = await windowFits(app, scale, "the window's size");
            if (fits) assert.deepEqual([window.width, window.height], [900, 900], "the window's size");
            await pageInView(app, here.reference, `at ${scale}`);
            await quitWithCtrlQ(app);
          });
        });

    if (change)
      test(
          "a change while it runs, up and back down: the size follows, the page stays whole, the counts stay",
          async () => await followsAChange(here.display.display, here.reference));
  });
}
