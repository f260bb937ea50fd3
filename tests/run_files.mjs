// Runs test files side by side, each in a `node --test` process of its own
// (with this process's Node.js options), its whole TAP output kept in a log.
// Prints a line for each file as it ends, the failed tests of a file that
// failed, and last the counts of all the files in the test runner's own words
// ("# pass N", "# fail N", "# cancelled N", "# skipped N", "# todo N"). Exits
// non-zero unless every test of every file passed.
//
//   node [NODE-OPTIONS] tests/run_files.mjs [--jobs N] [--logs FOLDER]
//        [--in-turn TEXT] [--hold NAME=MARKER]... [--minutes M] FILE-OR-FOLDER...
//
// --jobs N        how many files run at once (default 1)
// --logs FOLDER   where each file's log goes (default: a new temporary folder)
// --in-turn TEXT  the files whose name holds TEXT run one after another and
//                 first, as one of the N: they share something that only one
//                 process may hold at a time (the user's one screen reader)
// --hold NAME=MARKER  the file named NAME starts only once MARKER exists
//                 (what it tests is still being built)
// --minutes M     how long one file may run before it is stopped and fails
//                 (default 20): a test that waits for ever must not hold up
//                 the run
// A folder stands for the *.test.mjs files in it.

import {spawn} from "node:child_process";
import {createWriteStream, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, statSync} from "node:fs";
import {tmpdir} from "node:os";
import {basename, join, relative} from "node:path";

const COUNTS = ["pass", "fail", "cancelled", "skipped", "todo"];

function parseArguments(argv) {
  const options = {jobs: 1, logs: null, inTurn: null, holds: new Map(), budget: 20 * 60000, paths: []};
  for (let i = 0; i < argv.length; i++) {
    const argument = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${argument} needs a value`);
      return argv[++i];
    };
    if (argument === "--jobs") {
      options.jobs = Number(value());
      if (!Number.isInteger(options.jobs) || options.jobs < 1) throw new Error("--jobs needs a whole number above 0");
    } else if (argument === "--minutes") {
      options.budget = Number(value()) * 60000;
      if (!(options.budget > 0)) throw new Error("--minutes needs a number above 0");
    } else if (argument === "--logs")
      options.logs = value();
    else if (argument === "--in-turn")
      options.inTurn = value();
    else if (argument === "--hold") {
      const [name, marker] = value().split(/=(.*)/s);
      if (!name || !marker) throw new Error("--hold needs NAME=MARKER");
      options.holds.set(name, marker);
    } else if (argument.startsWith("--"))
      throw new Error(`unknown option ${argument}`);
    else
      options.paths.push(argument);
  }
  if (options.paths.length === 0) throw new Error("no test file given");
  return options;
}

function testFiles(paths) {
  return paths.flatMap((path) => {
    if (!existsSync(path)) throw new Error(`${path}: no such file or folder`);
    if (!statSync(path).isDirectory()) return [path];
    return readdirSync(path).filter((name) => name.endsWith(".test.mjs")).sort().map((name) => join(path, name));
  });
}

/// The counts that a TAP stream of node's test runner ends with.
function countsOf(tap) {
  return Object.fromEntries(COUNTS.map((name) => {
    const found = [...tap.matchAll(new RegExp(`^# ${name} (\\d+)$`, "gm"))];
    return [name, found.length > 0 ? Number(found.at(-1)[1]) : 0];
  }));
}

/// The lines of a TAP stream that tell what failed: each "not ok" line with
/// the diagnostic block below it, but for the stack.
function failuresOf(tap) {
  const lines = tap.split("\n");
  const out = [];
  for (let i = 0; i < lines.length; i++) {
    if (!/^\s*not ok \d+ - /.test(lines[i])) continue;
    out.push(lines[i]);
    if (lines[i + 1]?.trim() !== "---") continue;
    let stack = null;  // the stack's indentation, while in it
    for (i++; i < lines.length; i++) {
      const indent = lines[i].length - lines[i].trimStart().length;
      if (stack !== null && indent > stack) continue;
      stack = /^\s*stack: /.test(lines[i]) ? indent : null;
      if (stack === null) out.push(lines[i]);
      if (lines[i].trim() === "...") break;
    }
  }
  return out;
}

const minutes = (ms) => {
  const seconds = Math.round(ms / 1000);
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
};

// Every file's process group, for ending them all when the run is stopped.
const groups = new Set();

/// The processes of process group `group` but its leader, as "program (pid)".
function othersOfGroup(group) {
  return readdirSync("/proc").filter((name) => /^\d+$/.test(name) && Number(name) !== group).flatMap((pid) => {
    try {
      // The fields after the command's name, which may hold anything but ends in ")".
      const fields = readFileSync(`/proc/${pid}/stat`, "latin1").split(") ").at(-1).split(" ");
      if (Number(fields[2]) !== group) return [];
      const program = readFileSync(`/proc/${pid}/cmdline`, "latin1").split("\0")[0];
      return [`${basename(program) || "?"} (${pid})`];
    } catch {
      return [];  // ended meanwhile
    }
  });
}

function endGroup(pid, signal) {
  try {
    process.kill(-pid, signal);
  } catch {
    // the group has ended
  }
}

