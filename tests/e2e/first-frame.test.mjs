// The window as it first appears: mapped only once its page has drawn, so the
// first frames a user sees are the counter, never a plain grey or white
// surface. Frames are read from the X server from the moment the window is
// mapped, as fast as ImageMagick's import takes them, until the page shows.
//
// The inspector is served but not asked until the frames are taken: a client
// polling it while the program starts can crash the engine.

import assert from "node:assert/strict";
import {execFile} from "node:child_process";
import {after, before, describe, it} from "node:test";
import {promisify} from "node:util";

import {launch, quitWithCtrlQ, startDisplay} from "./harness.mjs";
import {screenshot} from "./screenshot.mjs";

const run = promisify(execFile);
const STARTS = 3;
// Frames taken after the page first shows, to see that it stays.
const AFTER_SHOWN = 3;
// The page's header bar, drawn across the whole width at the top of the page.
const HEADER = [72, 60, 50];

// The distinct colours of the frame's rows from `top` down.
function coloursBelow(frame, top) {
  const colours = new Set();
  for (let y = top; y < frame.height; y++)
    for (let x = 0; x < frame.width; x++) colours.add(frame.at(x, y).join());
  return colours.size;
}

// Whether some row of the frame is the header bar's colour from edge to edge.
function showsHeader(frame) {
  for (let y = 0; y < frame.height; y++) {
    let x = 0;
    while (x < frame.width && frame.at(x, y).join() === HEADER.join()) x++;
    if (x === frame.width) return true;
  }
  return false;
}

describe("the window at start", () => {
  let display;
  before(async () => (display = await startDisplay()));
  after(async () => display?.stop());

  it(`opens drawn: from its mapping on, each frame shows the page (${STARTS} starts)`, {timeout: 180000}, async () => {
    for (let start = 1; start <= STARTS; start++) {
      const app = await launch(display.display, {connect: false});
      try {
        // Returns as soon as the window is mapped.
        const {stdout} = await run("xdotool", ["search", "--sync", "--onlyvisible", "--pid", String(app.child.pid)], {
          env: {...process.env, DISPLAY: display.display},
        });
        const id = stdout.trim().split("\n")[0];
        const frames = [];
        let shown = 0;
        while (shown < AFTER_SHOWN) {
          const frame = await screenshot(display.display, id);
          frames.push(frame);
          if (shown > 0 || showsHeader(frame)) shown++;
          assert.ok(frames.length < 500, `start ${start}: the page never showed`);
        }

        await app.connect();
        app.windowId = id;
        const geometry = await app.geometry();
        assert.deepEqual([geometry.width, geometry.height], [600, 600], `start ${start}: the window's size`);
        const page = await app.evaluate(`({height: innerHeight, focused: document.activeElement.id})`);
        assert.equal(page.focused, "input_5000", `start ${start}: the first field has the focus`);
        // Below the menu bar: the web view.
        const top = geometry.height - page.height;
        frames.forEach((frame, index) => {
          const colours = coloursBelow(frame, top);
          assert.ok(colours > 1, `start ${start}, frame ${index + 1} of ${frames.length}: a plain surface`);
          assert.ok(
              showsHeader(frame),
              `start ${start}, frame ${index + 1} of ${frames.length}: no page (${colours} colours)`);
        });
        await quitWithCtrlQ(app);
      } finally {
        app.kill();
      }
    }
  });
});
