// A page that has not loaded within 3 s: the window is shown all the same, at
// its size, and the page appears in it once it has loaded. The engine's web
// process is held (SIGSTOP) from the moment it exists, so the page cannot load.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {after, before, describe, it} from "node:test";

import {launch, quitWithCtrlQ} from "./app.mjs";
import {startDisplay} from "./desktop_servers.mjs";
import {MARK, processesOfRun} from "./runs.mjs";
import {waitFor} from "./wait.mjs";
import {visibleWindowsOf} from "./x11.mjs";

describe("a start whose page is slow to load", () => {
  let display;
  before(async () => {
    display = await startDisplay();
  });
  after(() => display?.stop());

  it("shows the window after 3 s, 600 × 600, and the page once it has loaded", async () => {
    const mark = `slow-start-${process.pid}`;
    let held;
    const seen = {};
    const app = await launch(display.display, {
      env: {[MARK]: mark},
      started(app) {
        held = (async () => {
          const web = await waitFor(
              () => processesOfRun(mark).find(({program}) => program.endsWith("WebKitWebProcess")),
              // As long as a loaded machine may take to start it.
              {interval: 5, timeout: 60000, what: "the web process"});
          process.kill(web.pid, "SIGSTOP");
          const since = Date.now();
          try {
            const [window] = await waitFor(
                () => visibleWindowsOf(display.display, app.child.pid).then((w) => w.length > 0 && w),
                {timeout: 30000, what: "the window, while the page cannot load"});
            seen.heldFor = Date.now() - since;
            seen.geometry = (await app.xdotool("getwindowgeometry", "--shell", window)).stdout;
          } finally {
            process.kill(web.pid, "SIGCONT");
          }
        })();
      },
    });
    await held;
    try {
      // The web process was held from within its first moments: the window came
      // only from the delay, some 3 s after the start.
      assert.ok(seen.heldFor >= 2500, `shown ${seen.heldFor} ms after the web process was held`);
      assert.match(seen.geometry, /WIDTH=600\nHEIGHT=600/);
      assert.equal(await app.evaluate(`document.getElementById("input_5000").value`), "0");
    } finally {
      await quitWithCtrlQ(app);
    }
  });
});
