// Fake launcher programs (xdg-open and the like) that record how they were
// started, for tests of what the program starts: each is a copy of
// tools/fake_launcher.sh under the launcher's name.

import {chmodSync, copyFileSync, mkdtempSync, readdirSync, readFileSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {dirname, join} from "node:path";
import {fileURLToPath} from "node:url";

import {processesWhere} from "./runs.mjs";
import {waitFor} from "./wait.mjs";

const FAKE_LAUNCHER = join(dirname(fileURLToPath(import.meta.url)), "tools", "fake_launcher.sh");

/// A folder put first on PATH holding fake launcher programs that record their
/// arguments, one file per run, so a test sees exactly what was started.
export function fakeLaunchers(names = ["xdg-open"]) {
  const folder = mkdtempSync(join(tmpdir(), "zevrin-launchers-"));
  for (const name of names) {
    const script = join(folder, name);
    copyFileSync(FAKE_LAUNCHER, script);
    chmodSync(script, 0o755);
  }
  return {
    folder,
    /// Each run's program and arguments; `withEnvironment` adds the environment it was started with.
    async runs({withEnvironment = false} = {}) {
      return readdirSync(folder).filter((file) => /^log\.\d+$/.test(file)).map((file) => {
        const text = readFileSync(join(folder, file), "utf8");
        const newline = text.indexOf("\n");
        const args = text.slice(newline + 1).split("\0");
        args.pop();
        const run = {program: text.slice(0, newline), args};
        if (withEnvironment) {
          const entries = readFileSync(join(folder, `${file}.env`), "utf8").split("\0").filter(Boolean);
          run.env = Object.fromEntries(
              entries.map((entry) => [entry.slice(0, entry.indexOf("=")), entry.slice(entry.indexOf("=") + 1)]));
        }
        return run;
      });
    },
    /// Resolves once no launcher of this folder runs: every run started so far has
    /// been recorded.
    async idle() {
      const inFolder = (proc) => proc.cmdline().some((arg) => arg.startsWith(`${folder}/`));
      await waitFor(() => processesWhere(inFolder).length === 0, {what: "the launchers to end"});
    },
    remove() {
      rmSync(folder, {recursive: true, force: true});
    },
  };
}
