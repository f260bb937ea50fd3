// Text that another program offers on an X selection, as after a copy
// (CLIPBOARD) or a mouse selection (PRIMARY) there: xclip holds it in the
// foreground for as long as a test needs it.

import {spawn} from "node:child_process";

import {SELECTION_READ_MS} from "./limits.mjs";
import {run} from "./run_tool.mjs";
import {waitFor} from "./wait.mjs";

/// Makes xclip own `selection` ("clipboard" or "primary") with `text`;
/// resolves once the X server hands that text to a reader. `stop()` ends xclip
/// (it ends by itself when another program takes the selection).
export async function offerText(display, selection, text) {
  const env = {...process.env, DISPLAY: display};
  const owner = spawn("xclip", ["-quiet", "-selection", selection], {env, stdio: ["pipe", "ignore", "ignore"]});
  const ended = new Promise((resolve) => owner.once("exit", resolve));
  owner.stdin.end(text);
  const stop = async () => {
    if (owner.exitCode === null && owner.signalCode === null) owner.kill("SIGTERM");
    await ended;
  };
  try {
    await waitFor(
        async () => {
          if (owner.exitCode !== null) throw new Error(`xclip ended with ${owner.exitCode}`);
          return (await selectionText(display, selection)) === text;  // null: not taken yet
        },
        {what: `xclip to hold ${JSON.stringify(text)} on the ${selection} selection`},
    );
  } catch (error) {
    await stop();
    throw error;
  }
  return {stop};
}

/// The text that `selection` ("clipboard" or "primary") holds now, as a program
/// pasting it would get it; null while no program owns it.
export async function selectionText(display, selection) {
  try {
    const {stdout} = await run(
        "xclip", ["-o", "-selection", selection],
        {env: {...process.env, DISPLAY: display}, timeout: SELECTION_READ_MS});
    return stdout;
  } catch {
    return null;
  }
}
