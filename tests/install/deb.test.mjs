// The Debian package that `cpack -G DEB` makes from the build folder: its name,
// control fields and contents; then, as root, a real dpkg install, a run of the
// installed program in its own X server ended by a real Ctrl+Q, and dpkg removal.
//
// Uses the build folder ZEVRIN_BUILD_DIR (default: build/ beside the sources),
// which must have been configured and built; the package is made in a temporary
// folder.

import { describe, it, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, lstatSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { appId, buildDir, installedFiles, projectVersion, requireBuiltPackaging, run } from "./support.mjs";

/// Every file the package installs.
const expectedFiles = installedFiles.map((file) => `/usr/${file}`);

function mustRun(program, args, options) {
  const result = run(program, args, options);
  assert.equal(result.status, 0, `${program} ${args.join(" ")} failed:\n${result.stdout}${result.stderr}`);
  return result.stdout;
}

/// The paths that a .deb's data archive holds, folders ending in "/", from
/// `dpkg-deb -c` ("./usr/bin/zevrin" becomes "/usr/bin/zevrin").
function packagedPaths(deb) {
  return mustRun("dpkg-deb", ["-c", deb])
    .split("\n")
    .filter(Boolean)
    .map((line) => {
      const path = line.slice(line.indexOf("./") + 1);
      return line.startsWith("d") && !path.endsWith("/") ? path + "/" : path;
    });
}

const isInstalled = (name) =>
  run("dpkg-query", ["-W", "-f=${Status}", name]).stdout.trim() === "install ok installed";

/// A child process with its exit as a promise.
function start(program, args, options) {
  const child = spawn(program, args, options);
  let output = "";
  child.stdout?.on("data", (chunk) => (output += chunk));
  child.stderr?.on("data", (chunk) => (output += chunk));
  const exited = new Promise((resolve, reject) => {
    child.once("error", reject);
    child.once("exit", (code, signal) => resolve({ code, signal }));
  });
  return { child, exited, output: () => output };
}

/// An Xvfb of its own: the server picks a free display and names it on fd 3 once
/// it accepts clients.
async function startDisplay() {
  const server = start("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  const number = await new Promise((resolve, reject) => {
    let text = "";
    server.child.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.trim());
    });
    server.exited.then(() => reject(new Error(`Xvfb ended before it was ready:\n${server.output()}`)), reject);
  });
  return {
    display: `:${number}`,
    async stop() {
      if (server.child.exitCode === null) server.child.kill("SIGTERM");
      await server.exited;
    },
  };
}

/// Resolves to what `program` printed; rejects if `rival` settles first (the
/// watched application ended), and then stops `program`.
async function unlessEnded(rival, program, args, env) {
  const task = start(program, args, { env, stdio: ["ignore", "pipe", "pipe"] });
  let done = false;
  const finished = task.exited.then(({ code }) => {
    done = true;
    if (code !== 0) throw new Error(`${program} ${args.join(" ")} failed:\n${task.output()}`);
    return task.output();
  });
  const ended = rival.then((exit) => {
    if (done) return new Promise(() => {});
    task.child.kill("SIGTERM");
    throw new Error(`the program ended (${JSON.stringify(exit)}) while waiting for ${program} ${args[0]}`);
  });
  // The race reports the first to settle; the loser must not count as unhandled.
  finished.catch(() => {});
  ended.catch(() => {});
  return Promise.race([finished, ended]);
}

