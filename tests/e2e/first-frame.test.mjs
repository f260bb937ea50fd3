// The window as it first appears: every frame from its mapping on shows the
// page or a picture of it, never a plain grey or white surface and never the
// menu bar over an empty page area, on a busy machine too. Frames are read from
// the X server from the moment the window is mapped, as fast as ImageMagick's
// import takes them, until the page shows. Until the toolkit's first paint the
// X server shows the window's background all over, menu bar included, for any
// program: such a frame tells nothing of the page and is left out.
//
// That holds for a window shown once its page has loaded. A page not loaded
// within 3 s of the window's making has its window shown all the same
// (slow-start.test.mjs), which on a busy enough machine happens to a start
// that is only slow: such a window shows the page once it has loaded, and from
// then on. A window seen mapped within 3 s of the program's start cannot have
// been shown so, and is held to the first rule; a later one may have been, and
// is held to the second.
//
// The inspector is served but not asked until the frames are taken: a client
// polling it while the program starts can crash the engine.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import {after, before, describe, it} from "node:test";

import {launch, quitWithCtrlQ} from "./app.mjs";
import {startDisplay, startXSettings} from "./desktop_servers.mjs";
import {screenshot, showsPage} from "./screenshot.mjs";
import {waitFor} from "./wait.mjs";
import {visibleWindowsOf} from "./x11.mjs";

const STARTS = 3;
const BUSY_STARTS = 12;
// Frames taken after the page first shows, to see that it stays.
const AFTER_SHOWN = 3;
// The distinct colours of the frame's rows from `top` down.
function coloursBelow(frame, top) {
  const colours = new Set();
  for (let y = top; y < frame.height; y++)
    for (let x = 0; x < frame.width; x++) colours.add(frame.at(x, y).join());
  return colours.size;
}

// Whether the whole frame is one colour: the X server's background, before the toolkit has painted.
const unpainted = (frame) => coloursBelow(frame, 0) === 1;

// How long a window waits for its page before it is shown all the same.
const SHOW_ANYWAY_MS = 3000;

// Starts the program `starts` times, reading the frames of its window from its
// mapping on, and checks each painted one. `fits` checks the window's size and
// the page's width in CSS px: 600 × 600 and 600 unless given. Returns how many
// windows were seen mapped within SHOW_ANYWAY_MS, each of which opened drawn.
async function startsOpenDrawn(display, starts, fits = (size, pageWidth) => {
  assert.deepEqual(size, [600, 600], "the window's size");
  assert.equal(pageWidth, 600, "the page's width");
}) {
  let drawnFromTheFirst = 0;
  for (let start = 1; start <= starts; start++) {
    let startedAt;
    const app = await launch(display.display, {connect: false, started: () => (startedAt = Date.now())});
    try {
      // As soon as the window is mapped. xdotool's own --sync search gives up
      // when a helper window that GTK drops meanwhile makes it fail (BadWindow).
      const [id] = await waitFor(async () => {
        const found = await visibleWindowsOf(display.display, app.child.pid);
        return found.length > 0 && found;
      }, {what: "the window's mapping", interval: 10, timeout: 60000});
      const loadedFirst = Date.now() - startedAt < SHOW_ANYWAY_MS;
      const frames = [];
      let shown = 0;
      while (shown < AFTER_SHOWN) {
        const frame = await screenshot(display.display, id);
        if (frames.length === 0 && unpainted(frame)) continue;
        frames.push(frame);
        if (shown > 0 || showsPage(frame)) shown++;
        assert.ok(frames.length < 500, `start ${start}: the page never showed`);
      }

      await app.connect();
      app.windowId = id;
      const geometry = await app.geometry();
      const page = await app.evaluate(`({width: innerWidth, height: innerHeight, focused: document.activeElement.id})`);
      fits([geometry.width, geometry.height], page.width);
      assert.equal(page.focused, "input_5000", `start ${start}: the first field has the focus`);
      // Below the menu bar: the web view.
      const top = geometry.height - page.height;
      // A window that may have been shown before its page loaded is judged from the page's first frame on.
      const judged = loadedFirst ? 0 : frames.findIndex(showsPage);
      frames.slice(judged).forEach((frame, offset) => {
        const index = judged + offset;
        const colours = coloursBelow(frame, top);
        assert.ok(colours > 1, `start ${start}, frame ${index + 1} of ${frames.length}: a plain page area`);
        assert.ok(
            showsPage(frame), `start ${start}, frame ${index + 1} of ${frames.length}: no page (${colours} colours)`);
      });
      if (loadedFirst) drawnFromTheFirst++;
      await quitWithCtrlQ(app);
    } finally {
      app.kill();
    }
  }
  return drawnFromTheFirst;
}

describe("the window at start", () => {
  let display;
  before(async () => (display = await startDisplay()));
  after(async () => display?.stop());

  it(`opens drawn: from its mapping on, each frame shows the page (${STARTS} starts)`, {timeout: 180000}, async (t) => {
    t.diagnostic(`${await startsOpenDrawn(display, STARTS)} of ${STARTS} windows mapped within 3 s`);
  });
});

describe("the window at start on a busy machine", () => {
  let display, busy;
  before(async () => {
    display = await startDisplay();
    busy = spawn("sh", ["-c", "while :; do :; done"], {stdio: "ignore"});
  });
  after(async () => {
    busy?.kill("SIGKILL");
    await display?.stop();
  });

  it(`opens drawn with a busy loop running (${BUSY_STARTS} starts)`, {timeout: 600000}, async (t) => {
    t.diagnostic(`${await startsOpenDrawn(display, BUSY_STARTS)} of ${BUSY_STARTS} windows mapped within 3 s`);
  });
});

// At text scale 1.5 on a 1366 × 768 screen the window is cut to the screen's
// height and the page zoomed down with it: the picture is taken at that zoom.
describe("the window at start with its page zoomed down to fit the screen", () => {
  let display, settings;
  before(async () => {
    display = await startDisplay({screen: "1366x768"});
    settings = await startXSettings(display.display, 1.5);
  });
  after(async () => {
    await settings?.stop();
    await display?.stop();
  });

  it(`opens drawn at 1.5 on 1366 × 768 (${STARTS} starts)`, {timeout: 180000}, async (t) => {
    const drawn = await startsOpenDrawn(display, STARTS, ([width, height], pageWidth) => {
      assert.equal(height, 768, "the window as high as the screen");
      assert.ok(width < 900, `the window narrower than at the full scale (${width})`);
      assert.equal(pageWidth, 600, "the page's width");
    });
    t.diagnostic(`${drawn} of ${STARTS} windows mapped within 3 s`);
  });
});
