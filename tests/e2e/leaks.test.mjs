// One start-to-Quit run of the sanitized build under LeakSanitizer: no memory
// that the program's own code allocates, or asks a library to allocate for it,
// is left unreleased. GTK, fontconfig and the engine keep process-lifetime
// allocations of their own; those are not the program's and are not counted.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {existsSync, mkdtempSync, readdirSync, readFileSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";
import {after, before, describe, it} from "node:test";

import {launch} from "./app.mjs";
import {startDisplay} from "./desktop_servers.mjs";
import {leaksOfOurCode} from "./leak_report.mjs";
import {sourceDir} from "./paths.mjs";

const sanitized = process.env.ZEVRIN_ASAN_EXECUTABLE ?? join(sourceDir, "build-asan", "host", "zevrin");

describe("a start-to-Quit run under LeakSanitizer", {skip: !existsSync(sanitized) && "no sanitized build"}, () => {
  let display;
  let logs;
  before(async () => {
    display = await startDisplay();
    logs = mkdtempSync(join(tmpdir(), "zevrin-lsan-"));
  });
  after(async () => {
    await display?.stop();
    rmSync(logs, {recursive: true, force: true});
  });

  it("leaks nothing that the program's own code allocated", async () => {
    const app = await launch(display.display, {
      program: sanitized,
      env: {
        ASAN_OPTIONS:
            `detect_leaks=1:exitcode=0:fast_unwind_on_malloc=0:malloc_context_size=40:log_path=${logs}/report`,
        LSAN_OPTIONS: "exitcode=0:max_leaks=0",
      },
    });
    // Exercise the bridge once, so its allocations are part of the run.
    assert.deepEqual(await app.invoke("foo"), {error: "Command foo not found", type: "string"});
    await app.key("ctrl+q");
    assert.deepEqual(await app.exit({timeout: 60000}), {code: 0, signal: null});
    const reports = readdirSync(logs).map((file) => readFileSync(join(logs, file), "utf8"));
    const ownLeaks = reports.flatMap(leaksOfOurCode);
    assert.deepEqual(ownLeaks, []);
  });
});
