// The Debian package as `dpkg-buildpackage -us -uc -b` makes it from debian/, in a
// copy of the sources under a temporary folder (the packages land in the copy's
// parent): its name, control fields and contents, lintian and hardening-check on it.
// Then, as root, an install with apt, a run of the installed program in its own X
// server ended by a real Ctrl+Q, and removal with apt. Beside the first build, a
// second one in another folder, with nocheck, must give the same packages, byte for byte.

import "../e2e/test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import {chmodSync, closeSync, copyFileSync, existsSync, lstatSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync,} from "node:fs";
import {tmpdir} from "node:os";
import {dirname, join} from "node:path";
import {after, before, describe, it} from "node:test";

import {launch} from "../e2e/app.mjs";
import {confinementOf, webProcessOf} from "../e2e/confinement.mjs";
import {startDisplay} from "../e2e/desktop_servers.mjs";
import {MARK} from "../e2e/runs.mjs";

import {appId, holdLock, installedFiles, projectVersion, run, sourceDir} from "./support.mjs";

const architecture = run("dpkg", ["--print-architecture"]).stdout.trim();
const debName = (name) => `${name}_${projectVersion}_${architecture}.deb`;

/// Every file the package installs: the install rules' files under /usr, the manual
/// page compressed, and the documentation that debhelper adds.
const expectedFiles = [
  ...installedFiles.map((file) => `/usr/${file}${file.startsWith("share/man/") ? ".gz" : ""}`),
  "/usr/share/doc/zevrin/changelog.gz",
  "/usr/share/doc/zevrin/copyright",
].sort();

function mustRun(program, args, options) {
  const result = run(program, args, {maxBuffer: 256 * 1024 * 1024, ...options});
  assert.equal(result.status, 0, `${program} ${args.join(" ")} failed:\n${result.stdout}${result.stderr}`);
  return result.stdout;
}

/// Copies into `tree` the files that git sees (tracked, and untracked but not
/// ignored, as they are in the working tree): what a fresh clone holds.
function copySources(tree) {
  const files = mustRun("git", ["-C", sourceDir, "ls-files", "-z", "--cached", "--others", "--exclude-standard"])
                    .split("\0")
                    .filter(Boolean);
  for (const file of files) {
    const from = join(sourceDir, file);
    if (!existsSync(from)) continue;  // deleted in the working tree
    mkdirSync(dirname(join(tree, file)), {recursive: true});
    copyFileSync(from, join(tree, file));
  }
}

/// Builds the packages from a copy of the sources in `folder`/`name`; they land in
/// `folder`. Resolves once they are built; rejects with the end of the build's log
/// if the build fails. Two builds run side by side, each in a folder of its own.
/// `options` is DEB_BUILD_OPTIONS ("nocheck": no unit tests built or run).
/// Each builds with no network, in a network namespace of its own with only a
/// loopback device that is down, as Debian's build daemons build.
async function buildPackage(folder, name, {options = ""} = {}) {
  const tree = join(folder, name);
  copySources(tree);
  const log = join(folder, "build.log");
  const output = openSync(log, "w");
  const status = await new Promise((resolve, reject) => {
                   const child = spawn("unshare", [...noNetwork, "dpkg-buildpackage", "-us", "-uc", "-b"], {
                     cwd: tree,
                     env: {...process.env, DEB_BUILD_OPTIONS: options},
                     stdio: ["ignore", output, output],
                   });
                   child.once("error", reject);
                   child.once("exit", (code, signal) => resolve(signal ?? code));
                 }).finally(() => closeSync(output));
  if (status !== 0) {
    const lines = readFileSync(log, "utf8").split("\n");
    throw new Error(`dpkg-buildpackage failed (${status}):\n${lines.slice(-60).join("\n")}`);
  }
}

/// The paths that a .deb's data archive holds, folders ending in "/", from
/// `dpkg-deb -c` ("./usr/bin/zevrin" becomes "/usr/bin/zevrin").
function packagedPaths(deb) {
  return mustRun("dpkg-deb", ["-c", deb]).split("\n").filter(Boolean).map((line) => {
    const path = line.slice(line.indexOf("./") + 1);
    return line.startsWith("d") && !path.endsWith("/") ? path + "/" : path;
  });
}

/// The paragraphs of a deb822 file (debian/copyright): maps from field to value,
/// continuation lines joined with "\n".
function paragraphs(text) {
  return text.split(/\n\s*\n/).filter((block) => block.trim()).map((block) => {
    const fields = new Map();
    let last;
    for (const line of block.split("\n")) {
      if (/^\s/.test(line))
        fields.set(last, `${fields.get(last)}\n${line.trim()}`);
      else {
        const at = line.indexOf(":");
        last = line.slice(0, at);
        fields.set(last, line.slice(at + 1).trim());
      }
    }
    return fields;
  });
}

