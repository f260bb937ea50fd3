import assert from "node:assert/strict";
import {existsSync, readFileSync} from "node:fs";
import {describe, it} from "node:test";

const file = (path) => new URL("../../" + path, import.meta.url);
const html = readFileSync(file("ui/index.html"), "utf8");
const css = readFileSync(file("ui/css/styles.css"), "utf8");

// The page's tags in document order, with their attributes (enough for this page).
const tags = [...html.matchAll(/<(\/?)([a-zA-Z0-9!]+)([^>]*)>/g)].map(
    ([, closing, name, rest]) => ({
      name: closing + name.toLowerCase(),
      attrs: Object.fromEntries(
          [...rest.matchAll(/([a-zA-Z-]+)(?:="([^"]*)")?/g)].map(([, key, value]) => [key, value ?? ""])),
    }));
const tagsNamed = (name) => tags.filter((tag) => tag.name === name);
const between = (open, close) => html.slice(html.indexOf(open), html.indexOf(close) + close.length);

describe("index.html", () => {
  it("is an HTML5 document in Sinhala with no title", () => {
    assert.match(html, /^<!DOCTYPE html>\s*<html lang="si">/);
    assert.deepEqual(tagsNamed("title"), []);
  });

  it("declares charset, viewport and compatibility, then Bootstrap, then its own sheet", () => {
    assert.deepEqual(tagsNamed("meta").map((tag) => tag.attrs), [
      {charset: "utf-8"},
      {name: "viewport", content: "width=device-width, initial-scale=1, shrink-to-fit=no"},
      {"http-equiv": "X-UA-Compatible", content: "ie=edge"},
    ]);
    assert.deepEqual(tagsNamed("link").map((tag) => tag.attrs.href), ["css/bootstrap.min.css", "css/styles.css"]);
    assert.ok(tagsNamed("link").every((tag) => tag.attrs.rel === "stylesheet"));
  });

  it("lays out header, empty main#app and footer in a flex column body", () => {
    const bodyOrder =
        tags.map((tag) => tag.name).filter((name) => ["body", "header", "main", "footer", "script"].includes(name));
    assert.deepEqual(bodyOrder, ["body", "header", "main", "footer", "script", "script"]);
    assert.equal(tagsNamed("body")[0].attrs.class, "d-flex flex-column");
    assert.match(html, /<main class="container" id="app"><\/main>/);
  });

  it("shows the icon and the Sinhala name in the fixed dark navbar", () => {
    const header = between("<header>", "</header>");
    assert.match(
        header,
        /<nav class="navbar navbar-expand navbar-dark fixed-top bg-dark">\s*<div class="container-fluid">\s*<div class="navbar-brand d-flex gap-3 m-auto">/);
    assert.match(
        header,
        /<img src="img\/icons\/32x32.webp" height="32" alt="">\s*<strong class="text-white h4 mb-0">සෙව්රින්<\/strong>/);
  });

  it("has the version line and the maker's notice in the footer", () => {
    const footer = between("<footer", "</footer>");
    assert.match(
        footer,
        /^<footer class="footer py-3 bg-dark">\s*<div class="container text-light text-center">\s*<strong>Zevrin - v2.2.0<\/strong><br>\s*<small class="d-none d-sm-inline">/);
  });

  it("marks both footer links external, out of the tab order, with absolute web URLs", () => {
    const links = tagsNamed("a").map((tag) => tag.attrs);
    assert.equal(links.length, 2);
    for (const link of links) {
      assert.equal(link.class, "external-link");
      assert.equal(link.tabindex, "-1");
      assert.equal(link.target, "_new_win");
      assert.match(link.href, /^https:\/\//);
    }
  });

  it("runs app.js and then init.js, last in the body", () => {
    assert.deepEqual(tagsNamed("script").map((tag) => tag.attrs), [{src: "js/app.js"}, {src: "js/init.js"}]);
    assert.match(html, /<script src="js\/init.js"><\/script>\s*<\/body>/);
  });

  it("refers only to files that are packaged", () => {
    const refs =
        tags.flatMap((tag) => [tag.attrs.src, tag.name === "link" ? tag.attrs.href : undefined]).filter(Boolean);
    for (const ref of refs) {
      assert.ok(existsSync(file("ui/" + ref)), ref);
    }
  });
});

describe("styles.css", () => {
  // The page's own rules, then one block that applies only under the desktop's High Contrast.
  const [commented, contrast] = css.split(/\/\*(?:(?!\*\/)[^])*\*\/\s*@media \(prefers-contrast:more\)\{/);
  const base = commented.replace(/\/\*[^]*?\*\//g, "");
  const rulesOf = (text) => [...text.matchAll(/([^{}]+)\{([^{}]*)\}/g)].map(
      ([, selector, body]) => ({
        selector: selector.trim(),
        declarations: Object.fromEntries(
            body.split(";").map((d) => d.split(":")).map(([k, ...v]) => [k.trim(), v.join(":").trim()])),
      }));
  const rules = rulesOf(base);
  const rule = (selector) => rules.find((r) => r.selector === selector).declarations;

  it("holds the page's rules in order, after nothing else", () => {
    assert.equal(base.replace(/[^{}]/g, ""), "{}".repeat(rules.length));
    assert.deepEqual(rules.map((r) => r.selector), [
      ":root,[data-bs-theme=light]",
      "a",
      "body",
      "header",
      "footer",
      "main.container",
      "main.container .input-group>*",
      "main.container .input-group .input-group-text",
      "main.container .input-group>label",
      "main.container .input-group>input",
      "main.container .input-group>div",
      "main.container .input-group>button.btn",
      "main.container .input-group>button.btn:hover,main.container .input-group>button.btn:focus",
      "main.container .input-group>button.btn:disabled",
      ".result",
      ".result.empty",
      ".result.empty h1",
      ".result h1",
      ".result button.btn",
      "body,.btn:not(:disabled)",
      "input,.result:not(.empty) h1",
      ":root",
    ]);
  });

  it("gives Bootstrap's sans-serif families in its order, less those that only Apple's and Microsoft's systems have and the emoji fonts",
     () => {
       const bootstrap = [
         "system-ui", "-apple-system", "\"Segoe UI\"", "Roboto", "\"Helvetica Neue\"", "\"Noto Sans\"",
         "\"Liberation Sans\"", "Arial", "sans-serif", "\"Apple Color Emoji\"", "\"Segoe UI Emoji\"",
         "\"Segoe UI Symbol\"", "\"Noto Color Emoji\""
       ];
       const theirs = new Set([
         "-apple-system", "\"Segoe UI\"", "\"Helvetica Neue\"", "\"Apple Color Emoji\"", "\"Segoe UI Emoji\"",
         "\"Segoe UI Symbol\"", "\"Noto Color Emoji\""
       ]);
       assert.deepEqual(
           rule(":root")["--bs-font-sans-serif"].split(","), bootstrap.filter((family) => !theirs.has(family)));
     });

  it("lets only the fields and the total be selected, with an arrow over the rest", () => {
    const none = {"-webkit-user-select": "none", "user-select": "none", cursor: "default"};
    assert.deepEqual(rule("body,.btn:not(:disabled)"), none);
    assert.deepEqual(
        rule("input,.result:not(.empty) h1"), {"-webkit-user-select": "text", "user-select": "text", cursor: "auto"});
  });

  it("gives a row's four parts shares that fill it exactly", () => {
    const parts =
        ["label", "input", "div", "button.btn"].map((part) => rule("main.container .input-group>" + part).width);
    assert.deepEqual(parts, ["30%", "20%", "40%", "10%"]);
    assert.deepEqual(rule("main.container .input-group>*"), {"flex-grow": "0", "flex-shrink": "0"});
  });

  it("keeps the counter clear of the fixed header and footer", () => {
    assert.deepEqual(rule("body"), {height: "100vh", padding: "75px 0 56px"});
    assert.equal(rule("footer").position, "fixed");
    assert.equal(rule("footer")["z-index"], "1030");
  });

  it("ends with a block for High Contrast that changes paint alone", () => {
    assert.ok(contrast?.endsWith("}\n}\n"), "one last block, closed");
    const inner = contrast.slice(0, -2);
    const contrastRules = rulesOf(inner);
    assert.equal(inner.replace(/[^{}]/g, ""), "{}".repeat(contrastRules.length), "no block inside it");
    // Colours, shadows, opacity and underlines: none of them moves a box.
    const paint =
        /^(color|background-color|border-color|box-shadow|opacity|text-decoration|--bs-[a-z-]*(color|bg|rgb|shadow|opacity))$/;
    for (const {selector, declarations} of contrastRules) {
      for (const property of Object.keys(declarations)) assert.match(property, paint, `${selector} sets ${property}`);
    }
    assert.ok(contrastRules.length > 0);
  });

  it("paints header and footer brown with gold text", () => {
    assert.equal(rule(":root,[data-bs-theme=light]")["--bs-dark-rgb"], "72, 60, 50");
    assert.equal(rule("header")["--bs-white-rgb"], "224, 195, 65");
    assert.equal(rule("footer")["--bs-light-rgb"], "224, 195, 65");
  });

  it("cuts a long total with an ellipsis on one line, and lets the prompt wrap", () => {
    const total = rule(".result h1");
    assert.equal(total["white-space"], "nowrap");
    assert.equal(total["text-overflow"], "ellipsis");
    assert.equal(total.overflow, "hidden");
    assert.equal(rule(".result.empty h1")["white-space"], "normal");
    assert.equal(rule(".result")["grid-template-columns"], "auto 40px");
    assert.equal(rule(".result.empty")["grid-template-columns"], "auto");
  });
});

describe("the icons", () => {
  const read = (path) => readFileSync(file(path));

  for (const size of [16, 32]) {
    it(`img/icons/${size}x${size}.webp is a ${size}×${size} lossless WebP with alpha`, () => {
      const webp = read(`ui/img/icons/${size}x${size}.webp`);
      assert.equal(webp.toString("latin1", 0, 4), "RIFF");
      assert.equal(webp.toString("latin1", 8, 16), "WEBPVP8L");
      assert.equal(webp[20], 0x2f);
      const bits = webp.readUInt32LE(21);
      assert.equal((bits & 0x3fff) + 1, size);
      assert.equal(((bits >>> 14) & 0x3fff) + 1, size);
      assert.equal((bits >>> 28) & 1, 1, "alpha is used");
    });
  }

  it("img/icons/icon.png is 64×64, 8-bit RGBA", () => {
    const png = read("ui/img/icons/icon.png");
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.equal(png.toString("latin1", 12, 16), "IHDR");
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20), png[24], png[25]], [64, 64, 8, 6]);
  });

  it("are drawn from a square SVG source", () => {
    const svg = read("data/icons/zevrin.svg").toString("utf8");
    const [, x, y, width, height] = svg.match(/viewBox="(\S+) (\S+) (\S+) (\S+)"/);
    assert.deepEqual([x, y], ["0", "0"]);
    assert.equal(width, height);
  });
});
