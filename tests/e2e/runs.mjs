// A run's processes as /proc tells of them, and what a run leaves in its HOME.
// A run is known by a variable in its environment, which the engine's helper
// processes inherit, so that a test sees when all of the run has ended.

import {readdirSync, readFileSync, rmSync} from "node:fs";
import {basename, join, relative} from "node:path";

import {RUN_END_MS} from "./limits.mjs";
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
const processesWith = (entry) => processesWhere((proc) => proc.environ().includes(entry));

/// The live processes for which `test(proc)` holds: [{ pid, program, args }].
/// `proc` reads what /proc has of one process as it is asked for: `environ()`
/// and `cmdline()` (lists of texts), `comm()` (its name) and `uid()`. The one
/// scan of /proc in the harness.
export function processesWhere(test) {
  return readdirSync("/proc").filter((name) => /^\d+$/.test(name)).flatMap((pid) => {
    const read = (file) => readFileSync(`/proc/${pid}/${file}`, "latin1");
    const proc = {
      environ: () => read("environ").split("\0"),
      cmdline: () => read("cmdline").split("\0").slice(0, -1),
      comm: () => read("comm").trimEnd(),
      uid: () => Number(/^Uid:\s+(\d+)/m.exec(read("status"))[1]),
    };
    try {
      if (!test(proc)) return [];
      // An ended process not yet waited for has an empty command line: its program is "".
      const [program = "", ...args] = proc.cmdline();
      return [{pid: +pid, program, args}];
    } catch {
      return [];  // ended meanwhile
    }
  });
}

/// Resolves once `find()` (processesWhere's answer) finds nothing. Those still
/// there after RUN_END_MS are killed, and the call fails naming them: the
/// test file still ends.
export async function endOrKill(find, what) {
  try {
    await waitFor(() => find().length === 0, {what, timeout: RUN_END_MS});
  } catch (error) {
    const left = find();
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

/// Resolves once every process of the launch `launchId` has ended (endOrKill).
const endOfLaunch = (launchId) => endOrKill(() => processesWith(`${LAUNCH}=${launchId}`), "the run's processes to end");
