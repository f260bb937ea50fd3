// The accessibility tree of a running program as a screen reader reads it:
// AT-SPI over a D-Bus session bus of the test's own, read with python3-gi.

import {spawn} from "node:child_process";
import {mkdtempSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";

import {run} from "./run_tool.mjs";
import {giveTo} from "./user.mjs";
// Dumps the accessible tree of the application with the given process id as
// JSON: role, name, states, object attributes, text, screen extents, key
// bindings of actions. The web view's contents are left out unless the second
// argument is "page". A role is named by its number in AT-SPI's enumeration,
// which every version keeps, with the names of 2.46: 2.56 calls role 43 (a push
// button) "button", in its display name and its enumeration's nick alike.
const A11Y_DUMP = String.raw`
import json, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

page = len(sys.argv) > 2 and sys.argv[2] == "page"
RENAMED = {43: "push button"}

def describe(node):
    role = int(node.get_role())
    entry = {"role": RENAMED.get(role) or Atspi.role_get_name(role), "name": node.get_name(),
             "states": sorted(s.value_nick for s in node.get_state_set().get_states()),
             "attributes": node.get_attributes() or {}}
    # Called on the interface, not the object: newer PyGObject resolves
    # node.get_text to an older method of Accessible's that takes no range.
    if node.get_text_iface() is not None:
        entry["text"] = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    try:
        box = node.get_extents(Atspi.CoordType.SCREEN)
        entry["box"] = {"x": box.x, "y": box.y, "width": box.width, "height": box.height}
    except Exception:
        pass
    try:
        entry["keys"] = [Atspi.Action.get_key_binding(node, i) for i in range(Atspi.Action.get_n_actions(node))]
    except Exception:
        pass
    children = [node.get_child_at_index(i) for i in range(node.get_child_count())]
    entry["children"] = [] if entry["role"] == "scroll pane" and not page else [
        describe(child) for child in children if child is not None]
    return entry

desktop = Atspi.get_desktop(0)
apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
print(json.dumps([describe(a) for a in apps if a is not None and a.get_process_id() == int(sys.argv[1])]))
`;

// A session bus that starts no service on demand.
const PLAIN_BUS = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

/// A D-Bus session bus of our own: a program launched with `env` set to
/// { NO_AT_BRIDGE: "0", DBUS_SESSION_BUS_ADDRESS: address } publishes its
/// accessibility tree there, where accessibleTree reads it. The services the
/// bus starts on demand (the accessibility bus among them) inherit `env`, but
/// for the X display and the runtime folder.
/// With `services` false it starts none: no accessibility bus, whose launcher
/// would leave its address on the X display's root window once it ends.
/// Given `user` (user.mjs), the bus is that user's, as a session's bus is its
/// user's: the bus lets no other user in.
export async function startSessionBus({env = process.env, services = true, user = null} = {}) {
  const folder = mkdtempSync(join(tmpdir(), "zevrin-bus-"));
  const config = services ? ["--session"] : ["--config-file", join(folder, "bus.conf")];
  if (!services) writeFileSync(join(folder, "bus.conf"), PLAIN_BUS);
  giveTo(user, folder);
  // The accessibility bus's launcher puts its address on the root window of
  // its DISPLAY, where a program on that display looks before it asks the
  // session bus: a display inherited from the caller (one since gone, whose
  // number the X server of a test beside this one may get next) would hand
  // that test's program this bus. Without one, a program finds it through
  // this session bus alone. The launcher makes its socket in the runtime
  // folder: one of its own, or sessions side by side would take each other's
  // socket, or the socket of the caller's own desktop.
  const daemonEnv = {...env, XDG_RUNTIME_DIR: folder};
  delete daemonEnv.DISPLAY;
  const daemon = spawn("dbus-daemon", [...config, "--nofork", "--print-address=1"], {
    env: daemonEnv,
    stdio: ["ignore", "pipe", "ignore"],
    ...(user?.switches ? {uid: user.uid, gid: user.gid} : {}),
  });
  const ended = new Promise((resolve) => daemon.once("exit", resolve));
  ended.then(() => rmSync(folder, {recursive: true, force: true}));
  let printed = "";
  const address = await new Promise((resolve, reject) => {
    daemon.once("exit", () => reject(new Error("dbus-daemon ended")));
    daemon.stdout.on("data", (chunk) => {
      printed += chunk;
      if (printed.includes("\n")) resolve(printed.trim());
    });
  });
  return {
    address,
    /// The accessible applications of process `pid` (one, once it has
    /// registered); with `page`, the web view's contents too.
    async accessibleTree(pid, {page = false} = {}) {
      const args = ["-W", "ignore", "-c", A11Y_DUMP, String(pid), ...(page ? ["page"] : [])];
      const {stdout} = await run("/usr/bin/python3", args, {
        env: {...process.env, DBUS_SESSION_BUS_ADDRESS: address},
        maxBuffer: 16 * 1024 * 1024,
      });
      return JSON.parse(stdout);
    },
    /// Ends the bus; resolves once it has ended.
    stop() {
      if (daemon.exitCode === null && daemon.signalCode === null) daemon.kill("SIGTERM");
      return ended;
    },
  };
}

/// Every node of the tree below and including `node` for which `predicate` holds, in document order.
export function findAll(node, predicate, found = []) {
  if (predicate(node)) found.push(node);
  for (const child of node.children ?? []) findAll(child, predicate, found);
  return found;
}
