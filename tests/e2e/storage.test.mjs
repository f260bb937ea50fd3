// Zevrin stores nothing and leaves nothing: a whole run, with counting, a link
// opened and a quit, leaves the home exactly as it was, whether the session has
// a runtime folder (XDG_RUNTIME_DIR) or not (su, sudo -u, cron, some ssh and
// container set-ups), and even where the program can make no runtime folder of
// its own (no temporary folder), when the engine's runtime files go to the
// home's cache folder; and it leaves nothing of its own in the runtime folder.
// The browser a link starts gets the user's own environment.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {randomUUID} from "node:crypto";
import {mkdtempSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {after, before, describe, test} from "node:test";

import {launch} from "./app.mjs";
import {startDisplay} from "./desktop_servers.mjs";
import {fakeLaunchers} from "./launchers.mjs";
import {filesUnder, MARK, nothingLeftOf} from "./runs.mjs";
import {giveTo, userForRun} from "./user.mjs";
import {waitFor} from "./wait.mjs";
import {visibleWindowsOf} from "./x11.mjs";

const TOTAL = `document.querySelector(".result h1").textContent`;

// What every GTK and WebKitGTK program of a session shares in its runtime
// folder: dconf's change marker and the engine's folder for its D-Bus proxies'
// sockets, empty once the run's processes have ended.
const SESSION_SHARED = ["dconf/", "dconf/user", "webkitgtk/"];

const quits = [
  ["Ctrl+Q", (app) => app.key("ctrl+q")],
  [
    "Zevrin › Quit",
    async (app) => {
      await app.key("F10");
      await waitFor(async () => (await visibleWindowsOf(app.display, app.child.pid)).length === 2, {
        what: "the menu to open",
      });
      await app.xdotool("key", "Down", "Return");
    },
  ],
  ["the window's close button", (app) => app.close()],
];

// A GLib warning of one of the engine's processes, as its sandbox labels it.
const ENGINE_WARNING = /^\*\* \((?:process|WebKit\w+):\d+\): WARNING \*\*: /;

// Signals that end programs: a closed terminal, Ctrl+C, a logout. The run still
// ends by the signal, as a program that handles none does.
for (const signal of ["SIGHUP", "SIGINT", "SIGTERM"])
  quits.push([signal, (app) => (app.child.kill(signal), {code: null, signal})]);

// The sessions a run may start in: whether XDG_RUNTIME_DIR names a folder (or
// is empty), and whether the temporary folder that TMPDIR names exists.
const sessions = [
  {session: "with XDG_RUNTIME_DIR", runtimeSet: true, temporaryExists: true},
  {session: "without XDG_RUNTIME_DIR", runtimeSet: false, temporaryExists: true},
  {session: "with XDG_RUNTIME_DIR empty and TMPDIR missing", runtimeSet: false, temporaryExists: false},
];

describe("a run of zevrin", () => {
  let display, launchers;
  before(async () => {
    display = await startDisplay();
    launchers = fakeLaunchers(["xdg-open"]);
    giveTo(userForRun(), launchers.folder);  // where each launcher records its run
  });
  after(async () => {
    await display?.stop();
    launchers?.remove();
  });

  for (const {session, runtimeSet, temporaryExists} of sessions)
    for (const [how, quit] of quits) {
      test(`${session}, ended by ${how}: the home as it was, nothing of the run left`, async () => {
        const home = mkdtempSync(join(tmpdir(), "zevrin-home-"));
        writeFileSync(join(home, "notes.txt"), "the user's own\n");
        // The temporary folder, where a run without a runtime folder makes its own.
        const temporary = mkdtempSync(join(tmpdir(), "zevrin-tmp-"));
        const missing = join(temporary, "missing");
        giveTo(userForRun(), temporary);  // the user's, missing TMPDIR or not
        const runtime = runtimeSet ? mkdtempSync(join(tmpdir(), "zevrin-runtime-")) : null;
        // What the user's environment gives for XDG_RUNTIME_DIR: null is none.
        const runtimeGiven = temporaryExists ? runtime : "";
        const runId = randomUUID();
        // With a runtime folder, the folders of the XDG base directories are set
        // inside the home, as some users set them: the GL driver's shader cache
        // would go there. Without one, none is set, as for a user that su starts.
        const inHome = (name) => (runtimeSet ? join(home, name) : null);
        const env = {
          [MARK]: runId,
          HOME: home,
          TMPDIR: temporaryExists ? temporary : missing,
          XDG_RUNTIME_DIR: runtimeGiven,
          XDG_CACHE_HOME: inHome(".cache"),
          XDG_CONFIG_HOME: inHome(".config"),
          XDG_DATA_HOME: inHome(".local/share"),
          XDG_STATE_HOME: inHome(".local/state"),
          PATH: `${launchers.folder}:${process.env.PATH}`,
        };
        try {
          const app = await launch(display.display, {env, asUser: true});
          try {
            await app.focus();
            await waitFor(
                () => app.evaluate(`document.activeElement.id === "input_5000" && String(getSelection()) === "0"`),
                {what: "the 5000 field's selected 0"});
            await app.type("42");
            await waitFor(async () => (await app.evaluate(TOTAL)) === "රු210,000", {what: "the typed count's total"});
            // What a page could keep: storage, cookies and caches.
            await app.evaluate(`try { localStorage.setItem("k", "v"); } catch {} document.cookie = "c=1"; 0`);
            await app.click(".external-link");
            const [opened] = await waitFor(async () => {
              const runs = (await launchers.runs({withEnvironment: true})).filter((run) => run.env[MARK] === runId);
              return runs.length > 0 && runs;
            }, {what: "the link's launcher"});
            // The browser gets the user's environment, not the run's.
            assert.equal(opened.env.XDG_RUNTIME_DIR, runtimeGiven ?? undefined);
            assert.equal(opened.env.MESA_SHADER_CACHE_DISABLE, undefined);
            assert.equal(opened.env.GALLIUM_DRIVER, undefined);
            assert.equal(opened.env.GDK_GL, undefined);
            assert.equal(opened.env.HOME, home);
            const ending = await quit(app);
            assert.deepEqual(await app.exit(), ending ?? {code: 0, signal: null});
            // Zevrin writes nothing but the one line for a runtime folder it could not
            // make. A run cut off by a signal may leave the engine's sandboxed
            // processes mid-talk with it, and they may say so in a warning.
            const said = app.stderr.split("\n").filter((line) => line && !(ending && ENGINE_WARNING.test(line)));
            assert.deepEqual(
                said,
                temporaryExists ?
                    [] :
                    [`the engine's runtime files go to the cache folder: no runtime folder could be made in ${
                        missing} (No such file or directory)`],
            );
          } finally {
            app.kill();
          }
          // Whatever any process of the run might have written is written by now.
          await nothingLeftOf(runId);
          assert.deepEqual(filesUnder(home), ["notes.txt"]);
          assert.deepEqual(filesUnder(temporary), []);
          if (runtime) assert.deepEqual(filesUnder(runtime).filter((file) => !SESSION_SHARED.includes(file)), []);
        } finally {
          for (const folder of [home, temporary, runtime])
            if (folder) rmSync(folder, {recursive: true, force: true});
        }
      });
    }
});
