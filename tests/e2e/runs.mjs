// A run's processes as /proc tells of them, and what a run leaves in its HOME.
// A run is known by a variable in its environment, which the engine's helper
// processes inherit, so that a test sees when all of the run has ended.

import {readdirSync, readFileSync, rmSync} from "node:fs";
import {basename, join, relative} from "node:path";

import {waitFor} from "./wait.mjs";

/// An environment variable a test can give one run; the engine's helper
/// processes inherit it, so the test can see when all of the run has ended.
export const MARK = "ZEVRIN_E2E_RUN";

/// A variable that marks every process of one launch, for the launcher alone:
/// a test's MARK may be shared with programs the test starts beside the run.
export const LAUNCH = "ZEVRIN_E2E_LAUNCH";

/// The live processes whose environment holds MARK=`value`: [{ pid, program, args }].
export function processesOfRun(value) {
  return processesWith(`${MARK}=${value}`);
}

/// The live processes whose environment holds `entry` ("NAME=value").
function processesWith(entry) {
  return readdirSync("/proc").filter((name) => /^\d+$/.test(name)).flatMap((pid) => {
    try {
      if (!readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").includes(entry)) return [];
      // An ended process not yet waited for has an empty command line: its program is "".
      const [program = "", ...args] = readFileSync(`/proc/${pid}/cmdline`, "latin1").split("\0").slice(0, -1);
      return [{pid: +pid, program, args}];
    } catch {
      return [];  // ended meanwhile
    }
  });
}

export async function nothingLeftOf(value) {
  await waitFor(() => processesOfRun(value).length === 0, {what: "the run's processes to end"});
}

/// Every file and folder under `folder`, as sorted paths relative to it (folders end in "/").
export function filesUnder(folder) {
  try {
    return readdirSync(folder, {recursive: true, withFileTypes: true})
        .map(
            (entry) =>
                join(relative(folder, entry.path ?? entry.parentPath), entry.name) + (entry.isDirectory() ? "/" : ""))
        .sort();
  } catch (error) {
    if (error.code === "ENOENT") return null;
    throw error;
  }
}

/// What every launch's HOME held after the run, where it was not what it held before: checked once
/// the run's every process has ended, and all of them again as the test file ends.
const homeChecks = [];
let readAsTheFileEnds = false;

/// Every HOME check so far, each settled to null or what differed. Asked for
/// once, as a test file registers its end-of-file check (test_hooks.mjs).
export function homeChecksSoFar() {
  readAsTheFileEnds = true;
  return () => Promise.all(homeChecks);
}

/// Under the test runner, fails unless the test file reads every HOME check
/// as it ends: without that, a run that leaves its HOME changed and is never
/// ended through `exit()` would pass.
export function requireHomeChecksAtEnd() {
  if (process.env.NODE_TEST_CONTEXT && !readAsTheFileEnds)
    throw new Error("a test file that launches the program imports test_hooks.mjs, which checks every HOME as it ends");
}

/// Starts the check of one launch's HOME (see checkHome) and keeps it for the
/// end of the test file.
export function watchHome(child, launchId, home, before, own) {
  const check = checkHome(child, launchId, home, before, own);
  homeChecks.push(check);
  return check;
}

/// Resolves once the process and every process it started have ended, with
/// nothing when `home` (if any) then holds what it held as the run began, else
/// what differs; the folders that the launcher made for the run (`own`) are
/// then removed.
async function checkHome(child, launchId, home, before, own) {
  // Its exit, not the end of its output: a process it started holds that
  // output for as long as it lives, and one that never ends is what the wait
  // below must report. A program that cannot be started raises "error" and
  // never "exit".
  await new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.once("exit", resolve);
    child.once("error", resolve);
  });
  try {
    await endOfLaunch(launchId);
    if (!home) return null;
    const now = filesUnder(home);
    return JSON.stringify(now) === JSON.stringify(before) ? null : {home, before, after: now};
  } catch (error) {
    return {home, error: error.message};
  } finally {
    for (const folder of own) rmSync(folder, {recursive: true, force: true});
  }
}

/// Resolves once every process of the launch `launchId` has ended. Those still
/// there after 30 s are named in the error and killed, so that the test file
/// still ends.
async function endOfLaunch(launchId) {
  try {
    await waitFor(() => processesWith(`${LAUNCH}=${launchId}`).length === 0, {
      what: "the run's processes to end",
      timeout: 30000,
    });
  } catch (error) {
    const left = processesWith(`${LAUNCH}=${launchId}`);
    for (const {pid} of left) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // ended meanwhile
      }
    }
    error.message += `: ${left.map(({pid, program}) => `${basename(program) || "?"} (${pid})`).join(", ")} still ran`;
    throw error;
  }
}
