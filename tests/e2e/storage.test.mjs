// Zevrin stores nothing: a whole run, with counting, leaves no file of its own
// or of its web engine (caches, cookies, local storage) under the user's home.
// The desktop's shared caches (the GL driver's shaders, dconf, fontconfig) are
// the system's, written for any program that draws.

import assert from "node:assert/strict";
import {randomUUID} from "node:crypto";
import {mkdtempSync, readdirSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {after, before, describe, it} from "node:test";

import {launch, MARK, nothingLeftOf, startDisplay, waitFor} from "./harness.mjs";

function filesUnder(folder) {
  return readdirSync(folder, {recursive: true, withFileTypes: true})
      .filter((entry) => !entry.isDirectory())
      .map((entry) => join(entry.path ?? entry.parentPath, entry.name));
}

describe("a run of zevrin", () => {
  let display;
  let home;
  // A desktop session's runtime folder, outside the home: without one, GLib gives
  // the cache folder in its place, and the engine's sandbox keeps its runtime
  // files there (bubblewrap's report on each sandboxed process, .flatpak/*/bwrapinfo.json).
  let runtime;
  before(async () => {
    display = await startDisplay();
    home = mkdtempSync(join(tmpdir(), "zevrin-home-"));
    runtime = mkdtempSync(join(tmpdir(), "zevrin-runtime-"));
  });
  after(async () => {
    await display?.stop();
    rmSync(home, {recursive: true, force: true, maxRetries: 10, retryDelay: 200});
    rmSync(runtime, {recursive: true, force: true});
  });

  it("leaves nothing of its own in the home, cache, data and configuration folders", async () => {
    const runId = randomUUID();
    const app = await launch(display.display, {
      env: {
        [MARK]: runId,
        HOME: home,
        XDG_CACHE_HOME: join(home, "cache"),
        XDG_DATA_HOME: join(home, "data"),
        XDG_CONFIG_HOME: join(home, "config"),
        XDG_STATE_HOME: join(home, "state"),
        XDG_RUNTIME_DIR: runtime,
      },
    });
    // Typing replaces the start "0" once the focused field has selected it.
    await waitFor(
        () => app.evaluate(`document.activeElement.id === "input_5000" && String(getSelection()) === "0"`),
        {what: "the 5000 field's selected 0"},
    );
    await app.type("42");
    await waitFor(
        async () => (await app.evaluate(`document.querySelector(".result h1").textContent`)) === "රු210,000",
        {what: "the typed count's total"},
    );
    // What a page could keep: storage, cookies and caches.
    await app.evaluate(`try { localStorage.setItem("k", "v"); } catch {} document.cookie = "c=1"; 0`);
    await app.key("ctrl+q");
    assert.deepEqual(await app.exit(), {code: 0, signal: null});
    // The engine's helper processes may write until they end.
    await nothingLeftOf(runId);
    const shared = new RegExp(`^${home}/cache/(mesa_shader_cache(?:_db)?|dconf|fontconfig)/`);
    assert.deepEqual(
        filesUnder(home).filter((file) => !shared.test(file)),
        [],
    );
  });
});
