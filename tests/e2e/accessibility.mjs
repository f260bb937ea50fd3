// GTK's accessibility tree (AT-SPI) of a running program, read on a D-Bus
// session bus of the test's own: what a screen reader sees of the window, its
// menus and, on request, the page inside the web view.

import { execFile, spawn } from "node:child_process";
import { promisify } from "node:util";

const run = promisify(execFile);

// Dumps the accessible tree of the application with the given process id as
// JSON: role, name, states, screen extents, key bindings of actions; the web
// view's contents only when the second argument is "1".
const A11Y_DUMP = String.raw`
import json, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def describe(node):
    entry = {"role": node.get_role_name(), "name": node.get_name(),
             "states": sorted(s.value_nick for s in node.get_state_set().get_states())}
    try:
        box = node.get_extents(Atspi.CoordType.SCREEN)
        entry["box"] = {"x": box.x, "y": box.y, "width": box.width, "height": box.height}
    except Exception:
        pass
    try:
        entry["keys"] = [Atspi.Action.get_key_binding(node, i) for i in range(Atspi.Action.get_n_actions(node))]
    except Exception:
        pass
    entry["children"] = [] if entry["role"] == "scroll pane" and not web else [
        describe(node.get_child_at_index(i)) for i in range(node.get_child_count())]
    return entry

web = sys.argv[2] == "1"
desktop = Atspi.get_desktop(0)
apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
print(json.dumps([describe(a) for a in apps if a is not None and a.get_process_id() == int(sys.argv[1])]))
`;

/// A D-Bus session bus of our own, so that GTK publishes its accessibility
/// tree where the test can read it. Launch the program with
/// { NO_AT_BRIDGE: "0", DBUS_SESSION_BUS_ADDRESS: bus.address }.
export async function startSessionBus() {
  const daemon = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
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
    async accessibleTree(pid, { webContent = false } = {}) {
      const args = ["-W", "ignore", "-c", A11Y_DUMP, String(pid), webContent ? "1" : "0"];
      const { stdout } = await run("/usr/bin/python3", args, {
        env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
      });
      return JSON.parse(stdout);
    },
    stop() {
      daemon.kill("SIGTERM");
    },
  };
}

export function findAll(node, predicate, found = []) {
  if (predicate(node)) found.push(node);
  for (const child of node.children ?? []) findAll(child, predicate, found);
  return found;
}
