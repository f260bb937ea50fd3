// Runs test files side by side, each in a `node --test` process of its own
// (with this process's Node.js options), its whole TAP output kept in a log.
// Prints a line for each file as it ends, the failed tests of a file that
// failed, and last the counts of all the files in the test runner's own words
// ("# pass N", "# fail N", "# cancelled N", "# skipped N", "# todo N"). Exits
// non-zero unless every test of every file passed.
//
//   node [NODE-OPTIONS] tests/run_files.mjs [--jobs N] [--logs FOLDER]
//        [--in-turn TEXT] [--hold NAME=MARKER]... FILE-OR-FOLDER...
//
// --jobs N        how many files run at once (default 1)
// --logs FOLDER   where each file's log goes (default: a new temporary folder)
// --in-turn TEXT  the files whose name holds TEXT run one after another and
//                 first, as one of the N: they share something that only one
//                 process may hold at a time (the user's one screen reader)
// --hold NAME=MARKER  the file named NAME starts only once MARKER exists
//                 (what it tests is still being built)
// A folder stands for the *.test.mjs files in it.

import {spawn} from "node:child_process";
import {createWriteStream, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, statSync} from "node:fs";
import {tmpdir} from "node:os";
import {basename, join, relative} from "node:path";

const COUNTS = ["pass", "fail", "cancelled", "skipped", "todo"];

function parseArguments(argv) {
  const options = {jobs: 1, logs: null, inTurn: null, holds: new Map(), paths: []};
  for (let i = 0; i < argv.length; i++) {
    const argument = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${argument} needs a value`);
      return argv[++i];
    };
    if (argument === "--jobs") {
      options.jobs = Number(value());
      if (!Number.isInteger(options.jobs) || options.jobs < 1) throw new Error("--jobs needs a whole number above 0");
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

function runFile(file, logs) {
  const log = join(logs, `${basename(file)}.log`);
  const output = createWriteStream(log);
  const started = Date.now();
  const child = spawn(process.execPath, [...process.execArgv, "--test", "--test-reporter=tap", file], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  child.stdout.pipe(output, {end: false});
  child.stderr.pipe(output, {end: false});
  return new Promise((resolve) => {
    child.once("error", (error) => {
      output.end(`${error.message}\n`);
      resolve({file, log, status: 1, took: Date.now() - started});
    });
    child.once("close", (status, signal) => {
      output.end(
          signal ? `ended by ${signal}\n` : "",
          () => resolve({file, log, status: signal ? 1 : status, took: Date.now() - started}));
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
    for (const failure of failuresOf(tap)) console.log(`    ${failure}`);
  return counts;
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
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
      const job = runFile(file, logs).then((result) => {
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
