// What an X server tells of its windows and the pointer, and real input sent
// through it (xdotool, over XTEST), as a test reads and drives a program's
// window on `display`.

import {existsSync} from "node:fs";

import {toolPath} from "./paths.mjs";
import {run} from "./run_tool.mjs";
import {waitFor} from "./wait.mjs";

/// Runs an X11 client program (xdotool, xprop, ...) on `display`; resolves with its output.
export async function x11(display, program, ...args) {
  const {stdout} = await run(program, args, {env: {...process.env, DISPLAY: display, LC_ALL: "C.UTF-8"}});
  return stdout;
}

/// Runs xdotool on `display`; resolves with what run() gives ({stdout, stderr}).
export function xdotool(display, ...args) {
  return run("xdotool", args, {env: {...process.env, DISPLAY: display}});
}

/// xdotool's `--shell` output ("X=1\nY=2\n...") as an object of its texts.
const shellValues = (stdout) => Object.fromEntries(stdout.trim().split("\n").map((line) => line.split("=")));

/// A window's place and size on the screen: {x, y, width, height}.
export async function geometryOf(display, id) {
  const v = shellValues(await x11(display, "xdotool", "getwindowgeometry", "--shell", id));
  return {x: +v.X, y: +v.Y, width: +v.WIDTH, height: +v.HEIGHT};
}

/// The mapped, viewable windows that an xdotool search finds, as its ids. GTK
/// makes and drops helper windows while it starts, and a search that meets one
/// as it goes fails (BadWindow): that counts as none found, like no match at all.
async function visibleWindows(display, ...criteria) {
  try {
    const {stdout} = await xdotool(display, "search", "--onlyvisible", ...criteria);
    return stdout.trim().split("\n").filter(Boolean);
  } catch {
    return [];
  }
}

// The instance name in the WM_CLASS of the program's windows: its identifier.
const PROGRAM_CLASS = "lk.zevrin.zevrin";

/// The mapped, viewable X windows of process `pid`, as xdotool ids, found by
/// the _NET_WM_PID that GTK sets on each window before it maps it. Where none
/// is found, a window of the program's that lacks the property fails the call
/// at once: GTK sets none while it takes itself to run in a Flatpak sandbox (a
/// file /.flatpak-info), and no window of any GTK program could be found by
/// its process, a wait for one only ever timing out.
export async function visibleWindowsOf(display, pid) {
  const found = await visibleWindows(display, "--pid", String(pid));
  if (found.length === 0)
    for (const id of await visibleWindows(display, "--classname", `^${PROGRAM_CLASS.replaceAll(".", "\\.")}$`)) {
      const property = await x11(display, "xprop", "-id", id, "_NET_WM_PID").catch(() => "= gone");
      if (!property.includes("=")) {
        const flatpakInfo = existsSync("/.flatpak-info") ? "; /.flatpak-info exists: remove it" : "";
        throw new Error(
            `window ${id} of ${PROGRAM_CLASS} has no _NET_WM_PID, so no window can be found by its process` +
            ` (GTK sets none where it takes itself to run in a Flatpak sandbox${flatpakInfo})`);
      }
    }
  return found;
}

/// Gives window `id` the keyboard focus; resolves once the server has given it.
export async function focusWindow(display, id) {
  await xdotool(display, "windowfocus", "--sync", id);
}

/// Real key presses into window `id`, e.g. pressKeys(display, id, ["ctrl+q"]).
export async function pressKeys(display, id, keys) {
  await focusWindow(display, id);
  await xdotool(display, "key", "--clearmodifiers", ...keys);
}

/// Types `text` into window `id`, one key after another.
export async function typeText(display, id, text) {
  await focusWindow(display, id);
  await xdotool(display, "type", "--delay", "30", text);
}

/// Where the pointer is on the screen: {x, y}.
export async function pointerAt(display) {
  const values = shellValues((await xdotool(display, "getmouselocation", "--shell")).stdout);
  return {x: +values.X, y: +values.Y};
}

/// Moves the pointer to a screen position; resolves once the server has it there.
export async function movePointer(display, {x, y}) {
  // "mousemove --sync" waits for the pointer to move, forever when it is already
  // there: ask the server where the pointer is instead.
  await xdotool(display, "mousemove", String(x), String(y));
  await waitFor(
      async () => {
        const at = await pointerAt(display);
        return at.x === x && at.y === y;
      },
      {what: `the pointer at ${x}, ${y}`},
  );
}

/// A click of the first button at a screen position in window `id`, with
/// `modifiers` (xdotool's key names) held down.
export async function clickAt(display, id, point, modifiers = []) {
  await focusWindow(display, id);
  await movePointer(display, point);
  for (const modifier of modifiers) await xdotool(display, "keydown", modifier);
  await xdotool(display, "click", "1");
  for (const modifier of modifiers) await xdotool(display, "keyup", modifier);
}

/// Asks window `id` to close as a window manager would (WM_DELETE_WINDOW).
export async function askToClose(display, id) {
  await run(toolPath("send_wm_delete"), [id], {env: {...process.env, DISPLAY: display}});
}
