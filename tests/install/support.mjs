// What the install tests share: where the sources and the build are, the
// application's id, and the files that an install holds.

import {spawn, spawnSync} from "node:child_process";
import {existsSync, readFileSync} from "node:fs";
import {dirname, join} from "node:path";
import {fileURLToPath} from "node:url";

export const sourceDir = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const buildDir = process.env.ZEVRIN_BUILD_DIR ?? join(sourceDir, "build");
// The version and the application id are written once, in the top CMakeLists.txt.
const topCMakeLists = readFileSync(join(sourceDir, "CMakeLists.txt"), "utf8");
export const appId = topCMakeLists.match(/^set\(ZEVRIN_APP_ID (\S+)\)$/m)[1];
export const projectVersion = topCMakeLists.match(/project\(zevrin VERSION (\S+)/)[1];

/// Every file an install holds, relative to its prefix.
export const installedFiles = [
  "bin/zevrin",
  `share/applications/${appId}.desktop`,
  `share/icons/hicolor/16x16/apps/${appId}.png`,
  `share/icons/hicolor/32x32/apps/${appId}.png`,
  `share/icons/hicolor/64x64/apps/${appId}.png`,
  `share/icons/hicolor/scalable/apps/${appId}.svg`,
  "share/man/man1/zevrin.1",
  `share/metainfo/${appId}.metainfo.xml`,
].sort();

/// Runs a program to its end; never throws on a non-zero status.
export function run(program, args, options = {}) {
  const result = spawnSync(program, args, {encoding: "utf8", ...options});
  if (result.error) throw new Error(`${program}: ${result.error.message}`);
  return {status: result.status, stdout: result.stdout, stderr: result.stderr};
}

/// Stops with the command to run when the build folder predates the packaging rules.
export function requireBuiltPackaging() {
  const mark = join(buildDir, "icons", "16x16", `${appId}.png`);
  if (!existsSync(mark))
    throw new Error(
        `${mark} is missing: configure and build again: cmake -S ${sourceDir} -B ${buildDir} && cmake --build ${
            buildDir}`,
    );
}

/// Takes the machine-wide lock `path` (flock), waiting while another process
/// holds it; resolves with a function that lets it go. The lock is held by a
/// child that ends when its input closes, so it ends with this process too,
/// however that ends.
export async function holdLock(path) {
  const holder = spawn("flock", ["--exclusive", path, "sh", "-c", "echo held; read _"], {
    stdio: ["pipe", "pipe", "inherit"],
  });
  await new Promise((resolve, reject) => {
    holder.once("error", reject);
    holder.once("exit", (code) => reject(new Error(`flock ${path} ended with ${code}`)));
    holder.stdout.once("data", resolve);
  });
  return () => new Promise((resolve) => {
           holder.once("exit", resolve);
           holder.stdin.end();
         });
}
