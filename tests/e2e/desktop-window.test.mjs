// What the web view would do as a browser and the program's window does not:
// right-click menus offer editing and copying only, no download reaches the
// disk, and a page whose web process ends comes back (or, when that cannot
// help, the run ends with one diagnostic line). Real right-clicks through xdotool; the
// menus that show are read from GTK's accessibility tree.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {mkdtempSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {after, before, describe, test} from "node:test";

import {accessibleTree, findAll} from "./accessibility.mjs";
import {launch} from "./app.mjs";
import {startDisplay, startSessionBus} from "./desktop_servers.mjs";
import {filesUnder, MARK, nothingLeftOf, processesOfRun} from "./runs.mjs";
import {waitFor} from "./wait.mjs";

// Nothing that puts into a count field what no count holds: no Insert Emoji, no
// Insert Unicode Control Character.
const FIELD_MENU = ["Cut", "Copy", "Paste", "Delete", "Select All"];

let display;
before(async () => {
  display = await startDisplay();
});
after(async () => {
  await display?.stop();
});

describe("right-click menus", () => {
  let bus, app;

  /// The names of the popup menu's entries that show now (items and submenus).
  const showingMenu = async () => {
    const [tree] = await accessibleTree(bus.address, app.child.pid);
    const entries = findAll(
        tree ?? {},
        (node) => ["menu item", "menu"].includes(node.role) && node.name !== "" && node.states.includes("showing"));
    // The menu bar's own "Zevrin" menu always shows.
    return entries.map((node) => node.name).filter((name) => name !== "Zevrin");
  };

  async function rightClick(selector) {
    // xdotool waits forever for a move to where the pointer already is.
    await app.xdotool("mousemove", "0", "0");
    const {x, y} = await app.centerOf(selector);
    await app.xdotool("mousemove", String(x), String(y));
    await app.xdotool("click", "3");
  }

  /// Waits for a menu, returns its entries and closes it again.
  async function menuAfterRightClick(selector) {
    await rightClick(selector);
    const entries = await waitFor(async () => {
      const names = await showingMenu();
      return names.length > 0 && names;
    }, {what: `a menu on ${selector}`});
    await app.xdotool("key", "Escape");
    await waitFor(async () => (await showingMenu()).length === 0, {what: "the menu to close"});
    return entries;
  }

  before(async () => {
    bus = await startSessionBus();
    app = await launch(display.display, {env: {NO_AT_BRIDGE: "0", DBUS_SESSION_BUS_ADDRESS: bus.address}});
    await app.focus();
    // Its registration on the accessibility bus: as long a wait as for the
    // start, which a loaded machine needs.
    await waitFor(
        async () => (await accessibleTree(bus.address, app.child.pid)).length === 1,
        {what: "the accessible app", interval: 200, timeout: 60000});
  });
  after(() => {
    app?.kill();
    bus?.stop();
  });

  test("a count field keeps its editing items and nothing else", async () => {
    assert.deepEqual(await menuAfterRightClick("#input_5000"), FIELD_MENU);
  });

  test("a footer link offers only Copy Link Location", async () => {
    assert.deepEqual(await menuAfterRightClick(".external-link"), ["Copy Link Location"]);
  });

  // A menu left open would hold the pointer, so the field's right-click that
  // follows would not open its own: the field's menu showing proves that the
  // first click opened none.
  for (const [what, selector] of [
           ["the empty page", "header nav"], ["the total", ".result h1"], ["the icon", "header img"]]) {
    test(`no menu opens on ${what}`, async () => {
      await app.evaluate(`document.activeElement.blur(); getSelection().removeAllRanges()`);
      if (what === "the total") {
        await app.evaluate(
            `(() => { const field = document.getElementById("input_1000");` +
            ` field.value = "3"; field.dispatchEvent(new Event("input")); })()`);
        await waitFor(() => app.evaluate(`document.querySelector(".result h1").textContent === "රු3,000"`), {
          what: "a total",
        });
      }
      await rightClick(selector);
      assert.deepEqual(await menuAfterRightClick("#input_5000"), FIELD_MENU);
    });
  }
});

