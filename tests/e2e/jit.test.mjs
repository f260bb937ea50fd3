// The page's scripts run in the web process, which keeps JavaScriptCore's JIT
// (the typing needs it); the program's own process runs none, and starts
// JavaScriptCore without it. Read from /proc: the JIT's executable memory is
// an anonymous mapping that may be executed, which nothing else maps.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import {describe, test} from "node:test";

import {webProcessOf} from "./confinement.mjs";
import {driverFor, showing} from "./counter_driver.mjs";
import {MARK} from "./runs.mjs";
import {sharedRun} from "./test_hooks.mjs";

// /proc/PID/maps: address range, permissions, offset, device, inode and, for
// a file or a named region, its path.
const mapsJitMemory = (pid) => readFileSync(`/proc/${pid}/maps`, "latin1").split("\n").some((line) => {
  const fields = line.trim().split(/\s+/);
  return fields.length === 5 && fields[1].includes("x");
});

describe("JavaScriptCore's JIT", () => {
  const mark = `jit-${process.pid}`;
  const run = sharedRun({env: {[MARK]: mark}});
  const {shows, focusField} = driverFor(run);

  test("is the web process's alone, and the page counts with real keys", async () => {
    const web = await webProcessOf(mark);
    await focusField(5000);
    await run.app.type("12");
    await shows(showing({5000: ["12", "රු60,000"]}, "රු60,000"));
    assert.equal(mapsJitMemory(web), true, "the web process has the JIT's memory");
    assert.equal(mapsJitMemory(run.app.child.pid), false, "the program has the JIT's memory");
    assert.equal(run.app.stderr, "");
  });
});
