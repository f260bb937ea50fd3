import assert from "node:assert/strict";
import {describe, it} from "node:test";
import {runInNewContext} from "node:vm";

import {appSource, FakeDocument, fire, initSource, loadApp, manualScheduler, runScript} from "./support.mjs";

const links = ["https://zevrin.lk/", "https://github.com/zevrin/zevrin"];

// A fake page with main#app and the two footer links, then init.js run in it.
// `bridge` stands for the page's __HOST__; leave it out for a page without one.
function openPage(globals = {}) {
  const scheduler = manualScheduler();
  const {PageApp} = loadApp({requestAnimationFrame: scheduler.requestAnimationFrame, setTimeout: scheduler.setTimeout});
  const document = new FakeDocument();
  document.quietly(() => {
    const main = document.body.appendChild(document.createElement("main"));
    main.id = "app";
    main.className = "container";
    for (const href of links) {
      const link = document.body.appendChild(document.createElement("a"));
      link.className = "external-link";
      link.href = href;
    }
  });
  runScript(
      initSource, "init.js", {PageApp, document, requestAnimationFrame: scheduler.requestAnimationFrame, ...globals});
  return {document, scheduler, links: document.querySelectorAll(".external-link")};
}

// Records the page's calls, `calls` those of open_external_link alone.
function recordingBridge(answer = () => Promise.resolve(null)) {
  const all = [];
  const bridge = {core: {invoke: (command, args) => (all.push([command, args]), answer())}};
  return {
    bridge,
    all,
    get calls() {
      return all.filter(([command]) => command === "open_external_link");
    },
    told: (command) => all.filter(([name]) => name === command).map(([, args]) => args.text),
  };
}

