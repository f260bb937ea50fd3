// The page's sans-serif list is Bootstrap's less the families that only
// Apple's and Microsoft's systems have and the emoji fonts, which the engine
// would look up for every size, weight and style. Left out, they change no
// glyph the page shows: in the live page, each of its texts (Latin, digits,
// signs and Sinhala) at the sizes, weights and styles it uses measures the
// same in Bootstrap's whole list as in the page's, whatever fonts the machine
// has.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {describe, test} from "node:test";

import {sharedRun} from "./test_hooks.mjs";

const TEXTS = [
  "සෙව්රින්", "රු5,000", "රු1,234,567", "Zevrin - v2.2.0", "© 2026 Zevrin developers · MIT License · Source",
  "Enter number of notes you have for each denomination.", "0123456789 ×"
];
const FACES = ["normal 400", "normal 700", "italic 400"];
const SIZES = ["14px", "16px", "20px", "24px", "40px"];

// The widths, in px, of each text in each face and size, set in Bootstrap's own
// list (read from its sheet) and in the page's (its custom property), or an
// error's text.
const MEASURE = `(() => {
  const sheet = [...document.styleSheets].find((s) => s.href.endsWith("/css/bootstrap.min.css"));
  const root = [...sheet.cssRules].find((rule) => rule.style?.getPropertyValue("--bs-font-sans-serif"));
  const lists = {
    bootstrap: root.style.getPropertyValue("--bs-font-sans-serif").trim(),
    page: getComputedStyle(document.documentElement).getPropertyValue("--bs-font-sans-serif").trim(),
  };
  const box = document.createElement("div");
  box.style.cssText = "position:absolute;left:0;top:0;visibility:hidden;white-space:nowrap";
  document.body.append(box);
  const widths = {};
  for (const [name, list] of Object.entries(lists)) {
    widths[name] = [];
    for (const text of ${JSON.stringify(TEXTS)})
      for (const face of ${JSON.stringify(FACES)})
        for (const size of ${JSON.stringify(SIZES)}) {
          const span = document.createElement("span");
          span.style.font = face + " " + size + " " + list;
          span.textContent = text;
          box.append(span);
          widths[name].push([text, face, size, span.getBoundingClientRect().width]);
          span.remove();
        }
  }
  box.remove();
  return JSON.stringify({lists, widths});
})()`;

describe("the page's sans-serif list", () => {
  const run = sharedRun();

  test("sets every text of the page as Bootstrap's whole list does", async () => {
    const {lists, widths} = JSON.parse(await run.app.evaluate(MEASURE));
    assert.notEqual(lists.page, lists.bootstrap, "the page's list is its own");
    assert.deepEqual(widths.page, widths.bootstrap);
    assert.equal(run.app.stderr, "");
  });
});
