// The packaged content as the page receives it: fetches made inside the running
// page under app://, answered by the program's own scheme handler. Each answer's
// status, headers and bytes are compared with the files the program was built
// from.

import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import {join} from "node:path";
import {before, describe, test} from "node:test";

import {sourceDir} from "./paths.mjs";
import {sharedRun} from "./test_hooks.mjs";

const ORIGIN = "app://localhost";
const file = (path) => readFileSync(join(sourceDir, path));
const FILES = {
  index: file("ui/index.html"),
  styles: file("ui/css/styles.css"),
  bootstrap: file("ui/css/bootstrap.min.css"),
  app: file("ui/js/app.js"),
  init: file("ui/js/init.js"),
  icon16: file("ui/img/icons/16x16.webp"),
  icon32: file("ui/img/icons/32x32.webp"),
  icon: file("ui/img/icons/icon.png"),
};

// Runs in the page: fetches `url` and describes the answer, its body as base64.
const FETCH = `async (url, init) => {
  const response = await fetch(url, { cache: "no-store", ...init });
  const bytes = new Uint8Array(await response.arrayBuffer());
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000)
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return { status: response.status, type: response.type, headers: [...response.headers], body: btoa(binary) };
}`;

/// The header list that every same-origin answer carries: these two, nothing else.
const headersFor = (type) => [["access-control-allow-origin", ORIGIN], ["content-type", type], ];

