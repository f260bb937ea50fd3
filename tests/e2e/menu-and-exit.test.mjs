// How the program ends: through its menu (mouse and keyboard), through Ctrl+Q,
// by closing its window, and, when it cannot start, by aborting with a
// diagnostic. Every run carries a marker in its environment, which the web
// engine's helper processes inherit, so a test can see that nothing of the run
// is left behind.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {randomUUID} from "node:crypto";
import {after, before, describe, test} from "node:test";

import {launch} from "./app.mjs";
import {startDisplay} from "./desktop_servers.mjs";
import {toolPath} from "./paths.mjs";
import {MARK, nothingLeftOf, processesOfRun} from "./runs.mjs";
import {screenshot} from "./screenshot.mjs";
import {waitFor} from "./wait.mjs";
import {geometryOf, visibleWindowsOf, x11} from "./x11.mjs";

/// The process's windows, mapped or not.
async function allWindows(display, pid) {
  try {
    return (await x11(display, "xdotool", "search", "--pid", String(pid))).trim().split("\n").filter(Boolean);
  } catch {
    return [];
  }
}

/// The middle of the text drawn on the menu bar (the label "Zevrin"), found in
/// a picture of the window: the bar is the strip above the page.
async function menuLabelCenter(app) {
  const id = await app.window();
  const geometry = await geometryOf(app.display, id);
  const barHeight = geometry.height - (await app.evaluate("innerHeight"));
  assert.ok(barHeight > 0, "there is a menu bar above the page");
  const {width, at} = await screenshot(app.display, id);
  const background = at(2, 2);
  let box = null;
  for (let y = 2; y < barHeight - 2; y++)
    for (let x = 2; x < width - 2; x++) {
      if (at(x, y).reduce((sum, c, i) => sum + Math.abs(c - background[i]), 0) <= 90) continue;
      box = box ?? {left: x, right: x, top: y, bottom: y};
      box = {
        left: Math.min(box.left, x),
        right: Math.max(box.right, x),
        top: Math.min(box.top, y),
        bottom: Math.max(box.bottom, y)
      };
    }
  assert.ok(box, "a label is drawn on the menu bar");
  return {
    x: geometry.x + Math.round((box.left + box.right) / 2),
    y: geometry.y + Math.round((box.top + box.bottom) / 2)
  };
}

/// Waits for the menu's own window to appear beside the main window.
async function openMenuWindow(app) {
  const main = await app.window();
  const popups = await waitFor(async () => {
    const windows = await visibleWindowsOf(app.display, app.child.pid);
    return windows.length === 2 && windows.filter((w) => w !== main);
  }, {what: "the menu to open"});
  return geometryOf(app.display, popups[0]);
}

const lines = (text) => text.split("\n").filter((line) => line !== "");

describe("ending a running program with status 0", () => {
  let display;
  before(async () => (display = await startDisplay()));
  after(async () => display?.stop());

  const endings = [
    [
      "choosing Zevrin, then Quit, with the mouse",
      async (app) => {
        await app.clickAt(await menuLabelCenter(app));
        // The menu's only item fills its window: its middle is on Quit.
        const menu = await openMenuWindow(app);
        await app.xdotool(
            "mousemove", "--sync", String(menu.x + Math.round(menu.width / 2)),
            String(menu.y + Math.round(menu.height / 2)));
        await app.xdotool("click", "1");
      },
    ],
    // Ctrl+Q alone: the repeated runs below, and after other keys, further down.
    [
      "opening the menu with F10, then Down and Return",
      async (app) => {
        await app.key("F10");
        await openMenuWindow(app);
        await app.xdotool("key", "Down", "Return");
      },
    ],
    [
      // With a second item, the second Down would rest on it.
      "opening the menu with F10, then Down twice and Return: Quit is the only item",
      async (app) => {
        await app.key("F10");
        await openMenuWindow(app);
        await app.xdotool("key", "Down", "Down", "Return");
      },
    ],
    ["closing the window (WM_DELETE_WINDOW)", (app) => app.close()],
  ];

  for (const [how, end] of endings) {
    test(how, {timeout: 60000}, async () => {
      const runId = randomUUID();
      const app = await launch(display.display, {env: {[MARK]: runId}});
      try {
        await app.window();
        const programs = processesOfRun(runId).map((p) => p.program.split("/").pop());
        assert.ok(programs.includes("zevrin") && programs.includes("WebKitWebProcess"), `running: ${programs}`);
        await end(app);
        assert.deepEqual(await app.exit(), {code: 0, signal: null});
        assert.equal(app.stdout, "");
        assert.equal(app.stderr, "", "nothing is logged during a normal run");
        await nothingLeftOf(runId);
      } finally {
        app.kill();
      }
    });
  }
});

describe("Ctrl+Q after other keys", () => {
  let display, app;
  const runId = randomUUID();
  before(async () => {
    display = await startDisplay();
    app = await launch(display.display, {env: {[MARK]: runId}});
    await app.window();
  });
  after(async () => {
    app?.kill();
    await display?.stop();
  });

  test("other keys reach the page and leave the program running", async () => {
    await app.evaluate(`window.seenKeys = []; addEventListener("keydown", (e) => seenKeys.push(e.key), true)`);
    await app.key("q", "shift+q", "ctrl+w", "alt+F4", "Escape", "F2");
    // F2 went in last: once the page has it, the earlier keys have all been handled.
    const seen = await waitFor(async () => {
      const keys = await app.evaluate("seenKeys");
      return keys.includes("F2") && keys;
    }, {what: "the keys to reach the page"});
    assert.deepEqual(
        seen.filter((k) => !["Shift", "Control", "Alt"].includes(k)), ["q", "Q", "w", "F4", "Escape", "F2"]);
    assert.equal(app.child.exitCode, null);
    assert.deepEqual(await visibleWindowsOf(display.display, app.child.pid), [await app.window()]);
  });

  test("then Ctrl+Q ends it with status 0, silently, leaving nothing behind", async () => {
    await app.key("ctrl+q");
    assert.deepEqual(await app.exit(), {code: 0, signal: null});
    assert.equal(app.stdout, "");
    assert.equal(app.stderr, "");
    await nothingLeftOf(runId);
  });
});

