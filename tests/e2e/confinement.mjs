// The sandboxed processes of a run and their confinement, as /proc tells it:
// read by the sandbox's tests, of the built program and of the installed package.

import {mkdtempSync, readFileSync, readlinkSync, rmSync, writeFileSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";

import {executable} from "./paths.mjs";
import {processesOfRun} from "./runs.mjs";
import {asUserCommand, giveTo, userForRun} from "./user.mjs";
import {waitFor} from "./wait.mjs";

/// The namespaces that bubblewrap makes when it is asked to. The user namespace
/// is left out: bubblewrap makes one of its own accord, for every run alike,
/// where it runs unprivileged.
export const NAMESPACES = ["mnt", "pid", "net", "ipc", "uts", "cgroup"];

/// The run's one process whose program's path ends with `name`, once it exists.
async function theProcessOf(mark, name) {
  const [found] = await waitFor(() => {
    const matches = processesOfRun(mark).filter(({program}) => program.endsWith(name));
    return matches.length === 1 && matches;
  }, {what: `the run's ${name}`});
  return found.pid;
}

/// The run's one web process, once it exists.
export const webProcessOf = (mark) => theProcessOf(mark, "WebKitWebProcess");

/// The run's one D-Bus proxy, which the engine's sandbox puts between its web
/// process and the session and accessibility buses.
export const dbusProxyOf = (mark) => theProcessOf(mark, "xdg-dbus-proxy");

/// What /proc says of a process's confinement: its namespaces, its seccomp
/// mode (0 none, 2 filtered) and how many filters it runs under (a container
/// may filter every process), and the network interfaces it sees.
export function confinementOf(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "latin1");
  return {
    namespaces: Object.fromEntries(NAMESPACES.map((name) => [name, readlinkSync(`/proc/${pid}/ns/${name}`)])),
    seccomp: Number(/^Seccomp:\s+(\d+)$/m.exec(status)[1]),
    filters: Number(/^Seccomp_filters:\s+(\d+)$/m.exec(status)[1]),
    interfaces: readFileSync(`/proc/${pid}/net/dev`, "latin1")
                    .split("\n")
                    .slice(2)
                    .filter((line) => line.includes(":"))
                    .map((line) => line.split(":")[0].trim()),
  };
}

/// The names of the namespaces in which `process` is apart from `program`
/// (two answers of `confinementOf`), in the order of NAMESPACES.
export const namespacesApart = (process, program) =>
    NAMESPACES.filter((name) => process.namespaces[name] !== program.namespaces[name]);

/// A stand-in for the engine's bubblewrap, in a folder of its own: the script
/// that `script(folder)` gives, bound over /usr/bin/bwrap in a private mount
/// namespace, with the real one bound at `${folder}/real-bwrap`, so that only
/// the program that `launchOptions` starts sees either. The mounts need root;
/// with `asUser` the program then drops to the ordinary user, who owns the folder.
export function standInBubblewrap(script) {
  const folder = mkdtempSync(join(tmpdir(), "zevrin-bwrap-"));
  writeFileSync(join(folder, "real-bwrap"), "");
  writeFileSync(join(folder, "bwrap"), script(folder), {mode: 0o755});
  return {
    folder,
    /// launch()'s options for a start of the program under the stand-in.
    launchOptions({asUser = false} = {}) {
      const user = asUser ? userForRun() : null;
      giveTo(user, folder);
      const binds = `mount --bind /usr/bin/bwrap "$0/real-bwrap" && mount --bind "$0/bwrap" /usr/bin/bwrap`;
      return {
        program: "unshare",
        args: ["-m", "sh", "-c", `${binds} && exec ${asUserCommand(user).join(" ")} "$1"`, folder, executable],
        asUser,
        dropsToUser: true,
      };
    },
    remove: () => rmSync(folder, {recursive: true, force: true}),
  };
}