describe("content served under app://", () => {
  const run = sharedRun();
  let app;
  before(() => ({app} = run));
  const get = async (url, init = {}) => {
    const answer = await app.evaluate(`(${FETCH})(${JSON.stringify(url)}, ${JSON.stringify(init)})`, {
      awaitPromise: true,
    });
    assert.ok(answer, `no answer for ${url}`);
    return {...answer, body: Buffer.from(answer.body, "base64")};
  };
  const assertServed = (answer, expected, type, what) => {
    assert.equal(answer.status, 200, what);
    assert.equal(answer.type, "basic", what);
    assert.deepEqual(answer.headers, headersFor(type), what);
    assert.ok(answer.body.equals(expected), `${what}: ${answer.body.length} bytes, expected ${expected.length}`);
  };

  test("the page's own style sheets, scripts and image arrived", async () => {
    const loaded = await app.evaluate(`({
      sheets: [...document.styleSheets].map((s) => [s.href, s.cssRules.length > 0]),
      scripts: [...document.scripts].map((s) => s.src),
      program: typeof PageApp,
      images: [...document.images].map((i) => [i.src, i.complete, i.naturalWidth]),
    })`);
    assert.deepEqual(loaded.sheets, [
      [`${ORIGIN}/css/bootstrap.min.css`, true],
      [`${ORIGIN}/css/styles.css`, true],
    ]);
    assert.deepEqual(loaded.scripts, [`${ORIGIN}/js/app.js`, `${ORIGIN}/js/init.js`]);
    assert.equal(loaded.program, "object");
    assert.deepEqual(loaded.images, [[`${ORIGIN}/img/icons/32x32.webp`, true, 32]]);
  });

  const packaged = [
    ["/index.html", FILES.index, "text/html"],
    ["/css/styles.css", FILES.styles, "text/css"],
    ["/css/bootstrap.min.css", FILES.bootstrap, "text/css"],
    ["/js/app.js", FILES.app, "text/javascript"],
    ["/js/init.js", FILES.init, "text/javascript"],
    ["/img/icons/16x16.webp", FILES.icon16, "image/webp"],
    ["/img/icons/32x32.webp", FILES.icon32, "image/webp"],
    // "png" has no entry in the extension table: the bytes say what it is.
    ["/img/icons/icon.png", FILES.icon, "image/png"],
  ];
  test("every packaged file, under its own path, byte for byte with its type", async () => {
    for (const [path, bytes, type] of packaged) assertServed(await get(ORIGIN + path), bytes, type, path);
  });

  const urls = [
    // [url, served file, content type, why]
    ["app://localhost", FILES.index, "text/html", "no path: the start page"],
    ["app://localhost/", FILES.index, "text/html", "the root: the start page"],
    ["app://localhost?x=1", FILES.index, "text/html", "a query without a path"],
    ["app://localhost/js/app.js?v=2#top", FILES.app, "text/javascript", "query and fragment are cut off"],
    ["app://localhost/js/init.js?", FILES.init, "text/javascript", "an empty query"],
    ["app://localhost/js/app.js/", FILES.app, "text/javascript", "one trailing / is dropped"],
    ["app://localhost/js/app.js//", FILES.index, "text/html", "only one trailing / is dropped"],
    ["app://localhost/js%2Fapp%2ejs", FILES.app, "text/javascript", "percent-encoded / and ."],
    ["app://localhost/%6A%73/%61pp.js", FILES.app, "text/javascript", "percent-encoded letters, either case"],
    ["app://localhost/js/app.js%3Fv=2", FILES.index, "text/html", "an encoded ? is decoded after the cut"],
    ["app://localhost/js/app.js%2F", FILES.index, "text/html", "an encoded trailing / is decoded after the drop"],
    ["app://localhost/js/app.js%", FILES.index, "text/html", "a lone % stays"],
    ["app://localhost//js/app.js", FILES.app, "text/javascript", "a doubled leading /"],
    ["app://localhost/%2Fjs/app.js", FILES.app, "text/javascript", "an encoded second leading /"],
    ["app://localhost/index", FILES.index, "text/html", "a path without .html"],
    ["app://localhost/nothing/here.css", FILES.index, "text/html", "unknown: the start page, sniffed as HTML"],
    ["app://localhost/picture.svg", FILES.index, "image/svg+xml", ".svg is typed by its name, unsniffed"],
    ["app://localhost/JS/APP.JS", FILES.index, "text/html", "names are case-sensitive"],
    ["app://localhost/%ff%fe", FILES.index, "text/html", "bytes that are not UTF-8"],
    ["app://localhost/%E0%B6%B8.js", FILES.index, "text/html", "a Sinhala letter: an unknown name"],
  ];
  test("request paths and the files they reach", async () => {
    for (const [url, bytes, type, why] of urls) assertServed(await get(url), bytes, type, `${url} (${why})`);
  });

  const requests = [
    // [what, fetch options]: none of it changes the answer.
    ["POST with a form body", {method: "POST", body: "x=1&y=2"}],
    ["POST with a body of 5000 bytes", {method: "POST", body: "z".repeat(5000)}],
    ["PUT", {method: "PUT", body: "{}"}],
    ["DELETE", {method: "DELETE"}],
    ["PATCH", {method: "PATCH", body: "p"}],
    ["OPTIONS", {method: "OPTIONS"}],
    ["a Range header", {headers: {Range: "bytes=0-9"}}],
    ["conditional headers", {headers: {"If-None-Match": "*", "If-Modified-Since": "Thu, 01 Jan 2099 00:00:00 GMT"}}],
  ];
  test("method, headers and body of a request change nothing in the answer", async () => {
    const plain = await get(`${ORIGIN}/css/styles.css`);
    assertServed(plain, FILES.styles, "text/css", "GET");
    for (const [what, init] of requests)
      assertServed(await get(`${ORIGIN}/css/styles.css`, init), FILES.styles, "text/css", what);
    // What the engine does with the body of a HEAD answer is its own affair.
    const head = await get(`${ORIGIN}/css/styles.css`, {method: "HEAD"});
    assert.deepEqual([head.status, head.headers], [200, headersFor("text/css")]);
  });

  test("many requests at once are each answered whole", async () => {
    const paths = packaged.flatMap(([path]) => [path, path, path]);
    const answers = await app.evaluate(
        `Promise.all(${JSON.stringify(paths)}.map((p) => (${FETCH})("${ORIGIN}" + p, {})))`,
        {awaitPromise: true},
    );
    answers.forEach((answer, i) => {
      const [, bytes, type] = packaged[Math.floor(i / 3)];
      assertServed({...answer, body: Buffer.from(answer.body, "base64")}, bytes, type, paths[i]);
    });
  });

  test("another host is answered with the start page; the page sees it as a cross-origin answer", async () => {
    for (const url of ["app://otherhost/js/app.js", "app://otherhost/"]) {
      const answer = await get(url);
      assert.equal(answer.status, 200, url);
      assert.equal(answer.type, "cors", url);
      // Only the safelisted content-type shows; the origin header let the page read it.
      assert.deepEqual(answer.headers, [["content-type", "text/html"]], url);
      assert.ok(answer.body.equals(FILES.index), url);
    }
  });
});

describe("a large request body", () => {
  const run = sharedRun();
  let app;
  before(() => ({app} = run));

  /// The host process's peak resident memory, in bytes.
  const peak = () => +/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${app.child.pid}/status`, "latin1"))[1] * 1024;

  test("is never read into the host: the peak grows by the engine's own copies only", async () => {
    const size = 200 * 1024 * 1024;
    const before = peak();
    const answer = await app.evaluate(
        `fetch("${ORIGIN}/css/styles.css", { method: "POST", body: new Uint8Array(${size}) })` +
            `.then(async (r) => ({ status: r.status, length: (await r.arrayBuffer()).byteLength }))`,
        {awaitPromise: true},
    );
    assert.deepEqual(answer, {status: 200, length: FILES.styles.length});
    // The engine itself passes the body to the host and holds it twice on the
    // way (a bare WebKitGTK window grows by about twice the body); reading it
    // as well would add at least one more copy.
    const growth = peak() - before;
    assert.ok(
        growth < 2.5 * size, `the host grew by ${(growth / 2 ** 20).toFixed(0)} MiB for a ${size / 2 ** 20} MiB body`);
  });
});