describe("init.js", () => {
  it("starts the counter in main#app", () => {
    const {document} = openPage();
    const main = document.getElementById("app");
    assert.equal(main.childNodes.length, 7);
    assert.equal(document.getElementById("input_5000").value, "0");
  });

  it("selects a field's text when the counter asks, once the port opens", () => {
    const {document, scheduler} = openPage();
    document.getElementById("input_5000").focus();
    assert.deepEqual(document.selected, []);
    scheduler.runTimers();
    assert.deepEqual(document.selected, ["input_5000"]);
    document.getElementById("input_50").focus();
    scheduler.runTimers();
    assert.deepEqual(document.selected, ["input_5000", "input_50"]);
  });

  it("selects no field the focus has left since it asked, leaving the focus where it went", () => {
    const {document, scheduler} = openPage();
    scheduler.runTimers();
    for (const amount of [5000, 1000, 500]) document.getElementById("input_" + amount).focus();
    scheduler.runTimers();
    scheduler.runTimers();
    assert.deepEqual(document.selected, ["input_500"]);
    assert.equal(document.activeElement.id, "input_500");
  });

  it("selects a field's text on a primary click while it shows 0, on a later turn", () => {
    const {document, scheduler} = openPage();
    scheduler.runTimers();
    document.getElementById("input_5000").focus();
    scheduler.runTimers();
    document.selected.length = 0;
    fire(document.getElementById("input_5000"), "click", {button: 0});
    assert.deepEqual(document.selected, [], "a selection inside the click would be undone");
    scheduler.runTimers();
    assert.deepEqual(document.selected, ["input_5000"]);
  });

  describe("the keyboard stays among the count fields", () => {
    const amounts = [5000, 1000, 500, 100, 50, 20];
    // [from, Shift held, where the focus goes, or null where Tab is the engine's]
    const cases = [
      [20, false, 5000],
      [5000, true, 20],
      [5000, false, null],
      [500, true, null],
      [20, true, null],
    ];
    for (const [from, shiftKey, to] of cases) {
      it(`${shiftKey ? "Shift+Tab" : "Tab"} in the ${from} field: ${
             to ? `the ${to} field` : "the engine's next field"}`,
         () => {
           const {document} = openPage();
           const field = document.getElementById("input_" + from);
           field.focus();
           // GTK's Shift+Tab is ISO_Left_Tab, which the engine reports as key "Unidentified".
           const key = shiftKey ? "Unidentified" : "Tab";
           const event =
               fire(field, "keydown", {key, code: "Tab", shiftKey, altKey: false, ctrlKey: false, metaKey: false});
           assert.equal(event.defaultPrevented, to !== null);
           assert.equal(document.activeElement.id, "input_" + (to ?? from));
         });
    }

    // [from, Shift held, where Enter (the keypad's too) takes the focus]
    const enters = [[5000, false, 1000], [500, false, 100], [20, false, 5000], [1000, true, 5000], [5000, true, 20]];
    for (const [from, shiftKey, to] of enters) {
      for (const code of ["Enter", "NumpadEnter"]) {
        it(`${shiftKey ? "Shift+" : ""}${code} in the ${from} field: the ${to} field, its text selected`, () => {
          const {document, scheduler} = openPage();
          scheduler.runTimers();
          const field = document.getElementById("input_" + from);
          document.quietly(() => field._edit("7"));
          fire(field, "input");
          field.focus();
          const event =
              fire(field, "keydown", {key: "Enter", code, shiftKey, altKey: false, ctrlKey: false, metaKey: false});
          assert.equal(event.defaultPrevented, true);
          assert.equal(document.activeElement.id, "input_" + to);
          scheduler.runTimers();
          assert.equal(document.selected.at(-1), "input_" + to);
          assert.equal(field.value, "7", "the field left keeps its count");
        });
      }
    }

    it("leaves Enter alone while an input method composes, and outside the fields", () => {
      const {document} = openPage();
      const field = document.getElementById("input_500");
      field.focus();
      const keys = {key: "Enter", code: "Enter", shiftKey: false, altKey: false, ctrlKey: false, metaKey: false};
      assert.equal(fire(field, "keydown", {...keys, isComposing: true}).defaultPrevented, false);
      assert.equal(document.activeElement, field);
      assert.equal(fire(document.body, "keydown", keys).defaultPrevented, false);
    });

    it("leaves Ctrl+Tab and other keys alone", () => {
      const {document} = openPage();
      const field = document.getElementById("input_20");
      field.focus();
      for (const fields of [{key: "Tab", ctrlKey: true}, {key: "a", code: "KeyA"}]) {
        assert.equal(
            fire(field, "keydown", {shiftKey: false, altKey: false, metaKey: false, ctrlKey: false, ...fields})
                .defaultPrevented,
            false);
      }
      assert.deepEqual(
          amounts.map((amount) => document.getElementById("input_" + amount) === document.activeElement),
          [false, false, false, false, false, true]);
    });
  });

  describe("the page is not selected like a document", () => {
    const ctrlA = {key: "a", code: "KeyA", shiftKey: false, altKey: false, ctrlKey: true, metaKey: false};
    // [what, keys, pressed in a field, cancelled]
    const cases = [
      ["Ctrl+A outside the fields", ctrlA, false, true],
      ["Ctrl+A with Caps Lock", {...ctrlA, key: "A"}, false, true],
      ["Ctrl+A on a layout without Latin letters", {...ctrlA, key: "ф"}, false, true],
      ["Ctrl+A in a field", ctrlA, true, false],
      ["Ctrl+Shift+A", {...ctrlA, key: "A", shiftKey: true}, false, false],
      ["A alone", {...ctrlA, ctrlKey: false}, false, false],
    ];
    for (const [what, keys, inField, cancelled] of cases) {
      it(`${what}: ${cancelled ? "selects nothing" : "left to the engine"}`, () => {
        const {document} = openPage();
        const target = inField ? document.getElementById("input_50") : document.body;
        assert.equal(fire(target, "keydown", keys).defaultPrevented, cancelled);
      });
    }

    it("lets a selection start only in a field or the total", () => {
      const {document} = openPage();
      const app = document.getElementById("app");
      const total = app.childNodes[6].childNodes[0];
      const label = app.childNodes[0].childNodes[0];
      const starts = [
        [document.getElementById("input_500"), false],
        [total.firstChild, false],
        [label.firstChild, true],
        [app.childNodes[1].childNodes[2], true],
        [document.body, true],
      ];
      for (const [node, prevented] of starts)
        assert.equal(fire(node, "selectstart").defaultPrevented, prevented, node.nodeName);
    });
  });

  describe("the focus after a change made away from the fields", () => {
    it("moves the focus to the field the counter names after an undo, its text selected", () => {
      const {document, scheduler} = openPage();
      scheduler.runTimers();
      const field = document.getElementById("input_100");
      field.focus();
      document.quietly(() => field._edit("4"));
      fire(field, "input");
      document.getElementById("input_20").focus();
      scheduler.runTimers();
      fire(
          document.body, "keydown",
          {key: "z", code: "KeyZ", shiftKey: false, altKey: false, ctrlKey: true, metaKey: false});
      scheduler.runTimers();
      assert.equal(document.activeElement, field);
      assert.equal(field.value, "0");
      assert.equal(document.selected.at(-1), "input_100");
    });

    it("goes back from a clear button to its row's field, or the first after Clear all, once the count is drawn",
       () => {
         const {document, scheduler} = openPage();
         scheduler.runTimers();
         const field = document.getElementById("input_100");
         document.quietly(() => field._edit("4"));
         fire(field, "input");
         const rowClear = field.parentNode.childNodes[3];
         rowClear.focus();
         fire(rowClear, "click");
         scheduler.runTimers();
         assert.equal(document.activeElement, rowClear, "not before the cleared count is drawn");
         scheduler.runFrame();
         assert.equal(field.value, "0");
         scheduler.runTimers();
         assert.equal(document.activeElement.id, "input_100");
         assert.equal(document.selected.at(-1), "input_100");

         document.quietly(() => field._edit("4"));
         fire(field, "input");
         const totalClear = document.getElementById("app").childNodes[6].childNodes[1];
         totalClear.focus();
         fire(totalClear, "click");
         scheduler.runFrame();
         scheduler.runTimers();
         assert.equal(document.activeElement.id, "input_5000");
         assert.equal(document.selected.at(-1), "input_5000");
       });
  });

  describe("footer links", () => {
    for (const [index, href] of links.entries()) {
      it(`link ${index + 1}: cancels the navigation and sends open_external_link once with its URL`, () => {
        const recorder = recordingBridge();
        const page = openPage({__HOST__: recorder.bridge});
        const event = fire(page.links[index], "click");
        assert.equal(event.defaultPrevented, true);
        assert.deepEqual(recorder.calls, [["open_external_link", {url: href}]]);
      });
    }

    // [clicks on one link as [detail, milliseconds since the first], how many open it]
    const bursts = [
      ["a double click", [[1, 0], [2, 150]], 1],
      ["a triple click", [[1, 0], [2, 150], [3, 300]], 1],
      ["two clicks apart but within a second", [[1, 0], [1, 600]], 1],
      ["two clicks a second apart", [[1, 0], [1, 1000]], 2],
      ["a double click, then a click two seconds later", [[1, 0], [2, 150], [1, 2150]], 2],
    ];
    for (const [what, clicks, opened] of bursts) {
      it(`${what} opens the link ${opened === 1 ? "once" : `${opened} times`}, every click cancelled`, () => {
        const recorder = recordingBridge();
        const page = openPage({__HOST__: recorder.bridge});
        for (const [detail, time] of clicks) {
          const event = fire(page.links[0], "click", {detail, timeStamp: 5000 + time});
          assert.equal(event.defaultPrevented, true);
        }
        assert.deepEqual(recorder.calls, Array(opened).fill(["open_external_link", {url: links[0]}]));
      });
    }

    it("opens the other link at once after a click on one", () => {
      const recorder = recordingBridge();
      const page = openPage({__HOST__: recorder.bridge});
      fire(page.links[0], "click", {detail: 1, timeStamp: 100});
      fire(page.links[1], "click", {detail: 1, timeStamp: 200});
      assert.deepEqual(recorder.calls.map(([, args]) => args.url), links);
    });

    const failures = [
      ["the page has no bridge", {}],
      ["the bridge has no core", {__HOST__: {}}],
      [
        "invoke throws", {
          __HOST__: {
            core: {
              invoke: () => {
                throw new Error("bridge gone");
              }
            }
          }
        }
      ],
      ["invoke returns no promise", {__HOST__: {core: {invoke: () => undefined}}}],
    ];
    for (const [what, globals] of failures) {
      it(`still cancels the click, without throwing, when ${what}`, () => {
        const page = openPage(globals);
        const event = fire(page.links[0], "click");
        assert.equal(event.defaultPrevented, true);
      });
    }

    it("leaves no unhandled rejection when the call is refused", async () => {
      const unhandled = [];
      const record = (reason) => unhandled.push(reason);
      process.on("unhandledRejection", record);
      try {
        const recorder = recordingBridge(() => Promise.reject("Command open_external_link not allowed"));
        const page = openPage({__HOST__: recorder.bridge});
        fire(page.links[1], "click");
        assert.equal(recorder.calls.length, 1);
        for (let turn = 0; turn < 3; turn++) await new Promise((resolve) => setImmediate(resolve));
      } finally {
        process.off("unhandledRejection", record);
      }
      assert.deepEqual(unhandled, []);
    });
  });

  describe("what it tells the host for screen readers", () => {
    const prompt = "Enter number of notes you have for each denomination.";
    const typeInto = (document, amount, text) => {
      const field = document.getElementById("input_" + amount);
      document.quietly(() => field._edit(text));
      fire(field, "input");
    };

    // The total is told once the event that changed it has been handled.
    const handled = () => new Promise((resolve) => setImmediate(resolve));

    it("the total, or the prompt, at start and once each time it changes", async () => {
      const recorder = recordingBridge();
      const {document, scheduler} = openPage({__HOST__: recorder.bridge});
      assert.deepEqual(recorder.told("announce_total"), [], "not before the ports open");
      scheduler.runTimers();
      assert.deepEqual(recorder.told("announce_total"), [prompt]);
      typeInto(document, 5000, "3");
      await handled();
      typeInto(document, 1000, "0");  // the total stays
      await handled();
      typeInto(document, 5000, "");
      await handled();
      assert.deepEqual(recorder.told("announce_total"), [prompt, "රු15,000", prompt]);
    });

    it("the total once drawn, as it is then: a change and its undoing within one frame tell nothing", async () => {
      const recorder = recordingBridge();
      const {document, scheduler} = openPage({__HOST__: recorder.bridge});
      scheduler.runTimers();
      typeInto(document, 100, "4");
      await handled();
      fire(document.getElementById("input_100").parentNode.childNodes[3], "click");
      await handled();
      assert.deepEqual(recorder.told("announce_total"), [prompt, "රු400"], "not before the frame");
      scheduler.runFrame();
      await handled();
      assert.deepEqual(recorder.told("announce_total"), [prompt, "රු400", prompt]);
      typeInto(document, 50, "2");
      await handled();
      const clear = document.getElementById("input_50").parentNode.childNodes[3];
      fire(clear, "click");
      typeInto(document, 50, "2");  // drawn at once, the click's frame still to come
      await handled();
      scheduler.runFrame();
      await handled();
      assert.deepEqual(recorder.told("announce_total"), [prompt, "රු400", prompt, "රු100"]);
    });

    it("the total after an undo and a redo, as after any change", async () => {
      const recorder = recordingBridge();
      const {document, scheduler} = openPage({__HOST__: recorder.bridge});
      scheduler.runTimers();
      const field = document.getElementById("input_500");
      field.focus();
      typeInto(document, 500, "4");
      await handled();
      document.getElementById("input_20").focus();
      const keys = {code: "KeyZ", shiftKey: false, altKey: false, ctrlKey: true, metaKey: false};
      fire(document.body, "keydown", {...keys, key: "z"});
      await handled();
      fire(document.body, "keydown", {...keys, key: "Z", shiftKey: true});
      await handled();
      scheduler.runTimers();
      assert.deepEqual(recorder.told("announce_total"), [prompt, "රු2,000", prompt, "රු2,000"]);
    });

    it("each field reached: its note, its count and its line value when it has one", () => {
      const recorder = recordingBridge();
      const {document, scheduler} = openPage({__HOST__: recorder.bridge});
      scheduler.runTimers();
      document.getElementById("input_5000").focus();
      typeInto(document, 1000, "12");
      document.getElementById("input_1000").focus();
      typeInto(document, 20, "-3");
      document.getElementById("input_20").focus();
      assert.deepEqual(recorder.told("announce_field"), ["රු5,000: 0", "රු1,000: 12, රු12,000", "රු20: -3"]);
    });

    it("the field that already has the focus when it starts", () => {
      const recorder = recordingBridge();
      const timers = [];
      const {PageApp} =
          loadApp({requestAnimationFrame: () => {}, setTimeout: (callback) => void timers.push(callback)});
      const document = new FakeDocument();
      document.quietly(() => (document.body.appendChild(document.createElement("main")).id = "app"));
      // The engine's autofocus, before init.js listens for focus.
      const autofocused = {
        Main: {
          ...PageApp.Main,
          init(options) {
            const handle = PageApp.Main.init(options);
            document.getElementById("input_5000").focus();
            return handle;
          },
        },
      };
      runScript(initSource, "init.js", {PageApp: autofocused, document, __HOST__: recorder.bridge});
      timers.splice(0).forEach((callback) => callback());
      assert.deepEqual(recorder.told("announce_field"), ["රු5,000: 0"]);
    });
  });

  it("defines no globals", () => {
    const document = new FakeDocument();
    document.quietly(() => (document.body.appendChild(document.createElement("main")).id = "app"));
    const port = {subscribe() {}};
    const stub = {ports: {selectInput: port, focusInput: port, announceField: port, announceTotal: port}};
    const context = {PageApp: {Main: {notes: [], init: () => stub}}, document};
    document.quietly(() => document.getElementById("app").appendChild(document.createElement("h1")));
    runInNewContext(initSource, context);
    assert.deepEqual(Object.keys(context).sort(), ["PageApp", "document"]);
  });
});

describe("app.js as a page script", () => {
  it("defines the global PageApp and nothing else, touching no DOM while loading", () => {
    const context = {};  // a realm with no document, window or module
    runInNewContext(appSource, context);
    assert.deepEqual(Object.keys(context), ["PageApp"]);
    assert.deepEqual(Object.keys(context.PageApp), ["Main"]);
    assert.equal(typeof context.PageApp.Main.init, "function");
  });
});
