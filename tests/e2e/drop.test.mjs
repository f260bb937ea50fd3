// Drops onto the window from other programs, through real X drags: a small GTK
// window offering links, files, images or text (tools/drag_source), and a
// second Zevrin window's logo. Nothing dropped ever takes the view away from the
// counter; text dropped on a field lands there only as a whole count text.
//
// No window manager is needed: GTK's drags work between clients of a bare X
// server. Each test resets the counter first, so any one runs alone or in any
// order.

import assert from "node:assert/strict";
import {mkdtempSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {after, before, beforeEach, describe, it} from "node:test";

import {launch} from "./app.mjs";
import {driverFor, installRecorder} from "./counter_driver.mjs";
import {drag, startDragSource} from "./drag.mjs";
import {SETTLE_MS} from "./limits.mjs";
import {sourceDir} from "./paths.mjs";
import {sharedRun} from "./test_hooks.mjs";
import {waitFor} from "./wait.mjs";

const START_URL = "app://localhost/index.html";
// Right of the 600 px wide window, which an X server without a window manager puts at 0, 0.
const BESIDE = {
  x: 700,
  y: 100
};
const COUNTS = ["12", "15", "0", "0", "0", "0"];

describe("drops onto the window", () => {
  const run = sharedRun({prepare: installRecorder});
  const {shows, showsNow, focusField, setCounts, settle, offered, reset} = driverFor(run);
  let app, display, folder, file;

  before(() => {
    ({app, display} = run);
    folder = mkdtempSync(join(tmpdir(), "zevrin-drop-"));
    file = join(folder, "x.txt");
    writeFileSync(file, "1234\n");
  });
  after(() => rmSync(folder, {recursive: true, force: true}));

  beforeEach(reset);

  // Waits with the button down until the page has seen the drag over `selector`.
  const over = (selector) => () => waitFor(
      () => app.evaluate(`!!__dragOver && document.querySelector(${JSON.stringify(selector)}).contains(__dragOver)`),
      {timeout: SETTLE_MS, what: `the drag over ${selector}`});

  // Drags `offers` from a source window beside the program onto `selector`;
  // resolves once the drag is over for the source.
  async function dropOffers(offers, selector) {
    const source = await startDragSource(display, BESIDE, offers);
    try {
      await drag(app, source.center, await app.centerOf(selector), {beforeRelease: over(selector)});
      await source.reported("end");
    } finally {
      await source.stop();
    }
  }

  // The page is still the counter, counts as they were: typing into a field
  // through real keys, after the drop, lands in the same page.
  async function stillTheCounter(values) {
    try {
      await settle();
    } catch (error) {
      // The recorder is gone with the page it was installed in.
      assert.fail(`the page was replaced by ${await app.evaluate(`location.href`)}: ${error.message}`);
    }
    assert.equal(await app.evaluate(`location.href`), START_URL, "the page's address");
    await showsNow({values}, "the counts after the drop");
    await focusField(20);
    await app.type("5");
    await shows({values: [...values.slice(0, 5), "5"]}, "a digit typed after the drop");
  }

  const payloads = [
    [
      "a link to the page's own style sheet",
      ["text/uri-list=app://localhost/css/styles.css\r\n", "text=app://localhost/css/styles.css"]
    ],
    [
      "a link to another site",
      [
        "text/x-moz-url=https://example.org/\nExample", "text/uri-list=https://example.org/\r\n",
        "text=https://example.org/"
      ]
    ],
    ["a file", () => [`text/uri-list=file://${file}\r\n`]],
    [
      "an image, its bytes and its address",
      [
        "image/png=@" + join(sourceDir, "ui/img/icons/icon.png"),
        "text/uri-list=app://localhost/img/icons/32x32.webp\r\n"
      ]
    ],
  ];
  const places = [
    ["the result panel", "#app > .result"],
    ["the header bar", "header nav"],
    ["the footer", "footer"],
    ["a field holding 15", "#input_1000"],
  ];
  for (const [payload, offers] of payloads) {
    for (const [place, selector] of places) {
      it(`${payload} dropped on ${place} leaves the page and its counts as they were`, async () => {
        await setCounts(COUNTS);
        await dropOffers(typeof offers === "function" ? offers() : offers, selector);
        await stillTheCounter(COUNTS);
      });
    }
  }

  describe("text dropped on a field showing 0 is taken whole, in the 0's place, or refused whole", () => {
    const texts = [
      ["1234", "1234"],
      ["-7", "-7"],
      ["1,000", "0"],
      ["12abc", "0"],
      ["app://localhost/css/styles.css", "0"],
    ];
    for (const [text, shown] of texts) {
      it(`${JSON.stringify(text)} gives ${shown}`, async () => {
        await app.evaluate(`__offered.length = 0`);
        await dropOffers([`text=${text}`], "#input_1000");
        await offered("insertFromDrop");
        await settle();
        await showsNow({values: ["0", shown, "0", "0", "0", "0"]});
        assert.equal(await app.evaluate(`location.href`), START_URL, "the page's address");
      });
    }
  });

  it("the logo dragged from a second Zevrin window onto the panel leaves the page as it was", async () => {
    await setCounts(COUNTS);
    const other = await launch(display);
    try {
      await other.xdotool("windowmove", "--sync", await other.window(), "660", "0");
      await other.evaluate(`window.__dragged = false; addEventListener("dragend", () => (__dragged = true)); true`);
      const logo = await other.centerOf("header img");
      await drag(other, logo, await app.centerOf("#app > .result"), {beforeRelease: over("#app > .result")});
      await waitFor(
          () => other.evaluate(`__dragged`), {timeout: SETTLE_MS, what: "the drag to end in the other window"});
      await stillTheCounter(COUNTS);
    } finally {
      other.kill();
    }
  });
});