describe("cpack -G DEB", () => {
  let folder;
  let deb;
  const architecture = run("dpkg", ["--print-architecture"]).stdout.trim();
  const debName = `zevrin_${projectVersion}_${architecture}.deb`;
  const field = (name) => mustRun("dpkg-deb", ["-f", deb, name]).trim();

  before(() => {
    requireBuiltPackaging();
    folder = mkdtempSync(join(tmpdir(), "zevrin-deb-"));
    mustRun("cpack", ["-G", "DEB", "--config", join(buildDir, "CPackConfig.cmake"), "-B", folder]);
    deb = join(folder, debName);
  });
  after(() => rmSync(folder, { recursive: true, force: true }));

  it(`makes ${debName}`, () => {
    assert.deepEqual(readdirSync(folder).filter((file) => file.endsWith(".deb")), [debName]);
  });

  const fields = [
    ["Package", "zevrin"],
    ["Version", projectVersion],
    ["Maintainer", "Zevrin developers <hello@zevrin.lk>"],
    ["Section", "utils"],
    ["Priority", "optional"],
    ["Homepage", "https://zevrin.lk/"],
  ];
  for (const [name, value] of fields) {
    it(`has ${name}: ${value}`, () => assert.equal(field(name), value));
  }

  it("has the architecture of this machine", () => assert.equal(field("Architecture"), architecture));

  it("has a one-line synopsis and a longer description", () => {
    const [synopsis, ...rest] = field("Description").split("\n");
    assert.match(synopsis, /rupee notes/);
    assert.ok(rest.length >= 2, field("Description"));
  });

  it("depends on a Sinhala font and on the libraries dpkg-shlibdeps found", () => {
    const depends = field("Depends").split(/,\s*/);
    assert.ok(depends.includes("fonts-lklug-sinhala | fonts-noto-core"), depends.join(", "));
    for (const library of ["libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libglib2.0-0", "libbrotli1"])
      assert.ok(
        depends.some((dependency) => dependency.split(" ")[0] === library),
        `${library} in ${depends.join(", ")}`,
      );
  });

  it("holds exactly the expected files, all under /usr", () => {
    const paths = packagedPaths(deb);
    assert.deepEqual(paths.filter((path) => !path.endsWith("/")).sort(), expectedFiles);
    for (const path of paths) assert.ok(path.startsWith("/usr/"), path);
  });

  it("carries a stripped program", () => {
    const unpacked = join(folder, "unpacked");
    mustRun("dpkg-deb", ["-x", deb, unpacked]);
    const sections = mustRun("readelf", ["-S", "-W", join(unpacked, "usr", "bin", "zevrin")]);
    assert.doesNotMatch(sections, /\.symtab|\.debug_/);
  });

  const root = process.getuid?.() === 0;
  const alreadyThere = isInstalled("zevrin");
  const skip = !root
    ? "installing a package with dpkg needs root: run the install tests as root to check it"
    : alreadyThere
      ? "zevrin is installed on this machine already: remove it (dpkg -r zevrin) to let this test install its own"
      : false;

  describe("installed with dpkg", { skip }, () => {
    let listed;

    before(() => {
      const install = run("dpkg", ["-i", deb]);
      if (install.status !== 0) {
        // Only a missing dependency is worth a second try, through apt.
        assert.match(install.stderr, /dependency problems/, install.stdout + install.stderr);
        mustRun("apt-get", ["install", "-y", "--no-install-recommends", deb], {
          env: { ...process.env, DEBIAN_FRONTEND: "noninteractive" },
        });
      }
      listed = mustRun("dpkg", ["-L", "zevrin"])
        .split("\n")
        .filter((path) => path && path !== "/.");
    });
    after(() => {
      if (isInstalled("zevrin")) run("dpkg", ["-r", "zevrin"]);
    });

    it("is reported installed, at the project's version", () => {
      assert.ok(isInstalled("zevrin"));
      assert.equal(mustRun("dpkg-query", ["-W", "-f=${Version}", "zevrin"]), projectVersion);
    });

    it("lists the expected files, and they are on disk", () => {
      const files = listed.filter((path) => !lstatSync(path).isDirectory());
      assert.deepEqual(files.sort(), expectedFiles);
    });

    it("starts from its desktop entry under Xvfb with the right window class and quits on Ctrl+Q", async () => {
      const entry = readFileSync(`/usr/share/applications/${appId}.desktop`, "utf8");
      const key = (name) => entry.match(new RegExp(`^${name}=(.*)$`, "m"))[1];
      const home = mkdtempSync(join(tmpdir(), "zevrin-home-"));
      const screen = await startDisplay();
      try {
        const env = {
          ...process.env,
          PATH: "/usr/bin:/bin",
          DISPLAY: screen.display,
          NO_AT_BRIDGE: "1",
          HOME: home,
          XDG_CONFIG_HOME: join(home, "config"),
          XDG_CACHE_HOME: join(home, "cache"),
          XDG_DATA_HOME: join(home, "data"),
        };
        assert.equal(mustRun("sh", ["-c", `command -v ${key("Exec")}`], { env }).trim(), "/usr/bin/zevrin");
        const app = start(key("Exec"), [], { env, stdio: ["ignore", "pipe", "pipe"] });
        const window = (
          await unlessEnded(app.exited, "xdotool", ["search", "--sync", "--onlyvisible", "--pid", String(app.child.pid)], env)
        )
          .trim()
          .split("\n")[0];
        const properties = await unlessEnded(app.exited, "xprop", ["-id", window, "WM_CLASS", "_NET_WM_NAME"], env);
        const [, instance, className] = properties.match(/WM_CLASS\(STRING\) = "([^"]*)", "([^"]*)"/);
        assert.equal(instance, key("StartupWMClass"), properties);
        assert.equal(className, "Zevrin");
        assert.match(properties, /_NET_WM_NAME\(UTF8_STRING\) = "සෙව්රින්"/);

        await unlessEnded(app.exited, "xdotool", ["windowfocus", "--sync", window, "key", "ctrl+q"], env);
        assert.deepEqual(await app.exited, { code: 0, signal: null }, app.output());
      } finally {
        await screen.stop();
        rmSync(home, { recursive: true, force: true });
      }
    });

    it("is removed cleanly by dpkg -r", () => {
      mustRun("dpkg", ["-r", "zevrin"]);
      const status = run("dpkg", ["-s", "zevrin"]);
      assert.notEqual(status.status, 0);
      assert.match(status.stderr, /package 'zevrin' is not installed/);
      for (const path of listed) {
        if (!existsSync(path)) continue;
        // What is left is a folder that another package owns as well.
        assert.ok(lstatSync(path).isDirectory(), `${path} is left behind`);
        assert.equal(run("dpkg-query", ["-S", path]).status, 0, `${path} is left behind, owned by no package`);
      }
    });
  });
});
