// axe-core, the accessibility rule engine, run in the live page of a running
// program (see app.mjs): its WCAG A, AA and AAA rules, as the page stands.

import {readFileSync} from "node:fs";
import {createRequire} from "node:module";

const source = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

// The inspector closes its socket on a message of some 650 kB, the size of
// axe's script: it goes over in pieces, and the page puts them together.
const PIECE = 50 * 1024;

// Every level of the WCAG 2.0, 2.1 and 2.2 rules (axe's tags for them).
const WCAG_LEVELS = ["wcag2a", "wcag2aa", "wcag2aaa", "wcag21a", "wcag21aa", "wcag22aa"];

/// Loads axe into the page once; a page loaded afresh needs it again.
async function installAxe(app) {
  if (await app.evaluate(`typeof axe === "object"`)) return;
  await app.evaluate(`window.__axeSource = []`);
  for (let at = 0; at < source.length; at += PIECE)
    await app.evaluate(`__axeSource.push(${JSON.stringify(source.slice(at, at + PIECE))}), true`);
  await app.evaluate(`(0, eval)(__axeSource.join("")), delete window.__axeSource`);
}

/// The violations of axe's WCAG rules in the page now, but for the rules
/// named in `except`: [{id, impact, nodes: [{target, summary}]}].
export async function axeViolations(app, {except = []} = {}) {
  await installAxe(app);
  return app.evaluate(
      `axe.run(document, {runOnly: {type: "tag", values: ${JSON.stringify(WCAG_LEVELS)}},
                          rules: Object.fromEntries(${JSON.stringify(except)}.map((id) => [id, {enabled: false}])),
                          resultTypes: ["violations"]})
         .then(({violations}) => violations.map(({id, impact, nodes}) => ({
           id, impact, nodes: nodes.map(({target, failureSummary}) => ({target: target.join(" "), summary: failureSummary})),
         })))`,
      {awaitPromise: true});
}
