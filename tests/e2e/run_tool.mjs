// Runs a short-lived tool (xdotool, xprop, gsettings, the accessibility
// dumper, ...) to its end and resolves with its output, as execFile does. A
// tool that has not ended within its time (30 s unless the caller gives
// `timeout`) is killed and the call fails: xdotool's --sync waits, for one,
// wait for ever for a window that went away, and a test file must end.

import {execFile} from "node:child_process";
import {promisify} from "node:util";

import {TOOL_MS} from "./limits.mjs";

const execFileAsync = promisify(execFile);

export async function run(program, args = [], options = {}) {
  const timeout = options.timeout ?? TOOL_MS;
  try {
    return await execFileAsync(program, args, {...options, timeout, killSignal: "SIGKILL"});
  } catch (error) {
    if (error.killed && error.signal === "SIGKILL" && error.code === null)
      error.message = `${program} ${args.join(" ")}: did not end within ${timeout / 1000} s`;
    throw error;
  }
}
