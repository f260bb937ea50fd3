// The page bridge end to end: the real executable in a real X server, the real
// engine, real clicks. Launcher programs are small recording scripts put first
// on PATH, so what the host starts is seen exactly as it was started.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {existsSync, mkdtempSync, readdirSync, rmSync, symlinkSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {after, before, describe, test} from "node:test";

import {launch} from "./app.mjs";
import {startDisplay} from "./desktop_servers.mjs";
import {fakeLaunchers} from "./launchers.mjs";
import {MARK, nothingLeftOf} from "./runs.mjs";
import {waitFor} from "./wait.mjs";
import {visibleWindowsOf} from "./x11.mjs";

const PAGE = "app://localhost/index.html";
const FOOTER_LINKS = ["https://zevrin.lk/", "https://github.com/zevrin/zevrin"];
const Z85 = /^[0-9a-zA-Z.\-:+=^!/*?&<>()[\]{}@%$#]{20}$/;

const MISSING =
    "invalid args `url` for command `open_external_link`: command open_external_link missing required key url";
const BYTES =
    "invalid args `url` for command `open_external_link`: command open_external_link expected a value for key url but the IPC call used a bytes payload";
const WRONG_TYPE = /^invalid args `url` for command `open_external_link`: invalid type: .+, expected a string$/;
const notAllowed = (name) => `Command ${name} not allowed by ACL`;
const REFUSED = "refused: not a call of this page's bridge";

let display;
before(async () => {
  display = await startDisplay();
});
after(async () => {
  await display?.stop();
});

/// Forgets the runs recorded so far.
function clearRuns(launchers) {
  for (const file of readdirSync(launchers.folder))
    if (file.startsWith("log.")) rmSync(join(launchers.folder, file), {force: true});
}

const MARK_URL = "https://zevrin.lk/mark-";
let marks = 0;
const isMark = (run) => run.args.at(-1).startsWith(MARK_URL);

/// Every launcher run that the program started before now, but for the marks.
/// The proof that nothing more comes is a later positive: the program handles
/// page commands one at a time, in order, and answers an open once its launcher
/// has started, so a marked open sent now is started after every earlier run;
/// once it is recorded and no launcher runs any more, every earlier run is too.
async function runsUntilMark(app, launchers) {
  const mark = `${MARK_URL}${++marks}`;
  assert.deepEqual(await app.invoke("open_external_link", `{ url: "${mark}" }`), {ok: null}, "the marked open");
  await waitFor(async () => (await launchers.runs()).some((run) => run.args.at(-1) === mark), {what: "the mark's run"});
  await launchers.idle();
  return (await launchers.runs()).filter((run) => !isMark(run));
}

/// Waits for `count` launcher runs and returns every run there is, the marks left out.
async function runsOnceStarted(app, launchers, count) {
  await waitFor(
      async () => (await launchers.runs()).filter((run) => !isMark(run)).length >= count,
      {what: `${count} launcher run(s)`});
  return runsUntilMark(app, launchers);
}

/// The page's document once the program has answered a call sent after all that
/// came before: a navigation that the program let through would have replaced
/// it by then, since the program decides navigations as they are asked, in turn
/// with page commands.
async function pageAfterRoundTrip(app) {
  assert.deepEqual(await app.invoke("foo"), {error: "Command foo not found", type: "string"}, "the round trip");
  return app.evaluate(`({ href: location.href, same: window.__sameDocument === true })`);
}

/// Evaluates an expression that may give a promise (or throw) and reports how it
/// settled: {ok} or {error, type}.
function settle(app, expression) {
  return app.evaluate(
      `(async () => (${expression}))().then((ok) => ({ ok }), (error) => ({ error, type: typeof error }))`,
      {awaitPromise: true},
  );
}

/// A real click on `selector`. The pointer first leaves for the screen's corner:
/// xdotool's synchronous move to where the pointer already is waits (about 15 s)
/// for a motion that never comes.
async function click(app, selector, modifiers = []) {
  await app.xdotool("mousemove", "0", "0");
  await app.click(selector, modifiers);
}

async function visibleWindowCount(app) {
  return (await visibleWindowsOf(app.display, app.child.pid)).length;
}

/// The per-run key, read from the injected bridge script's source through the
/// inspector's debugger: page scripts cannot reach it.
async function bridgeKey(app) {
  const scripts = [];
  const stopListening = app.inspector.onPageMessage((message) => {
    if (message.method === "Debugger.scriptParsed") scripts.push(message.params);
  });
  try {
    await app.command("Debugger.enable", {});
    const seen = new Set();
    return await waitFor(
        async () => {
          for (const script of scripts) {
            if (seen.has(script.scriptId)) continue;
            seen.add(script.scriptId);
            const {scriptSource} = await app.command("Debugger.getScriptSource", {scriptId: script.scriptId});
            const found = /const head = "\{\\"key\\":\\"([^\\]*)\\"/.exec(scriptSource);
            if (found) return found[1];
          }
          return null;
        },
        {what: "the bridge script's source"},
    );
  } finally {
    stopListening();
    await app.command("Debugger.disable", {});
  }
}

describe("bridge, with every launcher program on PATH", () => {
  let app;
  let launchers;
  let key;

  before(async () => {
    // All five, so every run below also shows that the chain stops at the first
    // program that starts (xdg-open; wslview only counts under WSL).
    launchers = fakeLaunchers(["wslview", "xdg-open", "gio", "gnome-open", "kde-open"]);
    app = await launch(display.display, {env: {PATH: `${launchers.folder}:${process.env.PATH}`}});
    key = await bridgeKey(app);
    await app.evaluate(`window.__sameDocument = true`);
  });
  after(() => {
    app?.kill();
    launchers?.remove();
  });

  async function assertPageInPlace() {
    assert.deepEqual(
        await app.evaluate(`({ href: location.href, same: window.__sameDocument === true, history: history.length })`),
        {href: PAGE, same: true, history: 1},
    );
    assert.equal(await visibleWindowCount(app), 1, "one window");
    assert.deepEqual(await app.invoke("foo"), {error: "Command foo not found", type: "string"}, "bridge still works");
  }

  test("a real click on a footer link starts xdg-open once with the link's URL; the page stays", async () => {
    const clicks = [
      {url: FOOTER_LINKS[0], modifiers: []},
      {url: FOOTER_LINKS[1], modifiers: []},
      // The page's handler cancels the click first, so the link-click script
      // leaves it alone even with Ctrl held.
      {url: FOOTER_LINKS[0], modifiers: ["ctrl"]},
    ];
    assert.deepEqual(
        await app.evaluate(`[...document.querySelectorAll(".external-link")].map((a) => a.href)`), FOOTER_LINKS);
    // A link opens at most once a second (a click burst starts one browser): a
    // link clicked again waits until a second has passed since it opened.
    const openedAt = new Map();
    for (const {url, modifiers} of clicks) {
      const selector = `.external-link[href="${url}"]`;
      if (openedAt.has(url))
        await waitFor(() => Date.now() > openedAt.get(url) + 1100, {what: "a second since the link opened"});
      // The click lands on the link itself, not on something laid over it.
      assert.equal(
          await app.evaluate(
              `(() => { const a = document.querySelector(${
                  JSON.stringify(selector)}); const r = a.getBoundingClientRect();` +
                  ` return document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2) === a; })()`,
              ),
          true,
          `${url} is visible and on top`,
      );
      clearRuns(launchers);
      await click(app, selector, modifiers);
      assert.deepEqual(
          await runsOnceStarted(app, launchers, 1), [{program: "xdg-open", args: [url]}], `${url} ${modifiers}`);
      openedAt.set(url, Date.now());
      await assertPageInPlace();
    }
  });

  test("malformed and refused calls are rejected with their bare texts and start nothing", async () => {
    const title = async () => (await app.xdotool("getwindowname", await app.window())).stdout.trim();
    const titleBefore = await title();
    clearRuns(launchers);
    const cases = [
      [`__HOST__.core.invoke("foo")`, "Command foo not found"],
      [
        `__HOST__.core.invoke("Open_external_link", { url: "https://zevrin.lk/" })`,
        "Command Open_external_link not found"
      ],
      [
        `__HOST__.core.invoke("open_external_link ", { url: "https://zevrin.lk/" })`,
        "Command open_external_link  not found"
      ],
      [`__HOST__.core.invoke("open_external_link", {})`, MISSING],
      [`__HOST__.core.invoke("open_external_link")`, MISSING],
      [`__HOST__.core.invoke("open_external_link", { URL: "https://zevrin.lk/" })`, MISSING],
      [`__HOST__.core.invoke("open_external_link", 5)`, MISSING],
      [`__HOST__.core.invoke("open_external_link", "x")`, MISSING],
      [`__HOST__.core.invoke("open_external_link", [1])`, MISSING],
      [`__HOST__.core.invoke("open_external_link", ["https://zevrin.lk/"])`, MISSING],
      [`__HOST__.core.invoke("open_external_link", null)`, MISSING],
      [`__HOST__.core.invoke("open_external_link", { url: 5 })`, WRONG_TYPE],
      [`__HOST__.core.invoke("open_external_link", { url: 5.5 })`, WRONG_TYPE],
      [`__HOST__.core.invoke("open_external_link", { url: null })`, WRONG_TYPE],
      [`__HOST__.core.invoke("open_external_link", { url: true })`, WRONG_TYPE],
      [`__HOST__.core.invoke("open_external_link", { url: [1] })`, WRONG_TYPE],
      [`__HOST__.core.invoke("open_external_link", { url: ["https://zevrin.lk/"] })`, WRONG_TYPE],
      [`__HOST__.core.invoke("open_external_link", { url: {} })`, WRONG_TYPE],
      [`__HOST__.core.invoke("open_external_link", new Uint8Array([1, 2, 3]))`, BYTES],
      [`__HOST__.core.invoke("open_external_link", new Uint8Array([]))`, BYTES],
      [`__HOST__.core.invoke("open_external_link", new Uint8Array([1, 2, 3]).buffer)`, BYTES],
      [`__HOST__.core.invoke("plugin:app|version")`, notAllowed("plugin:app|version")],
      [`__HOST__.core.invoke("plugin:window|set_title", { title: "changed" })`, notAllowed("plugin:window|set_title")],
      [`__HOST__.core.invoke("plugin:event|listen", { event: "x", handler: 1 })`, notAllowed("plugin:event|listen")],
      [
        `__HOST__.core.invoke("plugin:opener|open_url", { url: "https://zevrin.lk/" })`,
        notAllowed("plugin:opener|open_url")
      ],
      [`__HOST__.opener.openUrl("https://x")`, notAllowed("plugin:opener|open_url")],
      [`__HOST__.opener.openPath("/tmp")`, notAllowed("plugin:opener|open_path")],
      [`__HOST__.opener.revealItemInDir("/tmp")`, notAllowed("plugin:opener|reveal_item_in_dir")],
    ];
    const wrong = [];
    for (const [expression, expected] of cases) {
      const got = await settle(app, expression);
      const fits =
          got.type === "string" && (expected instanceof RegExp ? expected.test(got.error) : got.error === expected);
      if (!fits) wrong.push({expression, expected: String(expected), got});
    }
    assert.deepEqual(wrong, []);
    // Each kind of value is named in its own words.
    const kinds = await Promise.all(
        ["5", "null", "true", "[1]", "{}"].map(
            async (value) => (await app.invoke("open_external_link", `{ url: ${value} }`)).error),
    );
    assert.equal(new Set(kinds).size, kinds.length, kinds.join("\n"));

    assert.deepEqual(await runsUntilMark(app, launchers), [], "no refused or malformed call started a launcher");
    assert.equal(await title(), titleBefore, "the refused set_title changed nothing");
  });

  test("a text that is no URL reaches xdg-open unchanged as one argument", async () => {
    const marker = join(launchers.folder, "shell-ran");
    const texts = [
      "/etc/passwd",
      "; rm -rf /",
      " -n x",
      `a b 'c' "d"`,
      `$(touch ${marker})`,
      "`touch " + marker + "`",
      "",
      "  https://zevrin.lk/  ",
      "line one\nline two\ttab",
      "ශ්‍රී ලංකා ₨ 5000",
      "x".repeat(5000),
    ];
    clearRuns(launchers);
    for (const text of texts) {
      const before = (await launchers.runs()).length;
      assert.deepEqual(await app.invoke("open_external_link", `{ url: ${JSON.stringify(text)} }`), {ok: null}, text);
      await waitFor(
          async () => (await launchers.runs()).length > before, {what: `the run for ${JSON.stringify(text)}`});
    }
    const runs = await runsUntilMark(app, launchers);
    assert.equal(runs.length, texts.length, "one run per call");
    for (const run of runs) assert.equal(run.program, "xdg-open");
    const sorted = (list) => [...list].sort();
    assert.deepEqual(
        sorted(runs.map((run) => JSON.stringify(run.args))), sorted(texts.map((text) => JSON.stringify([text]))));
    assert.equal(existsSync(marker), false, "no shell interpreted the text");
  });

  test("a text that begins with \"-\" resolves with null and reaches no launcher", async () => {
    clearRuns(launchers);
    for (const text of ["-", "-n x", "--help", "--version", "-https://zevrin.lk/"])
      assert.deepEqual(await app.invoke("open_external_link", `{ url: ${JSON.stringify(text)} }`), {ok: null}, text);
    assert.deepEqual(await runsUntilMark(app, launchers), []);
  });

  test("every call gets its own reply: 20 parallel opens and 10 unknown commands", async () => {
    clearRuns(launchers);
    const results = await app.evaluate(
        `Promise.allSettled(Array.from({ length: 30 }, (_, i) => i % 3 === 2` +
            ` ? __HOST__.core.invoke("foo" + i)` +
            ` : __HOST__.core.invoke("open_external_link", { url: "https://zevrin.lk/?n=" + i })))` +
            `.then((all) => all.map((r) => r.status === "fulfilled" ? { ok: r.value } : { error: r.reason }))`,
        {awaitPromise: true},
    );
    const opened = [];
    const expected = Array.from({length: 30}, (_, i) => {
      if (i % 3 === 2) return {error: `Command foo${i} not found`};
      opened.push(`https://zevrin.lk/?n=${i}`);
      return {ok: null};
    });
    assert.deepEqual(results, expected);
    const runs = await runsUntilMark(app, launchers);
    assert.equal(runs.length, opened.length);
    assert.deepEqual(
        runs.map((run) => `${run.program} ${JSON.stringify(run.args)}`).sort(),
        opened.map((url) => `xdg-open ${JSON.stringify([url])}`).sort(),
    );
  });

  test("a message posted to the engine's handler without this run's key runs nothing", async () => {
    assert.match(key, Z85, "the key read from the bridge script is 20 Z85 characters");
    const post = (message) => `window.webkit.messageHandlers.__host_bridge.postMessage(${message})`;
    const call = (fields) =>
        JSON.stringify({...fields, cmd: "open_external_link", payload: {json: {url: "https://evil.example/"}}});
    const flipped = (key[0] === "0" ? "1" : "0") + key.slice(1);
    const messages = {
      "wrong key": JSON.stringify(call({key: "wrong"})),
      "no key": JSON.stringify(call({})),
      "null key": JSON.stringify(call({key: null})),
      "empty key": JSON.stringify(call({key: ""})),
      "20 characters, one differing": JSON.stringify(call({key: flipped})),
      "the key without its last character": JSON.stringify(call({key: key.slice(0, -1)})),
      "the key with one character more": JSON.stringify(call({key: key + "x"})),
      "not a string: an object":
          `{ key: "wrong", cmd: "open_external_link", payload: { json: { url: "https://evil.example/" } } }`,
      "not a string: a number": "42",
      "not JSON": JSON.stringify("{key:"),
      // The right key, but past the limits: refused as if it had none. Built
      // in the page; the inspector takes no commands of that size.
      "nested past the depth limit":
          `'{"key":"${key}","cmd":"open_external_link","payload":{"json":{"url":"https://evil.example/","x":'` +
          ` + "[".repeat(100000) + "]".repeat(100000) + "}}}"`,
      "over a mebibyte": `JSON.stringify({ key: "${key}", cmd: "open_external_link", pad: "x".repeat(1024 * 1024),` +
          ` payload: { json: { url: "https://evil.example/" } } })`,
      "4 MiB of unterminated nesting": `"[".repeat(4 * 1024 * 1024)`,
    };
    clearRuns(launchers);
    // Every message is answered, once: each of these with the refusal.
    const wrong = [];
    for (const [what, message] of Object.entries(messages)) {
      const got = await app.evaluate(
          `${post(message)}.then((ok) => ({ ok }), (error) => ({ error: String(error?.message ?? error) }))`,
          {awaitPromise: true},
      );
      if (got?.error !== REFUSED) wrong.push({what, got});
    }
    assert.deepEqual(wrong, []);
    assert.deepEqual(await runsUntilMark(app, launchers), [], "no refused message started a launcher");

    // The same message with the right key does run: the refusals above are the key check's.
    assert.deepEqual(await settle(app, post(JSON.stringify(call({key})))), {ok: null});
    assert.deepEqual(
        await runsOnceStarted(app, launchers, 1), [{program: "xdg-open", args: ["https://evil.example/"]}]);
  });

  test("the page cannot be taken to another origin or open a window", async () => {
    clearRuns(launchers);
    const attempts = [
      `location.href = "https://example.com/"`,
      `location.href = "app://otherhost/index.html"`,
      `location.href = "app://localhost.example.com/index.html"`,
      `location.href = "app://localhost:8080/index.html"`,
      `location.assign("about:blank")`,
      `location.replace("https://example.com/replaced")`,
    ];
    for (const attempt of attempts) {
      await app.evaluate(attempt);
      assert.deepEqual(await pageAfterRoundTrip(app), {href: PAGE, same: true}, attempt);
    }
    assert.equal(await app.evaluate(`window.open("https://example.com/")`), null, "window.open gives no window");
    assert.equal(await app.evaluate(`window.open("app://localhost/index.html")`), null, "not even of this origin");
    assert.deepEqual(await runsUntilMark(app, launchers), []);
    await assertPageInPlace();
  });

  test("the link-click script swallows clicks on links that would leave the page; nothing opens", async () => {
    await app.evaluate(`(() => {
      const link = document.createElement("a");
      link.id = "probe-link";
      link.textContent = "elsewhere";
      link.style.cssText = "position: fixed; left: 150px; top: 200px; width: 300px; height: 80px;" +
        " display: block; background: white; z-index: 10000";
      document.body.append(link);
      window.__probeClicks = [];
      // Added after the link-click script's own listener, so it sees what that one did.
      window.addEventListener("click", (event) => {
        if (event.target === link)
          __probeClicks.push({ prevented: event.defaultPrevented, ctrl: event.ctrlKey, shift: event.shiftKey });
      });
    })()`);
    const cases = [
      {href: "https://example.com/elsewhere", target: "_blank", modifiers: ["ctrl"], prevented: true},
      {href: "https://example.com/elsewhere", target: "", modifiers: ["ctrl"], prevented: true},
      {href: "https://example.com/elsewhere", target: "_blank", modifiers: [], prevented: true},
      {href: "http://example.com/plain", target: "", modifiers: ["shift"], prevented: true},
      {href: "mailto:someone@example.com", target: "_blank", modifiers: [], prevented: true},
      // Same origin: the script lets it through, and the host opens no window.
      {href: "app://localhost/index.html#same", target: "_blank", modifiers: [], prevented: false},
    ];
    clearRuns(launchers);
    try {
      for (const [index, {href, target, modifiers, prevented}] of cases.entries()) {
        await app.evaluate(
            `(() => { const link = document.getElementById("probe-link"); link.href = ${JSON.stringify(href)};` +
                ` link.target = ${JSON.stringify(target)}; })()`,
        );
        await click(app, "#probe-link", modifiers);
        const seen = await waitFor(async () => (await app.evaluate(`__probeClicks`))[index], {what: `click ${index}`});
        assert.deepEqual(
            seen,
            {prevented, ctrl: modifiers.includes("ctrl"), shift: modifiers.includes("shift")},
            `${href} target=${target} ${modifiers}`,
        );
        assert.deepEqual(await pageAfterRoundTrip(app), {href: PAGE, same: true}, href);
      }
      assert.deepEqual(await runsUntilMark(app, launchers), [], "the refused open-URL command started nothing");
      await assertPageInPlace();
    } finally {
      await app.evaluate(`document.getElementById("probe-link")?.remove()`);
    }
  });
});

describe("bridge, as the program ends", () => {
  test("the key shows nowhere: not to the page, not in the program's output", async () => {
    const app = await launch(display.display);
    try {
      const key = await bridgeKey(app);
      const pageView = await app.evaluate(
          `[__HOST__.core.invoke.toString(), JSON.stringify(__HOST__), Object.keys(__HOST__).join(),` +
              ` document.documentElement.outerHTML, Object.getOwnPropertyNames(window).join()].join("\\n")`,
      );
      assert.equal(pageView.includes(key), false, "the page's own view");
      await app.close();
      assert.deepEqual(await app.exit(), {code: 0, signal: null});
      assert.equal(app.stdout.includes(key), false, "stdout");
      assert.equal(app.stderr.includes(key), false, "stderr");
    } finally {
      app.kill();
    }
  });
});

describe("bridge, in a page that has replaced the globals and prototypes the bridge script uses", () => {
  let app;
  let launchers;

  before(async () => {
    launchers = fakeLaunchers(["xdg-open"]);
    app = await launch(display.display, {env: {PATH: `${launchers.folder}:${process.env.PATH}`}});
  });
  after(() => {
    app?.kill();
    launchers?.remove();
  });

  test("calls still work, and nothing the page hooked ever saw the key", async () => {
    const key = await bridgeKey(app);
    const outcome = await app.evaluate(
        `(async () => {
      const seen = [];
      const apply = Reflect.apply;
      const saved = { stringify: JSON.stringify, then: Promise.prototype.then };
      // Notes what a hook is handed; hooks that run while one notes stay quiet.
      let noting = false;
      const note = (...values) => {
        if (noting) return;
        noting = true;
        for (const value of values) {
          try { seen.push(typeof value === "string" ? value : apply(saved.stringify, JSON, [value]) ?? String(value)); } catch {}
        }
        noting = false;
      };
      const hook = (owner, name) => {
        const original = owner[name];
        Object.defineProperty(owner, name, { configurable: true, writable: true, value: function (...args) {
          note(this, ...args);
          return apply(original, this, args);
        } });
      };
      for (const [owner, name] of [[JSON, "stringify"], [Promise.prototype, "then"], [Promise.prototype, "catch"],
          [Promise, "reject"], [Promise, "resolve"], [Array, "from"], [Array.prototype, "map"], [ArrayBuffer, "isView"],
          [Function.prototype, "call"], [Function.prototype, "apply"], [Function.prototype, "bind"], [Reflect, "apply"],
          [Object.getPrototypeOf(window.webkit.messageHandlers.__host_bridge), "postMessage"]])
        hook(owner, name);
      const originalString = String;
      window.String = function (value) { note(value); return originalString(value); };
      Object.defineProperty(Object.prototype, "toJSON", { configurable: true, writable: true,
        value: function () { note(this); return this; } });
      const iterator = Object.getPrototypeOf([][Symbol.iterator]());
      const next = iterator.next;
      iterator.next = function () { note(this); return apply(next, this, []); };
      const settle = (promise) => new Promise((resolve) => apply(saved.then, promise,
        [(ok) => resolve({ ok }), (error) => resolve({ error })]));
      let results;
      try {
        results = [
          await settle(__HOST__.core.invoke("open_external_link", { url: "https://zevrin.lk/hooked" })),
          await settle(__HOST__.core.invoke("open_external_link", new Uint8Array([1, 2, 3]))),
          await settle(__HOST__.core.invoke("foo")),
        ];
      } finally {
        delete Object.prototype.toJSON;
        iterator.next = next;
        window.String = originalString;
      }
      return { results, seen: seen.join(" ") };
    })()`,
        {awaitPromise: true});
    assert.deepEqual(outcome.results, [{ok: null}, {error: BYTES}, {error: "Command foo not found"}]);
    assert.equal(outcome.seen.includes(key), false, "a hook saw the key");
    assert.deepEqual(
        await runsOnceStarted(app, launchers, 1), [{program: "xdg-open", args: ["https://zevrin.lk/hooked"]}]);
  });
});

describe("bridge, with PATH unset and a launcher program in the current folder", () => {
  test("the search never looks in the current folder", async () => {
    const launchers = fakeLaunchers(["xdg-open", "gio", "gnome-open", "kde-open"]);
    const mark = `no-path-${process.pid}`;
    try {
      const app = await launch(display.display, {cwd: launchers.folder, env: {PATH: null, [MARK]: mark}});
      assert.deepEqual(await app.invoke("open_external_link", `{ url: "https://zevrin.lk/" }`), {ok: null});
      await app.key("ctrl+q");
      assert.deepEqual(await app.exit(), {code: 0, signal: null});
      // Whatever the call started has run to its end by now.
      await nothingLeftOf(mark);
      assert.deepEqual(await launchers.runs(), []);
    } finally {
      launchers.remove();
    }
  });
});

describe("bridge, with gio and later programs but no xdg-open on PATH", () => {
  let app;
  let launchers;
  let tools;

  before(async () => {
    launchers = fakeLaunchers(["gio", "gnome-open", "kde-open"]);
    // The recording scripts themselves need mv; nothing else is on PATH.
    tools = mkdtempSync(join(tmpdir(), "zevrin-tools-"));
    symlinkSync("/bin/mv", join(tools, "mv"));
    app = await launch(display.display, {env: {PATH: `${launchers.folder}:${tools}`}});
  });
  after(() => {
    app?.kill();
    launchers?.remove();
    if (tools) rmSync(tools, {recursive: true, force: true});
  });

  test("a footer click runs `gio open URL` and nothing else", async () => {
    await click(app, `.external-link[href="${FOOTER_LINKS[1]}"]`);
    assert.deepEqual(await runsOnceStarted(app, launchers, 1), [{program: "gio", args: ["open", FOOTER_LINKS[1]]}]);
    assert.equal(await app.evaluate(`location.href`), PAGE);
  });
});

describe("bridge, in two runs at once", () => {
  test("each run has a key of its own", async () => {
    const apps = [];
    try {
      for (let i = 0; i < 2; i++) apps.push(await launch(display.display));
      const keys = [];
      for (const app of apps) keys.push(await bridgeKey(app));
      for (const key of keys) assert.match(key, Z85);
      assert.notEqual(keys[0], keys[1]);
    } finally {
      for (const app of apps) app.kill();
    }
  });
});

describe("bridge, with no launcher program at all", () => {
  let app;
  let empty;

  before(async () => {
    empty = mkdtempSync(join(tmpdir(), "zevrin-empty-path-"));
    app = await launch(display.display, {env: {PATH: empty}});
  });
  after(() => {
    app?.kill();
    if (empty) rmSync(empty, {recursive: true, force: true});
  });

  test("open_external_link still resolves with null, and a footer click leaves the page in place", async () => {
    assert.deepEqual(await app.invoke("open_external_link", `{ url: "https://zevrin.lk/" }`), {ok: null});
    await app.evaluate(
        `window.__sameDocument = true; window.__footerClicks = [];` +
        ` window.addEventListener("click", (event) => { if (event.target.closest?.(".external-link")) __footerClicks.push(event.defaultPrevented); })`);
    await click(app, `.external-link[href="${FOOTER_LINKS[0]}"]`);
    // The page's own handler took the click (and cancelled it).
    assert.deepEqual(
        await waitFor(() => app.evaluate(`__footerClicks.length && __footerClicks`), {what: "the click"}), [true]);
    assert.deepEqual(await pageAfterRoundTrip(app), {href: PAGE, same: true});
    assert.deepEqual(await app.invoke("open_external_link", `{ url: "/etc/passwd" }`), {ok: null});
    assert.equal(app.child.exitCode, null, "still running");
  });
});