/// Runs one file in a process group of its own. Its test process's exit ends
/// it: whatever of the group is still there then (a program a test left
/// running, which may hold the output open for ever) is killed, and named in
/// the log. A file still running after `budget` ms is stopped and fails.
function runFile(file, logs, budget) {
  const log = join(logs, `${basename(file)}.log`);
  const output = createWriteStream(log);
  const started = Date.now();
  const child = spawn(process.execPath, [...process.execArgv, "--test", "--test-reporter=tap", file], {
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
  });
  groups.add(child.pid);
  child.stdout.pipe(output, {end: false});
  child.stderr.pipe(output, {end: false});
  return new Promise((resolve) => {
    const notes = [];
    const overtime = setTimeout(() => {
      notes.push(`run_files: stopped after ${minutes(budget)}, not ended; its processes: ${
          othersOfGroup(child.pid).join(", ") || "none"}`);
      endGroup(child.pid, "SIGTERM");
      setTimeout(() => endGroup(child.pid, "SIGKILL"), 10000).unref();
    }, budget);
    const done = (status) => {
      clearTimeout(overtime);
      groups.delete(child.pid);
      output.end(
          notes.map((note) => `${note}\n`).join(""),
          () => resolve({file, log, notes, status: notes.length > 0 ? 1 : status, took: Date.now() - started}));
    };
    child.once("error", (error) => {
      notes.push(error.message);
      done(1);
    });
    child.once("exit", (status, signal) => {
      if (signal) notes.push(`ended by ${signal}`);
      // Its output still in the pipes is read first; a process of the group
      // that holds them open is given a little time, then killed.
      let closed = false;
      const close = () => {
        if (closed) return;
        closed = true;
        clearTimeout(grace);
        endGroup(child.pid, "SIGKILL");
        done(signal ? 1 : status);
      };
      const grace = setTimeout(() => {
        notes.push(`run_files: processes it started held its output open after it ended, and were killed: ${
            othersOfGroup(child.pid).join(", ")}`);
        child.stdout.destroy();
        child.stderr.destroy();
        close();
      }, 10000);
      child.once("close", close);
    });
  });
}

function report(result) {
  const tap = readFileSync(result.log, "utf8");
  const counts = countsOf(tap);
  // A file that ended badly with no test counted as failed (it crashed, or its
  // set-up threw) counts as one failure.
  const notPassed = COUNTS.slice(1).reduce((sum, name) => sum + counts[name], 0);
  if (result.status !== 0 && notPassed === 0) counts.fail += 1;
  const said = {fail: "failed"};
  const words = [
    `${counts.pass} passed`,
    ...COUNTS.slice(1).filter((name) => counts[name] > 0).map((name) => `${counts[name]} ${said[name] ?? name}`),
  ];
  const good = result.status === 0 && notPassed === 0;
  const line = `${good ? "ok  " : "FAIL"} ${relative(process.cwd(), result.file)}: ${words.join(", ")} (${
      minutes(result.took)})`;
  console.log(good ? line : `${line}; its log: ${relative(process.cwd(), result.log)}`);
  if (!good)
    for (const failure of [...result.notes, ...failuresOf(tap)]) console.log(`    ${failure}`);
  return counts;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  // The files' process groups are their own: a run stopped ends them too.
  for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"])
    process.once(signal, () => {
      for (const group of groups) endGroup(group, "SIGKILL");
      process.exit(130);
    });
  const files = testFiles(options.paths);
  const logs = options.logs ?? mkdtempSync(join(tmpdir(), "zevrin-test-logs-"));
  mkdirSync(logs, {recursive: true});

  const inTurn = (file) => options.inTurn !== null && basename(file).includes(options.inTurn);
  // The longest files first, so that the last to end ends soon after the
  // others; a file's size stands for its length.
  const bySize = (a, b) => statSync(b).size - statSync(a).size;
  const turnQueue = files.filter(inTurn).sort(bySize);
  const queue = files.filter((file) => !inTurn(file)).sort(bySize);
  const held = (file) => {
    const marker = options.holds.get(basename(file));
    return marker !== undefined && !existsSync(marker);
  };

  const totals = Object.fromEntries(COUNTS.map((name) => [name, 0]));
  let failed = false;
  const finish = (result) => {
    const counts = report(result);
    for (const name of COUNTS) totals[name] += counts[name];
    if (result.status !== 0 || COUNTS.slice(1).some((name) => counts[name] > 0)) failed = true;
  };

  const running = new Set();
  let turnRunning = false;
  const startNext = () => {
    while (running.size < options.jobs) {
      let file;
      if (!turnRunning && turnQueue.length > 0) {
        file = turnQueue.shift();
        turnRunning = true;
      } else {
        const index = queue.findIndex((candidate) => !held(candidate));
        if (index < 0) return;
        [file] = queue.splice(index, 1);
      }
      const turn = inTurn(file);
      const job = runFile(file, logs, options.budget).then((result) => {
        running.delete(job);
        if (turn) turnRunning = false;
        finish(result);
      });
      running.add(job);
    }
  };
  for (;;) {
    startNext();
    if (running.size === 0 && queue.length === 0 && turnQueue.length === 0) break;
    // A held file is looked at again every half second.
    await Promise.race([...running, new Promise((resolve) => setTimeout(resolve, 500))]);
  }

  for (const name of COUNTS) console.log(`# ${name} ${totals[name]}`);
  process.exitCode = failed ? 1 : 0;
}

main().catch((error) => {
  console.error(`run_files: ${error.message}`);
  process.exitCode = 2;
});
