// Real drags between X clients: a small GTK window (tools/drag_source) that
// offers given data as another program would, and a pointer drag through the X
// server with xdotool: press, move in steps, release.

import {spawn} from "node:child_process";

import {toolPath} from "./paths.mjs";
import {waitFor} from "./wait.mjs";

/// Starts a drag source window at screen position `at` offering `offers`
/// (["text/uri-list=…", "text=…", "image/png=@FILE"], see drag_source.cc);
/// resolves once it is mapped. `center` is where a drag from it starts;
/// `reported(line)` waits for one of its reports ("end", "failed 1" …).
export async function startDragSource(display, at, offers) {
  const child = spawn(toolPath("drag_source"), [String(at.x), String(at.y), ...offers], {
    env: {...process.env, DISPLAY: display},
    stdio: ["ignore", "pipe", "pipe"],
  });
  const ended = new Promise((resolve) => child.once("exit", resolve));
  const lines = [];
  let text = "";
  let errors = "";
  child.stdout.on("data", (chunk) => {
    text += chunk;
    lines.push(...text.split("\n").slice(0, -1).slice(lines.length));
  });
  child.stderr.on("data", (chunk) => (errors += chunk));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill("SIGTERM");
    await ended;
  };
  const reported = (line) => waitFor(() => {
    if (child.exitCode !== null) throw new Error(`drag_source ended: ${errors}`);
    return lines.includes(line);
  }, {what: `the drag source to report "${line}" (it reported: ${lines.join(", ")})`});
  try {
    await waitFor(() => {
      if (child.exitCode !== null) throw new Error(`drag_source ended: ${errors}`);
      return lines.some((line) => line.startsWith("ready "));
    }, {what: "the drag source's window"});
  } catch (error) {
    await stop();
    throw error;
  }
  // The window is 96 × 96 where it was asked to be: no window manager moves it.
  return {center: {x: at.x + 48, y: at.y + 48}, lines, reported, stop};
}

/// Drags with the left button from `from` to `to` (screen positions) through
/// `app`'s X server, in `steps` moves, each waited for. `beforeRelease` runs
/// with the button still down over `to`: it waits until the destination has
/// seen the pointer there, so the release drops where it should.
export async function drag(app, from, to, {steps = 12, beforeRelease = async () => {}} = {}) {
  await app.moveTo(from);
  await app.xdotool("mousedown", "1");
  try {
    for (let step = 1; step <= steps; step++) {
      await app.moveTo({
        x: Math.round(from.x + ((to.x - from.x) * step) / steps),
        y: Math.round(from.y + ((to.y - from.y) * step) / steps),
      });
    }
    await beforeRelease();
  } finally {
    await app.xdotool("mouseup", "1");
  }
}
