// The counter as a screen reader reads it: the running program's accessibility
// tree over AT-SPI, from a D-Bus session bus of this test's own, after real
// typing. Each test resets the counter first, so any one of them runs alone
// or in any order.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {after, before, beforeEach, describe, it} from "node:test";

import {accessibleTree, findAll} from "./accessibility.mjs";
import {launch, quitWithCtrlQ} from "./app.mjs";
import {driverFor, INSTALL_RECORDER, NOTES, PROMPT} from "./counter_driver.mjs";
import {startDisplay, startSessionBus} from "./desktop_servers.mjs";
import {SETTLE_MS} from "./limits.mjs";
import {waitFor} from "./wait.mjs";

const LABELS = ["රු5,000", "රු1,000", "රු500", "රු100", "රු50", "රු20"];
const ROW_CLEARS = LABELS.map((label) => `Clear ${label}`);

describe("the counter through AT-SPI", () => {
  let display, bus, app;
  const run = {};
  const counter = driverFor(run);

  // The page's part of the tree: the web view's document; null until the
  // program has registered on the accessibility bus, which a loaded machine
  // puts off past the page's load.
  async function pageTree() {
    const apps = await accessibleTree(bus.address, app.child.pid, {page: true});
    if (apps.length === 0) return null;
    assert.equal(apps.length, 1, "the process is one accessible application");
    const [documentNode] = findAll(apps[0], (node) => node.role === "document web");
    return documentNode;
  }

  // Waits until `read(tree)` gives `expected`; on time-out fails with the difference.
  async function treeShows(read, expected, what) {
    let last;
    try {
      await waitFor(
          async () => {
            const tree = await pageTree();
            last = tree && read(tree);
            return JSON.stringify(last) === JSON.stringify(expected);
          },
          {timeout: SETTLE_MS, interval: 200, what},
      );
    } catch {
      assert.deepEqual(last, expected, what);
    }
  }

  const buttons = (tree) => findAll(tree, (node) => node.role === "push button").map((node) => node.name);
  const entries = (tree) =>
      findAll(tree, (node) => node.role === "entry").map((node) => [node.attributes.id, node.name, node.text]);
  const statusBars = (tree) => findAll(tree, (node) => node.role === "status bar");

  // The live region as announced: its politeness, and the text of what it holds.
  const liveRegion = (tree) =>
      statusBars(tree).map((bar) => ({
                             live: bar.attributes.live,
                             atomic: bar.attributes.atomic,
                             children: bar.children.map((child) => ({
                                                          role: child.role,
                                                          text: child.text ?? child.name,
                                                          containerLive: child.attributes["container-live"],
                                                        })),
                           }));

  before(async () => {
    display = await startDisplay();
    bus = await startSessionBus();
    app = run.app = await launch(display.display, {
      env: {NO_AT_BRIDGE: "0", DBUS_SESSION_BUS_ADDRESS: bus.address},
    });
    await app.evaluate(INSTALL_RECORDER);
    // The web view's tree is published a little after the page loads, and
    // the program's registration on the accessibility bus can take as long as
    // the start itself on a loaded machine.
    await waitFor(async () => (await pageTree())?.children.length > 0, {
      timeout: 60000,
      interval: 200,
      what: "the page's accessible tree",
    });
  });

  after(async () => {
    try {
      if (app) await quitWithCtrlQ(app);
    } finally {
      bus?.stop();
      await display?.stop();
    }
  });

  beforeEach(() => counter.reset());

  it("names each count field by its label and each clear button by what it clears", async () => {
    await treeShows(
        entries,
        NOTES.map((note, index) => [`input_${note}`, LABELS[index], "0"]),
        "six entries named by their labels, each holding 0",
    );
    await treeShows(buttons, ROW_CLEARS, "the six row clear buttons, no total clear button");

    await app.type("3");
    await treeShows(buttons, [...ROW_CLEARS, "Clear all"], "the row clear buttons and Clear all");
    await treeShows(
        (tree) => entries(tree)[0],
        ["input_5000", "රු5,000", "3"],
        "the 5000 entry holding the typed 3",
    );
    // What is drawn stays the × sign.
    assert.deepEqual(
        await app.evaluate(`[...document.querySelectorAll("#app button")].map((button) => button.textContent)`),
        ["\u00d7", "\u00d7", "\u00d7", "\u00d7", "\u00d7", "\u00d7", "\u00d7"],
    );
  });

  it("holds the prompt, then each new total, in one polite live region", async () => {
    const region = (text, withButton) =>
        [{
          live: "polite",
          atomic: "true",
          children: [
            {role: "heading", text, containerLive: "polite"},
            ...(withButton ? [{role: "push button", text: "Clear all", containerLive: "polite"}] : []),
          ],
        },
    ];
    await treeShows(liveRegion, region(PROMPT, false), "the prompt in the live region");

    await app.type("3");
    await treeShows(liveRegion, region("රු15,000", true), "the total after typing 3 into the 5000 field");
    await app.key("Tab");
    await counter.selected(1000, "0");
    await app.type("2");
    await treeShows(liveRegion, region("රු17,000", true), "the total after typing 2 into the 1000 field");
    await app.key("BackSpace");
    await treeShows(liveRegion, region("රු15,000", true), "the total after emptying the 1000 field");

    await app.click(`#app > .result > button`);
    await treeShows(liveRegion, region(PROMPT, false), "the prompt again after Clear all");
  });
});
