// The program on a Wayland compositor (weston's headless backend) with no X
// display at all: the page loads, the one top-level surface carries the
// Sinhala title and, as its app id, the desktop file's id, so that the desktop
// can match the window to its entry and icon, and its size is fixed. The requests the program sends
// are read from its standard error (WAYLAND_DEBUG=client). The headless
// backend has no seat, so GDK prints "gdk_seat_get_keyboard" criticals there:
// they come from the compositor's set-up, not from the program.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {readdirSync} from "node:fs";
import {join} from "node:path";
import {after, before, describe, test} from "node:test";

import {launch} from "./app.mjs";
import {startCompositor, startSessionBus} from "./desktop_servers.mjs";
import {buildDir} from "./paths.mjs";
import {waitFor} from "./wait.mjs";

const TITLE = "සෙව්රින්";
const START_URL = "app://localhost/index.html";
// The desktop entry as the build writes it, named for the application id.
const DESKTOP_FILES = readdirSync(join(buildDir, "data")).filter((name) => name.endsWith(".desktop"));

/// Every client request of `interface`.`request` in a WAYLAND_DEBUG log, as
/// { object, args } with the argument text as printed. The object is
/// "interface@N" in libwayland's log before 1.23 and "interface#N" from 1.23.
function requests(log, iface, request) {
  const pattern = new RegExp(String.raw`-> ${iface}[@#](\d+)\.${request}\((.*)\)$`, "gm");
  return [...log.matchAll(pattern)].map(([, object, args]) => ({object: +object, args}));
}

describe("on a Wayland compositor", () => {
  let compositor, app;

  before(async () => {
    compositor = await startCompositor();
    app = await launch(null, {env: {...compositor.env, WAYLAND_DEBUG: "client"}});
    // The window is mapped by now, but its requests may still be on their way to the log.
    await waitFor(() => requests(app.stderr, "xdg_toplevel", "set_app_id").length > 0, {
      what: "the top-level's app id",
    });
  });

  after(async () => {
    app?.kill();
    await app?.exited;
    await compositor?.stop();
  });

  test("the program is a Wayland client and the page loads", async () => {
    assert.equal(await app.evaluate("location.href"), START_URL);
    assert.equal(await app.evaluate("document.readyState"), "complete");
    assert.equal(await app.evaluate(`document.querySelectorAll("input[type=number]").length`), 6);
    assert.ok(requests(app.stderr, "wl_display", "get_registry").length > 0, "it spoke to the compositor");
  });

  test("it has one top-level surface, titled with the product's name in Sinhala script", () => {
    const toplevels = requests(app.stderr, "xdg_surface", "get_toplevel");
    assert.equal(toplevels.length, 1, "one top-level surface");
    const titles = requests(app.stderr, "xdg_toplevel", "set_title");
    assert.ok(titles.length > 0, "the top-level has a title");
    assert.deepEqual(new Set(titles.map((t) => t.args)), new Set([JSON.stringify(TITLE)]));
  });

  test("its window is fixed in size, 600 wide, its decorations around the content, not cut from it", async () => {
    const last = (request) => requests(app.stderr, "xdg_toplevel", request).at(-1)?.args;
    assert.equal(last("set_min_size"), last("set_max_size"), "the minimum and maximum sizes are one");
    const [width, height] = last("set_min_size").split(", ").map(Number);
    const page = await app.evaluate("({ width: innerWidth, height: innerHeight })");
    assert.equal(width, 600);
    assert.equal(page.width, 600);
    // The menu bar and GTK's own title bar are above the page: 600 high with the menu bar alone.
    assert.ok(page.height < 600 && height > 600, `window ${width} x ${height}, page ${page.width} x ${page.height}`);
    const geometry = requests(app.stderr, "xdg_surface", "set_window_geometry").at(-1).args.split(", ").map(Number);
    assert.deepEqual(geometry.slice(2), [width, height], "the window's geometry is that size");
  });

  test("its app id is the desktop file's id", () => {
    assert.equal(DESKTOP_FILES.length, 1, `desktop files: ${DESKTOP_FILES}`);
    const desktopId = DESKTOP_FILES[0].slice(0, -".desktop".length);
    const ids = requests(app.stderr, "xdg_toplevel", "set_app_id");
    assert.deepEqual(new Set(ids.map((id) => id.args)), new Set([JSON.stringify(desktopId)]));
  });
});

// weston 10 offers neither xdg-activation nor GTK's shell protocol, so how the
// running window is raised there is not seen; that the start hands over is.
describe("a second start on the compositor, in the same session", () => {
  let compositor, bus, first;

  before(async () => {
    compositor = await startCompositor();
    bus = await startSessionBus({services: false});
    first = await launch(null, {env: {...compositor.env, DBUS_SESSION_BUS_ADDRESS: bus.address}});
  });

  after(async () => {
    first?.kill();
    await first?.exited;
    await bus?.stop();
    await compositor?.stop();
  });

  test("ends with status 0 without a surface of its own, and the first runs on", async () => {
    const second = await launch(null, {
      inspect: false,
      env: {...compositor.env, DBUS_SESSION_BUS_ADDRESS: bus.address, WAYLAND_DEBUG: "client"},
    });
    assert.deepEqual(await second.exit(), {code: 0, signal: null});
    assert.deepEqual(requests(second.stderr, "wl_compositor", "create_surface"), [], "no surface");
    assert.deepEqual(requests(second.stderr, "xdg_surface", "get_toplevel"), [], "no top-level");
    assert.equal(first.child.exitCode, null, "the first still runs");
    assert.equal(await first.evaluate("document.readyState"), "complete", "and answers");
  });
});
