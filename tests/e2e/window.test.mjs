// The main window as the desktop sees it: its X properties (title, size hints,
// icon), the one menu bar that GTK draws above the web view, the page it shows,
// and a real click on the menu. GTK's accessibility tree (AT-SPI on a private
// session bus) tells which widgets the window holds.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import {join} from "node:path";
import {after, before, describe, test} from "node:test";
import {inflateSync} from "node:zlib";

import {accessibleTree, findAll} from "./accessibility.mjs";
import {launch} from "./app.mjs";
import {startDisplay, startSessionBus} from "./desktop_servers.mjs";
import {sourceDir} from "./paths.mjs";
import {screenshot} from "./screenshot.mjs";
import {waitFor} from "./wait.mjs";
import {geometryOf, visibleWindowsOf, x11} from "./x11.mjs";

const TITLE = "සෙව්රින්";
const START_URL = "app://localhost/index.html";

/// Groups of consecutive indices in [from, to) whose `inked(i)` holds, split
/// where at least `gap` indices in a row are not inked.
function runs(from, to, inked, gap = 1) {
  const groups = [];
  let quiet = gap;
  for (let i = from; i < to; i++) {
    if (!inked(i)) {
      quiet++;
      continue;
    }
    if (quiet >= gap)
      groups.push({start: i, end: i});
    else
      groups.at(-1).end = i;
    quiet = 0;
  }
  return groups;
}

/// Where text is drawn in a picture of a flat background: the rows holding
/// text, and for each of them the horizontal groups of marks.
function inkLayout(shot, {inset = 3, wordGap = 12} = {}) {
  const background = shot.at(inset, inset);
  const differs = (x, y) => shot.at(x, y).reduce((sum, c, i) => sum + Math.abs(c - background[i]), 0) > 90;
  const xs = [inset, shot.width - inset];
  const rowInked = (y) => {
    for (let x = xs[0]; x < xs[1]; x++)
      if (differs(x, y)) return true;
    return false;
  };
  return runs(inset, shot.height - inset, rowInked, 3).map((row) => {
    const columnInked = (x) => {
      for (let y = row.start; y <= row.end; y++)
        if (differs(x, y)) return true;
      return false;
    };
    return {...row, words: runs(xs[0], xs[1], columnInked, wordGap)};
  });
}

/// The RGBA pixels of an 8-bit RGBA, non-interlaced PNG.
function decodePng(bytes) {
  let offset = 8;
  const idat = [];
  let width, height;
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString("latin1", offset + 4, offset + 8);
    const data = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.deepEqual([...data.subarray(8, 13)], [8, 6, 0, 0, 0], "icon.png is 8-bit RGBA, not interlaced");
    }
    if (type === "IDAT") idat.push(data);
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * 4;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= 4 ? out[y * stride + i - 4] : 0;
      const b = y > 0 ? out[(y - 1) * stride + i] : 0;
      const c = i >= 4 && y > 0 ? out[(y - 1) * stride + i - 4] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a :
          Math.abs(p - b) <= Math.abs(p - c)                                                 ? b :
                                                                                               c;
      const predictor = [0, a, b, (a + b) >> 1, paeth][filter];
      out[y * stride + i] = (line[i] + predictor) & 0xff;
    }
  }
  return {width, height, rgba: out};
}

/// The images of _NET_WM_ICON: [{ width, height, argb: [...] }].
async function windowIcons(display, id) {
  const out = await x11(display, "xprop", "-id", id, "-notype", "32c", "_NET_WM_ICON");
  assert.match(out, /^_NET_WM_ICON = \d/, "the window has an icon");
  const numbers = out.slice(out.indexOf("=") + 1).split(",").map(Number);
  const icons = [];
  for (let i = 0; i + 2 <= numbers.length;) {
    const [width, height] = numbers.slice(i, i + 2);
    icons.push({width, height, argb: numbers.slice(i + 2, i + 2 + width * height)});
    i += 2 + width * height;
  }
  return icons;
}

const withoutBoxes = (node) => ({
  role: node.role,
  name: node.name,
  enabled: node.states.includes("enabled") && node.states.includes("sensitive"),
  keys: node.keys ?? [],
  children: node.children.map(withoutBoxes),
});

