// The harness's part in node:test's life cycle, for test files alone (the
// benchmarks never load node:test): as the file ends, every run's HOME is
// checked, and sharedRun gives a suite's tests one run, started before the
// first and ended after the last. A test file that launches the program
// imports this module, for sharedRun or for the end-of-file check alone.

import assert from "node:assert/strict";
import {after, before} from "node:test";

import {launch, quitWithCtrlQ} from "./app.mjs";
import {startDisplay, startXSettings} from "./desktop_servers.mjs";
import {homeChecksSoFar} from "./runs.mjs";

const homeChecks = homeChecksSoFar();
after(async () => {
  const failures = (await homeChecks()).filter(Boolean);
  assert.deepEqual(failures, [], "every run leaves its HOME as it was");
});

/// One run for a suite's tests: a display and the program in it, started with
/// `env` and then given to `prepare` before the first test, ended with Ctrl+Q
/// after the last. Given `settings` (startXSettings's options), an XSETTINGS
/// manager serves them on the display from before the start. `shared.display`
/// (the display's name, as `launch` takes it) and `shared.app` are set once it
/// has started. With `asUser`, the program runs as the ordinary user (launch).
export function sharedRun({env, prepare, settings, asUser = false} = {}) {
  const shared = {};
  let server, manager;
  before(async () => {
    server = await startDisplay();
    shared.display = server.display;
    if (settings) manager = await startXSettings(shared.display, 1, settings);
    shared.app = await launch(shared.display, {env, asUser});
    await prepare?.(shared.app);
  });
  after(async () => {
    try {
      if (shared.app) await quitWithCtrlQ(shared.app);
    } finally {
      await manager?.stop();
      await server?.stop();
    }
  });
  return shared;
}