const words = (text) => text.replace(/^\.$/gm, "").split(/\s+/).filter(Boolean).join(" ");

// A new network namespace needs root, or a user namespace of its own.
const noNetwork = process.getuid() === 0 ? ["--net"] : ["--user", "--map-current-user", "--net"];

const isInstalled = (name) => run("dpkg-query", ["-W", "-f=${Status}", name]).stdout.trim() === "install ok installed";

describe("dpkg-buildpackage -us -uc -b, with no network", () => {
  let folder;
  let deb;
  let unpacked;
  let debugFiles;
  // The second build, in another folder, started with the first.
  let again;
  let builtAgain;
  const field = (name) => mustRun("dpkg-deb", ["-f", deb, name]).trim();
  const program = () => join(unpacked, "usr", "bin", "zevrin");

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "zevrin-deb-"));
    // apt reads the package as its own unprivileged user.
    chmodSync(folder, 0o755);
    // The second build has what the first proves by its unit tests: it leaves
    // them out, as a build with nocheck does, and must make the same packages.
    again = mkdtempSync(join(tmpdir(), "zevrin-deb-again-"));
    builtAgain = buildPackage(again, `zevrin-${projectVersion}`, {options: "nocheck"});
    // Its failure is the tests' below, not this set-up's.
    builtAgain.catch(() => {});
    await buildPackage(folder, "zevrin");
    deb = join(folder, debName("zevrin"));
    unpacked = join(folder, "unpacked");
    mustRun("dpkg-deb", ["-x", deb, unpacked]);
    const unpackedDebug = join(folder, "unpacked-dbgsym");
    mustRun("dpkg-deb", ["-x", join(folder, debName("zevrin-dbgsym")), unpackedDebug]);
    debugFiles = packagedPaths(join(folder, debName("zevrin-dbgsym")))
                     .filter((path) => path.endsWith(".debug"))
                     .map((path) => join(unpackedDebug, path));
  });
  after(async () => {
    await builtAgain?.catch(() => {});
    for (const made of [folder, again])
      if (made) rmSync(made, {recursive: true, force: true});
  });

  it(`makes ${debName("zevrin")} and ${debName("zevrin-dbgsym")} beside the sources`, () => {
    assert.deepEqual(
        readdirSync(folder).filter((file) => file.endsWith(".deb")).sort(),
        [debName("zevrin-dbgsym"), debName("zevrin")],
    );
  });

  const fields = [
    ["Package", "zevrin"],
    ["Version", projectVersion],
    ["Architecture", architecture],
    ["Maintainer", "Zevrin developers <hello@zevrin.lk>"],
    ["Section", "utils"],
    ["Priority", "optional"],
    ["Homepage", "https://zevrin.lk/"],
  ];
  for (const [name, value] of fields) {
    it(`has ${name}: ${value}`, () => assert.equal(field(name), value));
  }

  it("has a one-line synopsis and a longer description", () => {
    const [synopsis, ...rest] = field("Description").split("\n");
    assert.match(synopsis, /rupee notes/);
    assert.ok(rest.length >= 2, field("Description"));
  });

  it("depends on a Sinhala font and on the libraries that dpkg-shlibdeps found", () => {
    const depends = field("Depends").split(/,\s*/);
    assert.ok(depends.includes("fonts-lklug-sinhala | fonts-noto-core"), depends.join(", "));
    // Debian 13 names the libraries whose ABI changed with 64-bit time with a "t64"
    // after the name Debian 12 gives them.
    const library = (dependency) => dependency.split(" ")[0].replace(/t64$/, "");
    for (const name of ["libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libglib2.0-0", "libbrotli1"])
      assert.ok(
          depends.some((dependency) => library(dependency) === name),
          `${name} in ${depends.join(", ")}`,
      );
  });

  it("holds exactly the expected files, all under /usr", () => {
    const paths = packagedPaths(deb);
    assert.deepEqual(paths.filter((path) => !path.endsWith("/")).sort(), expectedFiles);
    for (const path of paths) assert.ok(path === "/" || path.startsWith("/usr/"), path);
  });

  it("carries a stripped program whose debugging symbols are in zevrin-dbgsym", () => {
    const sections = mustRun("readelf", ["-S", "-W", program()]);
    assert.doesNotMatch(sections, /\.symtab|\.debug_/);
    const buildId = mustRun("readelf", ["-n", program()]).match(/Build ID: ([0-9a-f]+)/)[1];
    assert.deepEqual(
        debugFiles.map((file) => file.split("/.build-id/")[1]),
        [`${buildId.slice(0, 2)}/${buildId.slice(2)}.debug`],
    );
  });

  it("passes lintian --pedantic with no error and no warning", () => {
    // The .changes file names both packages and the build's .buildinfo.
    const result = run("lintian", ["--pedantic", join(folder, `zevrin_${projectVersion}_${architecture}.changes`)]);
    const tags = result.stdout.split("\n").filter((line) => /^[EW]: /.test(line));
    assert.deepEqual(tags, [], result.stdout);
    assert.equal(result.status, 0, result.stdout + result.stderr);
  });

  it("is hardened: hardening-check answers yes on every line it can read from the executable", () => {
    // The lines it cannot (see debian/rules); the test below shows the first two flags.
    const unseen = new Map([
      // The executable carries no IBT and SHSTK marks, which the C start files lack:
      // it claims neither. --nocfprotection keeps the line from failing the check.
      ["Control flow integrity", "no, not found! (ignored)"],
      // Probes only in frames large enough to need them, and the program has none
      // today; a "yes" would do as well.
      ["Stack clash protection", "unknown, no -fstack-clash-protection instructions found"],
      // AArch64's branch protection (BTI and PAC), which Debian 13's hardening-check
      // asks of every program and no amd64 program has; Debian 12's has no such line.
      ["Branch Protection", "no, not found! (ignored)"],
    ]);
    const asksBranchProtection = run("hardening-check", ["--help"]).stdout.includes("--nobranchprotection");
    const result = run(
        "hardening-check", ["--nocfprotection", ...(asksBranchProtection ? ["--nobranchprotection"] : []), program()]);
    const answers = result.stdout.split("\n")
                        .filter((line) => line.startsWith(" "))
                        .map((line) => line.trim().split(/: (.*)/).slice(0, 2));
    assert.equal(answers.length, asksBranchProtection ? 8 : 7, result.stdout);
    for (const [check, answer] of answers) {
      if (check === "Control flow integrity" || (check === "Branch Protection" && architecture !== "arm64"))
        assert.equal(answer, unseen.get(check), check);
      else if (answer !== unseen.get(check))
        assert.match(answer, /^yes/, `${check}: ${answer}`);
    }
    assert.equal(result.status, 0, result.stdout + result.stderr);
  });

  it("was compiled, every unit of it, with stack-clash and control-flow protection", () => {
    // GCC records its code-generation options in each compilation unit's producer.
    const units = debugFiles.flatMap(
        (file) => mustRun("readelf", ["--debug-dump=info", "--dwarf-depth=1", file])
                      .split("\n")
                      .filter((line) => line.includes("DW_AT_producer")),
    );
    assert.ok(units.length >= 10, `${units.length} compilation units`);
    for (const producer of units) {
      assert.match(producer, / -fstack-clash-protection( |$)/, producer);
      assert.match(producer, / -fcf-protection(=full)?( |$)/, producer);
      assert.match(producer, / -fstack-protector-strong( |$)/, producer);
    }
  });

  describe("copyright file", () => {
    const copyright = () => paragraphs(readFileSync(join(unpacked, "usr/share/doc/zevrin/copyright"), "utf8"));
    const filesParagraph = (pattern) => copyright().find((paragraph) => paragraph.get("Files") === pattern);

    it("is in the machine-readable format", () => {
      assert.equal(
          copyright()[0].get("Format"),
          "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
      );
    });

    it("gives Zevrin's licence, word for word as LICENSE has it", () => {
      const license = readFileSync(join(sourceDir, "LICENSE"), "utf8");
      const holder = license.match(/^Copyright \(c\) (.*)$/m)[1];
      assert.equal(filesParagraph("*").get("Copyright"), holder);
      assert.equal(filesParagraph("*").get("License"), "MIT");
      const text = copyright().find((paragraph) => paragraph.get("License")?.startsWith("MIT\n")).get("License");
      assert.equal(words(text.slice("MIT\n".length)), words(license.slice(license.indexOf("Permission"))));
    });

    it("gives Bootstrap's notice for the style sheet in the executable", () => {
      const notice = readFileSync(join(sourceDir, "ui/css/bootstrap.min.css"), "utf8").slice(0, 400);
      const stanza = filesParagraph("ui/css/bootstrap.min.css");
      assert.ok(stanza, "a Files paragraph for ui/css/bootstrap.min.css");
      assert.equal(stanza.get("Copyright"), notice.match(/^ \* Copyright (.*)$/m)[1]);
      assert.equal(stanza.get("License"), "MIT");
      assert.match(notice, /^ \* Licensed under MIT /m);
    });
  });

  const root = process.getuid?.() === 0;
  const skip = !root && "installing a package with apt needs root: run the install tests as root to check it";

  describe("installed with apt", {skip}, () => {
    // apt waits for another apt or dpkg of the machine rather than fail at once.
    const apt = (...args) =>
        mustRun("apt-get", ["-y", "-q", "--no-install-recommends", "-o", "DPkg::Lock::Timeout=600", ...args], {
          env: {...process.env, DEBIAN_FRONTEND: "noninteractive"},
        });
    let listed;
    let release;
    let installedHere = false;

    before(async () => {
      // The package is the machine's: another test run on it installs its own
      // only once this one has removed it.
      release = await holdLock("/run/lock/zevrin-package-test.lock");
      assert.ok(
          !isInstalled("zevrin"),
          "zevrin is installed on this machine already: remove it (apt-get purge zevrin) to let this test install its own");
      installedHere = true;
      apt("install", deb);
      listed = mustRun("dpkg", ["-L", "zevrin"]).split("\n").filter((path) => path && path !== "/.");
    });
    after(async () => {
      if (installedHere && isInstalled("zevrin"))
        run("apt-get", ["-y", "-q", "-o", "DPkg::Lock::Timeout=600", "purge", "zevrin"]);
      await release?.();
    });

    it("is reported installed, at the project's version", () => {
      assert.ok(isInstalled("zevrin"));
      assert.equal(mustRun("dpkg-query", ["-W", "-f=${Version}", "zevrin"]), projectVersion);
    });

    it("lists the expected files, and they are on disk", () => {
      const files = listed.filter((path) => !lstatSync(path).isDirectory());
      assert.deepEqual(files.sort(), expectedFiles);
    });

    it("has a manual page that man finds", () => {
      assert.equal(mustRun("man", ["-w", "zevrin"]).trim(), "/usr/share/man/man1/zevrin.1.gz");
    });

    it("starts from its desktop entry under Xvfb, shows its page sandboxed and quits on Ctrl+Q", async () => {
      const entry = readFileSync(`/usr/share/applications/${appId}.desktop`, "utf8");
      const key = (name) => entry.match(new RegExp(`^${name}=(.*)$`, "m"))[1];
      const home = mkdtempSync(join(tmpdir(), "zevrin-home-"));
      const screen = await startDisplay();
      let app;
      try {
        const env = {
          PATH: "/usr/bin:/bin",
          HOME: home,
          XDG_CONFIG_HOME: join(home, "config"),
          XDG_CACHE_HOME: join(home, "cache"),
          XDG_DATA_HOME: join(home, "data"),
          [MARK]: `deb-${process.pid}`,
        };
        assert.equal(mustRun("sh", ["-c", `command -v ${key("Exec")}`], {env}).trim(), "/usr/bin/zevrin");
        // Resolves once the page has loaded from the program's packaged content.
        app = await launch(screen.display, {program: key("Exec"), env});
        const properties = mustRun("xprop", ["-id", await app.window(), "WM_CLASS", "_NET_WM_NAME"], {
          env: {...process.env, DISPLAY: screen.display},
        });
        const [, instance, className] = properties.match(/WM_CLASS\(STRING\) = "([^"]*)", "([^"]*)"/);
        assert.equal(instance, key("StartupWMClass"), properties);
        assert.equal(className, "Zevrin");
        assert.match(properties, /_NET_WM_NAME\(UTF8_STRING\) = "සෙව්රින්"/);
        const program = confinementOf(app.child.pid);
        const web = confinementOf(await webProcessOf(env[MARK]));
        assert.notEqual(
            web.namespaces.mnt, program.namespaces.mnt, "the page's web process has a mount namespace apart");
        assert.equal(web.filters, program.filters + 1, "and a seccomp filter");
        assert.equal(app.stderr, "", "nothing is said");

        await app.key("ctrl+q");
        assert.deepEqual(await app.exit(), {code: 0, signal: null}, app.stderr);
      } finally {
        app?.kill();
        await screen.stop();
        rmSync(home, {recursive: true, force: true});
      }
    });

    it("is removed cleanly by apt-get purge", () => {
      apt("purge", "zevrin");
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

  describe("built again in another folder, with nocheck", () => {
    before(() => builtAgain);

    for (const name of ["zevrin", "zevrin-dbgsym"]) {
      it(`gives ${debName(name)} byte for byte the same`, () => {
        const first = readFileSync(join(folder, debName(name)));
        const second = readFileSync(join(again, debName(name)));
        const differsAt = first.findIndex((byte, index) => byte !== second[index]);
        assert.ok(
            first.equals(second),
            `${first.length} and ${second.length} bytes, first difference at byte ${differsAt}`,
        );
      });
    }
  });
});