describe("a failed start", () => {
  let display;
  before(async () => (display = await startDisplay()));
  after(async () => display?.stop());

  const noDisplay = [
    ["DISPLAY unset", {DISPLAY: null}],
    ["DISPLAY empty", {DISPLAY: ""}],
    ["DISPLAY naming a server that does not exist", {DISPLAY: ":4242"}],
  ];
  for (const [what, env] of noDisplay) {
    test(`without a usable display (${what}): one diagnostic line, then abort`, {timeout: 60000}, async () => {
      const runId = randomUUID();
      const app = await launch(display.display, {
        env: {WAYLAND_DISPLAY: null, GDK_BACKEND: null, [MARK]: runId, ...env},
        inspect: false,
      });
      // Nothing of the run outlives it, not even for a moment: the sandbox's
      // check, started before the display is opened, has been waited for.
      assert.deepEqual(await app.exited, {code: null, signal: "SIGABRT"});
      assert.deepEqual(processesOfRun(runId), []);
      assert.deepEqual(await app.exit(), {code: null, signal: "SIGABRT"});
      assert.equal(app.stdout, "");
      assert.equal(lines(app.stderr).length, 1, `stderr: ${JSON.stringify(app.stderr)}`);
      assert.match(app.stderr, /display/i);
      await nothingLeftOf(runId);
    });
  }

  test("a setup hook that fails: its error on stderr, abort, no window left", {timeout: 60000}, async () => {
    const runId = randomUUID();
    const app =
        await launch(display.display, {program: toolPath("failing_setup"), inspect: false, env: {[MARK]: runId}});
    // No engine process had started, so none is left as the program ends.
    assert.deepEqual(await app.exited, {code: null, signal: "SIGABRT"});
    assert.deepEqual(processesOfRun(runId), []);
    assert.deepEqual(await app.exit({timeout: 60000}), {code: null, signal: "SIGABRT"});
    assert.deepEqual(lines(app.stderr), [
      "Failed to setup app: error encountered during setup hook: the menu could not be built",
    ]);
    assert.equal(app.stdout, "");
    await waitFor(async () => (await allWindows(display.display, app.child.pid)).length === 0, {
      what: "the windows of the failed start to go",
    });
    await nothingLeftOf(runId);
  });

  test("no engine process starts before the setup hook has succeeded", {timeout: 60000}, async () => {
    const runId = randomUUID();
    const app = await launch(display.display, {
      program: toolPath("failing_setup"),
      args: ["--hold"],
      inspect: false,
      input: true,
      env: {[MARK]: runId},
    });
    try {
      await waitFor(
          () => app.stdout === "setting up\n" || app.child.exitCode !== null, {what: "the setup hook to run"});
      // The window exists; no web, network or D-Bus proxy process, and no
      // bubblewrap but the sandbox's check (around /bin/true), which may still run.
      assert.ok((await allWindows(display.display, app.child.pid)).length > 0, "the window exists while the hook runs");
      const engine = processesOfRun(runId).filter(({program, args}) => args.at(-1) !== "/bin/true");
      assert.deepEqual(engine.map(({program}) => program.split("/").pop()), ["failing_setup"]);
      app.child.stdin.end("fail\n");
      assert.deepEqual(await app.exited, {code: null, signal: "SIGABRT"});
      assert.deepEqual(processesOfRun(runId), []);
      assert.deepEqual(await app.exit({timeout: 60000}), {code: null, signal: "SIGABRT"});
      assert.deepEqual(lines(app.stderr), [
        "Failed to setup app: error encountered during setup hook: the menu could not be built",
      ]);
      await waitFor(async () => (await allWindows(display.display, app.child.pid)).length === 0, {
        what: "the windows of the failed start to go",
      });
      await nothingLeftOf(runId);
    } finally {
      app.kill();
    }
  });

  test("Quit with no event loop running ends the process at once with status 0", {timeout: 60000}, async () => {
    const app = await launch(display.display, {program: toolPath("quit_before_loop"), inspect: false});
    assert.deepEqual(await app.exit({timeout: 60000}), {code: 0, signal: null});
    assert.deepEqual(lines(app.stdout), ["built; quitting without a loop"]);
  });
});

describe("starting and quitting again and again", () => {
  let display;
  before(async () => (display = await startDisplay()));
  after(async () => display?.stop());

  test(
      "20 runs, each ended by Ctrl+Q as soon as its window shows, all end with status 0", {timeout: 300000},
      async () => {
        const runId = randomUUID();
        const results = [];
        for (let i = 0; i < 20; i++) {
          const app = await launch(display.display, {env: {[MARK]: runId}, inspect: false});
          try {
            await app.window();
            await app.key("ctrl+q");
            results.push(await app.exit());
          } finally {
            app.kill();
          }
        }
        assert.deepEqual(results, Array(20).fill({code: 0, signal: null}));
        await nothingLeftOf(runId);
      });
});