describe("the main window", () => {
  let display, bus, app, id;
  const tree = async () => {
    const apps = await accessibleTree(bus.address, app.child.pid);
    assert.equal(apps.length, 1, "the process is one accessible application");
    return apps[0];
  };

  before(async () => {
    display = await startDisplay();
    bus = await startSessionBus();
    app = await launch(display.display, {
      env: {NO_AT_BRIDGE: "0", DBUS_SESSION_BUS_ADDRESS: bus.address},
    });
    id = await app.window();
    // The accessibility bridge registers the window a little after it maps,
    // which a loaded machine can put off for as long as the start itself.
    await waitFor(async () => {
      const apps = await accessibleTree(bus.address, app.child.pid);
      return apps.length === 1 && findAll(apps[0], (n) => n.role === "menu bar").length > 0;
    }, {what: "the accessible menu bar", interval: 200, timeout: 60000});
  });

  after(async () => {
    app?.kill();
    bus?.stop();
    await display?.stop();
  });

  test("is titled with the product's name in Sinhala script", async () => {
    assert.equal((await x11(display.display, "xdotool", "getwindowname", id)).replace(/\n$/, ""), TITLE);
    assert.equal(
        (await x11(display.display, "xprop", "-id", id, "-notype", "_NET_WM_NAME")).trim(),
        `_NET_WM_NAME = "${TITLE}"`,
    );
    const frames = (await tree()).children.filter((n) => n.role === "frame");
    assert.deepEqual(frames.map((f) => f.name), [TITLE]);
  });

  test("is 600 × 600 and fixed at that size", async () => {
    const geometry = await geometryOf(display.display, id);
    assert.deepEqual([geometry.width, geometry.height], [600, 600]);
    const hints = await x11(display.display, "xprop", "-id", id, "WM_NORMAL_HINTS");
    assert.match(hints, /program specified minimum size: 600 by 600/);
    assert.match(hints, /program specified maximum size: 600 by 600/);
    const [frame] = (await tree()).children;
    assert.ok(!frame.states.includes("resizable"), `frame states: ${frame.states}`);
  });

  test("is the process's only visible top-level window", async () => {
    assert.deepEqual(await visibleWindowsOf(app.display, app.child.pid), [id]);
    assert.deepEqual(
        (await tree()).children.filter((n) => n.states.includes("visible")).map((n) => n.role),
        ["frame"],
    );
  });

  test("shows the start page app://localhost/index.html", async () => {
    assert.equal(await app.evaluate("location.href"), START_URL);
    assert.equal(await app.evaluate("document.readyState"), "complete");
  });

  test("carries the application icon: the 64 × 64 pixels of icon.png", async () => {
    const icons = await windowIcons(display.display, id);
    const icon = icons.find((i) => i.width === 64 && i.height === 64);
    assert.ok(icon, `icon sizes: ${icons.map((i) => `${i.width}x${i.height}`)}`);
    const png = decodePng(readFileSync(join(sourceDir, "ui/img/icons/icon.png")));
    assert.deepEqual([png.width, png.height], [64, 64]);
    const expected = [];
    for (let p = 0; p < 64 * 64; p++) {
      const [r, g, b, a] = png.rgba.subarray(p * 4, p * 4 + 4);
      expected.push(((a << 24) | (r << 16) | (g << 8) | b) >>> 0);
    }
    assert.deepEqual(icon.argb, expected);
  });

  test("holds exactly one menu bar: one submenu Zevrin with one enabled item Quit on Ctrl+Q", async () => {
    const [frame] = (await tree()).children;
    const bars = findAll(frame, (n) => n.role === "menu bar");
    assert.equal(bars.length, 1);
    assert.deepEqual(withoutBoxes(bars[0]), {
      role: "menu bar",
      name: "",
      enabled: true,
      keys: [],
      children: [
        {
          role: "menu",
          name: "Zevrin",
          enabled: true,
          keys: [""],
          children: [
            // mnemonic;sequence;accelerator: the accelerator is Control+Q.
            {role: "menu item", name: "Quit", enabled: true, keys: [";;<Primary>q"], children: []},
          ],
        },
      ],
    });
  });

  test("puts the menu bar at the top and the page in the rest of the window", async () => {
    const geometry = await geometryOf(display.display, id);
    const [bar] = findAll((await tree()).children[0], (n) => n.role === "menu bar");
    const page = await app.evaluate("({ width: innerWidth, height: innerHeight })");
    const barHeight = geometry.height - page.height;
    assert.ok(barHeight > 0, `the page is ${page.height} px high`);
    assert.equal(page.width, 600);
    assert.deepEqual(
        [bar.box.x - geometry.x, bar.box.y - geometry.y, bar.box.width, bar.box.height],
        [0, 0, 600, barHeight],
    );
    // Nothing but the label "Zevrin" is drawn on the bar, at its left end.
    const shot = await screenshot(display.display, id);
    const barOnly = {width: shot.width, height: barHeight, at: shot.at};
    const rows = inkLayout(barOnly, {inset: 2, wordGap: 20});
    assert.equal(rows.length, 1, "one line of text on the menu bar");
    assert.equal(rows[0].words.length, 1, "one label on the menu bar");
    assert.ok(rows[0].words[0].end < 100, `the label ends at x = ${rows[0].words[0].end}`);
  });

  test("a click on Zevrin opens its menu: one row, Quit with its accelerator beside it", async () => {
    const [frame] = (await tree()).children;
    const [zevrin] = findAll(frame, (n) => n.role === "menu" && n.name === "Zevrin");
    const geometry = await geometryOf(display.display, id);
    await app.clickAt({
      x: Math.round(zevrin.box.x + zevrin.box.width / 2),
      y: Math.round(zevrin.box.y + zevrin.box.height / 2),
    });
    const popups = await waitFor(async () => {
      const windows = await visibleWindowsOf(app.display, app.child.pid);
      return windows.length === 2 && windows.filter((w) => w !== id);
    }, {what: "the menu's window"});
    const popup = await geometryOf(display.display, popups[0]);
    assert.equal(popup.y, zevrin.box.y + zevrin.box.height, "the menu opens under its label");
    assert.ok(popup.x >= geometry.x && popup.x + popup.width <= geometry.x + 600, "the menu lies within the window");

    const [quit] = await waitFor(async () => {
      const items = findAll((await tree()).children[0], (n) => n.role === "menu item");
      return items.length > 0 && items.every((n) => n.states.includes("showing")) && items;
    }, {what: "the shown Quit item"});
    assert.equal(quit.name, "Quit");
    assert.ok(
        quit.box.y >= popup.y && quit.box.y + quit.box.height <= popup.y + popup.height,
        "Quit lies within the menu",
    );

    // One row of text: the item's label at the left, its accelerator at the right.
    const rows = await waitFor(async () => {
      const layout = inkLayout(await screenshot(display.display, popups[0]));
      return layout.length > 0 && layout;
    }, {what: "the menu to be drawn"});
    assert.equal(rows.length, 1, `rows of text in the menu: ${JSON.stringify(rows)}`);
    assert.equal(rows[0].words.length, 2, `groups of marks in the row: ${JSON.stringify(rows[0].words)}`);
    const [label, accelerator] = rows[0].words;
    assert.ok(label.start < popup.width / 3 && accelerator.end > (popup.width * 2) / 3);

    await app.xdotool("key", "Escape");
    await waitFor(
        async () => (await visibleWindowsOf(app.display, app.child.pid)).length === 1, {what: "the menu to close"});
    assert.equal(app.child.exitCode, null, "closing the menu does not end the program");
  });
});

describe("extra command-line arguments", () => {
  let display, app;

  before(async () => {
    display = await startDisplay();
    app = await launch(display.display, {args: ["--foo", "bar", "app://elsewhere"]});
  });

  after(async () => {
    app?.kill();
    await display?.stop();
  });

  test("change neither the page, the title nor the window", async () => {
    assert.equal(await app.evaluate("location.href"), START_URL);
    const id = await app.window();
    assert.deepEqual(await visibleWindowsOf(app.display, app.child.pid), [id]);
    assert.equal((await x11(display.display, "xdotool", "getwindowname", id)).replace(/\n$/, ""), TITLE);
    const geometry = await geometryOf(display.display, id);
    assert.deepEqual([geometry.width, geometry.height], [600, 600]);
    assert.ok(geometry.height - (await app.evaluate("innerHeight")) > 0, "the menu bar is there");
  });
});