describe("downloads", () => {
  test("every download the page starts is cancelled: nothing lands under HOME", async () => {
    const home = mkdtempSync(join(tmpdir(), "zevrin-home-"));
    // A desktop session's runtime folder, outside the home: without one, GLib gives
    // the cache folder in its place, and the engine's sandbox keeps its runtime
    // files there (bubblewrap's report on each sandboxed process, .flatpak/*/bwrapinfo.json).
    const runtime = mkdtempSync(join(tmpdir(), "zevrin-runtime-"));
    const mark = `downloads-${process.pid}`;
    try {
      const app = await launch(display.display, {
        env: {
          HOME: home,
          XDG_CACHE_HOME: join(home, "cache"),
          XDG_CONFIG_HOME: join(home, "config"),
          XDG_RUNTIME_DIR: runtime,
          [MARK]: mark,
        },
      });
      // A link with a download attribute, to the page's own files, a blob and a data URL.
      await app.evaluate(`(() => {
        const download = (href) => {
          const link = Object.assign(document.createElement("a"), { href, download: "saved" });
          document.body.append(link);
          link.click();
          link.remove();
        };
        download("app://localhost/index.html");
        download("app://localhost/css/bootstrap.min.css");
        download(URL.createObjectURL(new Blob(["counted"], { type: "application/octet-stream" })));
        download("data:application/octet-stream,counted");
      })()`);
      // Requests that the engine takes after the downloads'.
      for (let i = 0; i < 5; i++)
        await app.evaluate(
            `fetch("app://localhost/js/app.js?after=${i}").then((r) => r.text()).then((t) => t.length)`,
            {awaitPromise: true});
      assert.equal(await app.evaluate(`location.href`), "app://localhost/index.html");
      await app.key("ctrl+q");
      assert.deepEqual(await app.exit(), {code: 0, signal: null});
      // Whatever any process of the run might have written is written by now.
      await nothingLeftOf(mark);
      assert.deepEqual(filesUnder(home), []);
    } finally {
      rmSync(home, {recursive: true, force: true});
      rmSync(runtime, {recursive: true, force: true});
    }
  });
});

describe("a web process that ends", () => {
  const webProcesses = (mark) => processesOfRun(mark).filter(({program}) => program.endsWith("WebKitWebProcess"));

  /// Kills the run's web process; resolves with the time of the kill.
  async function killWebProcess(mark) {
    const [web] = await waitFor(() => {
      const found = webProcesses(mark);
      return found.length === 1 && found;
    }, {what: "the one web process"});
    const killedAt = Date.now();
    process.kill(web.pid, "SIGKILL");
    await waitFor(() => !webProcesses(mark).some(({pid}) => pid === web.pid), {what: "the killed process to go"});
    return killedAt;
  }

  test("is replaced by a fresh page that counts again, and ends the run when it keeps ending", async () => {
    const mark = `crash-${process.pid}`;
    const app = await launch(display.display, {env: {[MARK]: mark}});
    try {
      await app.evaluate(
          `(() => { const field = document.getElementById("input_5000");` +
          ` field.value = "4"; field.dispatchEvent(new Event("input")); })()`);
      await killWebProcess(mark);
      await app.reconnect();
      // A new page, from the start: nothing was kept.
      assert.equal(await app.evaluate(`document.getElementById("input_5000").value`), "0");
      assert.equal(
          await app.evaluate(`document.querySelector(".result").className`), "result rounded-3 text-white empty");
      // Real keys reach it: the window answers again.
      await app.focus();
      await waitFor(
          () => app.evaluate(`document.activeElement?.id === "input_5000" && String(getSelection()) === "0"`),
          {what: "the field's focus, its 0 selected"});
      await app.type("3");
      await waitFor(() => app.evaluate(`document.querySelector(".result h1").textContent === "රු15,000"`), {
        what: "the total after typing",
      });

      // Three ends within a minute are each answered with a reload; the fourth ends the run.
      await killWebProcess(mark);
      await app.reconnect();
      await killWebProcess(mark);
      await app.reconnect();
      await killWebProcess(mark);
      const {code, signal} = await app.exit({timeout: 60000});
      assert.deepEqual({code, signal}, {code: null, signal: "SIGABRT"});
      assert.deepEqual(app.stderr.trim().split("\n"), [
        "error while running application: the page's web process ended 4 times within 60 seconds: it crashed",
      ]);
    } finally {
      app.kill();
    }
  });

  test("that cannot run the page at all is a failed start with one diagnostic line", async () => {
    // With GLib's warnings fatal, the web process aborts at its first, which it
    // writes as it starts, before the page loads: the run's session bus has no
    // accessibility bus for it (one of the tests' own set-up warnings). The
    // program itself writes no warning. (A missing EGL vendor library is no
    // such cause: newer engines draw the page without EGL.)
    const app = await launch(display.display, {inspect: false, env: {G_DEBUG: "fatal-warnings"}});
    const {code, signal} = await app.exit({timeout: 60000});
    assert.deepEqual({code, signal}, {code: null, signal: "SIGABRT"});
    const ours = app.stderr.split("\n").filter((line) => line.startsWith("error while running application"));
    assert.deepEqual(
        ours, ["error while running application: the page's web process ended before the page loaded: it crashed"]);
    assert.match(
        app.allStderr, /WARNING \*\*: [\d:.]+: Can't connect to a11y bus/, "the web process said why it ended");
  });
});
