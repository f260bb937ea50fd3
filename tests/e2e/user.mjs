// An ordinary user for the runs that must be made as a user makes them: a
// user is never root, and a path that only root may write passes every run as
// root and fails every user's. Run by root, the harness makes that user itself
// (a system user with no home of its own: each run gets one); run by anyone
// else, it is the caller.

import {execFileSync, spawnSync} from "node:child_process";
import {existsSync, lchownSync, lstatSync, readdirSync} from "node:fs";
import {userInfo} from "node:os";
import {join} from "node:path";

import {USERADD_MS} from "./limits.mjs";
import {executable} from "./paths.mjs";

/// The user that root's runs of the tests make and run the program as.
const TEST_USER = "zevrin-e2e";

const isRoot = process.getuid() === 0;


function lookUp(name) {
  const found = spawnSync("getent", ["passwd", name], {encoding: "utf8"});
  if (found.status !== 0) return null;
  const [, , uid, gid] = found.stdout.trim().split(":");
  return {name, uid: Number(uid), gid: Number(gid)};
}

function made() {
  const existing = lookUp(TEST_USER);
  if (existing) return existing;
  const until = Date.now() + USERADD_MS;
  let why = "";
  for (;;) {
    const added = spawnSync("useradd", ["--system", "--user-group", "--shell", "/usr/sbin/nologin", TEST_USER], {
      encoding: "utf8",
    });
    // Made here, or meanwhile by a test file beside this one.
    const user = lookUp(TEST_USER);
    if (user) return user;
    why = (added.error?.message ?? added.stderr).trim().split("\n")[0];
    if (Date.now() > until) throw new Error(`useradd ${TEST_USER} failed: ${why}`);
    execFileSync("sleep", ["0.1"]);
  }
}

let answer;

/// The user the program runs as where a test asks for an ordinary user:
/// {name, uid, gid, switches} (`switches`: the harness, as root, starts the
/// run as that user), or {unavailable: why} where root could not make one, or
/// that user cannot reach the program.
function ordinaryUser() {
  if (answer) return answer;
  if (!isRoot) {
    const {username, uid, gid} = userInfo();
    return (answer = {name: username, uid, gid, switches: false});
  }
  try {
    const user = {...made(), switches: true};
    const reaches = spawnSync("test", ["-x", executable], {uid: user.uid, gid: user.gid});
    answer = reaches.status === 0 ?
        user :
        {unavailable: `${TEST_USER} cannot run ${executable} (a folder on its path is closed to others)`};
  } catch (error) {
    answer = {unavailable: error.message};
  }
  return answer;
}

let toldOfRoot = false;

/// The ordinary user, or null where there is none; then the caller runs as
/// itself, and the first such call says so in one line on standard error.
export function userForRun() {
  const user = ordinaryUser();
  if (!user.unavailable) return user;
  if (!toldOfRoot) {
    process.stderr.write(`e2e: runs meant for an ordinary user run as root: ${user.unavailable}\n`);
    toldOfRoot = true;
  }
  return null;
}

/// Gives `folder` and all in it to `user` (from userForRun), as a user's own
/// HOME or runtime folder is; nothing where the harness does not switch users,
/// or where there is no such folder.
export function giveTo(user, folder) {
  if (!user?.switches || !folder || !existsSync(folder)) return;
  const give = (path) => {
    lchownSync(path, user.uid, user.gid);
    if (lstatSync(path).isDirectory())
      for (const name of readdirSync(path)) give(join(path, name));
  };
  give(folder);
}

/// The command that runs what follows it as `user`, for a program that must
/// first do as root what the user could not (a mount in a namespace of its own).
export const asUserCommand = (user) =>
    user?.switches ? ["setpriv", `--reuid=${user.uid}`, `--regid=${user.gid}`, "--clear-groups", "--"] : [];
