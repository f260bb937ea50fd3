// Bootstrap's style sheet is in the source tree, as the page's layout places it
// (ui/css/bootstrap.min.css), so that a build needs no network. It must stay
// byte for byte the dist/css/bootstrap.min.css of Bootstrap's 5.3.0-alpha1 npm
// package: its SHA-256, taken from that package, is kept beside this file in
// the form `sha256sum -c` reads.

import assert from "node:assert/strict";
import {createHash} from "node:crypto";
import {readFileSync} from "node:fs";
import {describe, it} from "node:test";

const file = (path) => new URL("../../" + path, import.meta.url);
const [recordedHash, recordedPath] =
    readFileSync(file("tests/page/bootstrap.min.css.sha256"), "utf8").trim().split(/\s+/);
const sheet = readFileSync(file(recordedPath));

describe("Bootstrap's style sheet", () => {
  it("is byte for byte the npm package's file: its SHA-256 and size as recorded", () => {
    assert.equal(recordedPath, "ui/css/bootstrap.min.css");
    assert.equal(createHash("sha256").update(sheet).digest("hex"), recordedHash);
    assert.equal(sheet.length, 220780);
  });

  it("keeps its notice: version, copyright and licence, at its head", () => {
    const notice = sheet.toString("utf8").match(/^@charset "UTF-8";\/\*!\n([^]*?)\*\//)?.[1] ?? "";
    assert.match(notice, /^ \* Bootstrap {2}v5\.3\.0-alpha1 \(https:\/\/getbootstrap\.com\/\)$/m);
    assert.match(notice, /^ \* Copyright 2011-2022 The Bootstrap Authors$/m);
    assert.match(notice, /^ \* Licensed under MIT /m);
  });
});
