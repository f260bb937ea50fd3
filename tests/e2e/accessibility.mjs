// The accessibility tree of a running program as a screen reader reads it:
// AT-SPI over a D-Bus session bus of the test's own, read with python3-gi.

import {run} from "./run_tool.mjs";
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

/// The accessible applications of process `pid` (one, once it has
/// registered) on the session bus at `address` (desktop_servers.mjs
/// `startSessionBus`); with `page`, the web view's contents too.
export async function accessibleTree(address, pid, {page = false} = {}) {
  const args = ["-W", "ignore", "-c", A11Y_DUMP, String(pid), ...(page ? ["page"] : [])];
  const {stdout} = await run("/usr/bin/python3", args, {
    env: {...process.env, DBUS_SESSION_BUS_ADDRESS: address},
    maxBuffer: 16 * 1024 * 1024,
  });
  return JSON.parse(stdout);
}

/// Every node of the tree below and including `node` for which `predicate` holds, in document order.
export function findAll(node, predicate, found = []) {
  if (predicate(node)) found.push(node);
  for (const child of node.children ?? []) findAll(child, predicate, found);
  return found;
}
