// What `cmake --install` puts on disk, checked with the real tools: the exact file
// list under several prefixes, the icons, and the desktop entry and AppStream
// metadata as installed, run through desktop-file-validate and appstreamcli.
//
// Uses the build folder ZEVRIN_BUILD_DIR (default: build/ beside the sources),
// which must have been configured and built; it installs into temporary folders.

import assert from "node:assert/strict";
import {existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync} from "node:fs";
import {tmpdir} from "node:os";
import {join, relative} from "node:path";
import {after, before, describe, it} from "node:test";

import {appId, buildDir, installedFiles as expectedFiles, projectVersion, requireBuiltPackaging, run, sourceDir} from "./support.mjs";

/// Installs into a new temporary DESTDIR; returns that folder.
function installInto(prefix) {
  const destdir = mkdtempSync(join(tmpdir(), "zevrin-install-"));
  const result = run("cmake", ["--install", buildDir, "--prefix", prefix], {
    env: {...process.env, DESTDIR: destdir},
  });
  if (result.status !== 0) {
    rmSync(destdir, {recursive: true, force: true});
    assert.fail(`cmake --install failed:\n${result.stdout}${result.stderr}`);
  }
  return destdir;
}

/// Files and folders below `root`, as sorted paths relative to it.
function walk(root) {
  const files = [];
  const folders = [];
  const visit = (folder) => {
    for (const entry of readdirSync(folder, {withFileTypes: true})) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) {
        folders.push(relative(root, path));
        visit(path);
      } else
        files.push(relative(root, path));
    }
  };
  visit(root);
  return {files: files.sort(), folders: folders.sort()};
}

/// The keys of a desktop entry's [Desktop Entry] group.
function desktopEntry(text) {
  const keys = new Map();
  let inGroup = false;
  for (const line of text.split("\n")) {
    if (line.startsWith("["))
      inGroup = line === "[Desktop Entry]";
    else if (inGroup && line.includes("=") && !line.startsWith("#")) {
      const at = line.indexOf("=");
      keys.set(line.slice(0, at), line.slice(at + 1));
    }
  }
  return keys;
}

/// Width, height and colour type from a PNG's header.
function pngHeader(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], "PNG signature");
  assert.equal(bytes.toString("latin1", 12, 16), "IHDR");
  return {width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20), colourType: bytes[25]};
}

/// Issue lines of appstreamcli's text report that are errors or warnings.
const seriousIssues = (report) => report.split("\n").filter((line) => /^\s*[EW]: /.test(line));

describe("cmake --install", () => {
  before(requireBuiltPackaging);

  const prefixes = ["/usr", "/usr/local", "/opt/zevrin"];
  for (const prefix of prefixes) {
    it(`installs exactly the expected files under --prefix ${prefix}`, () => {
      const destdir = installInto(prefix);
      try {
        const {files, folders} = walk(destdir);
        const under = prefix.slice(1);
        assert.deepEqual(files, expectedFiles.map((file) => join(under, file)).sort());
        // No folder without an installed file in it.
        for (const folder of folders)
          assert.ok(
              files.some((file) => file.startsWith(folder + "/")),
              `empty folder ${folder} in the install`,
          );
      } finally {
        rmSync(destdir, {recursive: true, force: true});
      }
    });
  }
});

describe("installed under /usr", () => {
  let destdir;
  let usr;
  const installed = (file) => join(usr, file);
  before(() => {
    requireBuiltPackaging();
    destdir = installInto("/usr");
    usr = join(destdir, "usr");
  });
  after(() => rmSync(destdir, {recursive: true, force: true}));

  it("gives the program execute permission and the data files read permission only", () => {
    for (const file of expectedFiles) {
      const mode = statSync(installed(file)).mode & 0o777;
      assert.equal(mode, file.startsWith("bin/") ? 0o755 : 0o644, `mode of ${file}`);
    }
  });

  describe("icons", () => {
    const pngIcons = [
      {size: 16, file: `share/icons/hicolor/16x16/apps/${appId}.png`},
      {size: 32, file: `share/icons/hicolor/32x32/apps/${appId}.png`},
      {size: 64, file: `share/icons/hicolor/64x64/apps/${appId}.png`},
    ];
    for (const {size, file} of pngIcons) {
      it(`${size}x${size} is a ${size} by ${size} PNG with alpha`, () => {
        const header = pngHeader(readFileSync(installed(file)));
        assert.deepEqual(header, {width: size, height: size, colourType: 6});
      });
    }

    const copies = [
      {file: `share/icons/hicolor/64x64/apps/${appId}.png`, source: "ui/img/icons/icon.png"},
      {file: `share/icons/hicolor/scalable/apps/${appId}.svg`, source: "data/icons/zevrin.svg"},
    ];
    for (const {file, source} of copies) {
      it(`${file} is ${source} unchanged`, () => {
        assert.ok(readFileSync(installed(file)).equals(readFileSync(join(sourceDir, source))));
      });
    }
  });

  describe("desktop entry", () => {
    const file = () => installed(`share/applications/${appId}.desktop`);
    const entry = () => desktopEntry(readFileSync(file(), "utf8"));

    it("passes desktop-file-validate without a remark", () => {
      const result = run("desktop-file-validate", [file()]);
      assert.equal(result.status, 0, result.stdout + result.stderr);
      assert.equal(result.stdout + result.stderr, "");
    });

    const keys = [
      ["Type", "Application"],
      ["Name", "Zevrin"],
      ["Name[si]", "සෙව්රින්"],
      ["Exec", "zevrin"],
      ["Icon", appId],
      ["Terminal", "false"],
      ["StartupNotify", "true"],
      ["StartupWMClass", appId],
      // One main window: the shell offers no "New Window" (the older key; Debian 12's
      // desktop-file-validate refuses the standard SingleMainWindow).
      ["X-GNOME-SingleWindow", "true"],
    ];
    for (const [key, value] of keys) {
      it(`has ${key}=${value}`, () => assert.equal(entry().get(key), value));
    }

    it("says what the program does, in English and in Sinhala", () => {
      assert.match(entry().get("Comment"), /rupee notes/);
      assert.match(entry().get("Comment[si]"), /\p{Script=Sinhala}/u);
    });

    it("lists a main category and keywords to find it by", () => {
      const categories = entry().get("Categories").split(";").filter(Boolean);
      const mainCategories = [
        "AudioVideo", "Audio", "Video", "Development", "Education", "Game", "Graphics", "Network", "Office", "Science",
        "Settings", "System", "Utility"
      ];
      assert.ok(categories.some((category) => mainCategories.includes(category)), categories.join(";"));
      const keywords = entry().get("Keywords").split(";").filter(Boolean);
      for (const word of ["rupee", "cash", "money"]) assert.ok(keywords.includes(word), word);
    });

    it("starts the installed program and shows an installed icon", () => {
      assert.ok(expectedFiles.includes(`bin/${entry().get("Exec")}`));
      for (const folder of ["16x16", "32x32", "64x64"])
        assert.ok(existsSync(installed(`share/icons/hicolor/${folder}/apps/${entry().get("Icon")}.png`)));
      assert.ok(existsSync(installed(`share/icons/hicolor/scalable/apps/${entry().get("Icon")}.svg`)));
    });
  });

  describe("AppStream metadata", () => {
    const file = () => installed(`share/metainfo/${appId}.metainfo.xml`);
    const xml = () => readFileSync(file(), "utf8");
    /// The text of the first element `tag` whose attributes match `attributes`.
    const element = (tag, attributes = "") => {
      for (const match of xml().matchAll(new RegExp(`<${tag}(\\s[^>]*)?>([^<]*)</${tag}>`, "g")))
        if ((match[1] ?? "").includes(attributes)) return match[2];
      return undefined;
    };

    it("passes appstreamcli validate --no-net with no error or warning", () => {
      const result = run("appstreamcli", ["validate", "--no-net", file()]);
      assert.equal(result.status, 0, result.stdout + result.stderr);
      assert.deepEqual(seriousIssues(result.stdout + result.stderr), []);
    });

    it("passes appstreamcli validate-tree --no-net on the installed tree, desktop entry included", () => {
      const result = run("appstreamcli", ["validate-tree", "--no-net", usr]);
      assert.equal(result.status, 0, result.stdout + result.stderr);
      assert.deepEqual(seriousIssues(result.stdout + result.stderr), []);
    });

    it("describes a desktop application", () => {
      assert.match(xml(), /<component type="desktop-application">/);
    });

    const fields = [
      {what: "id", tag: "id", value: appId},
      {what: "metadata licence", tag: "metadata_license", value: "CC0-1.0"},
      {what: "project licence", tag: "project_license", value: "MIT"},
      {what: "name", tag: "name", value: "Zevrin"},
      {what: "Sinhala name", tag: "name", attributes: " xml:lang=\"si\"", value: "සෙව්රින්"},
      {what: "launchable", tag: "launchable", attributes: " type=\"desktop-id\"", value: `${appId}.desktop`},
      {what: "binary", tag: "binary", value: "zevrin"},
      {what: "homepage", tag: "url", attributes: " type=\"homepage\"", value: "https://zevrin.lk/"},
      {what: "developer", tag: "developer_name", value: "Zevrin developers"},
      {what: "internet use", tag: "internet", value: "offline-only"},
    ];
    for (const {what, tag, attributes, value} of fields) {
      it(`has the ${what} ${value}`, () => assert.equal(element(tag, attributes), value));
    }

    it("has a summary and a description", () => {
      assert.match(element("summary"), /rupee notes/);
      assert.match(xml(), /<description>\s*<p>/);
    });

    it("declares an OARS 1.1 content rating", () => {
      assert.match(xml(), /<content_rating type="oars-1.1"\s*\/>/);
    });

    it("needs a keyboard and promises offline use", () => {
      assert.match(xml(), /<requires>[^]*<control>keyboard<\/control>[^]*<\/requires>/);
      assert.match(xml(), /<supports>[^]*<internet>offline-only<\/internet>[^]*<\/supports>/);
    });

    it("names the installed desktop entry, whose file name is the id", () => {
      assert.ok(expectedFiles.includes(`share/applications/${element("launchable")}`));
      assert.equal(element("launchable"), `${element("id")}.desktop`);
    });

    it("has one release, of the project's version, with a date", () => {
      const releases = [...xml().matchAll(/<release ([^>]*)>/g)].map((match) => match[1]);
      assert.equal(releases.length, 1);
      assert.match(releases[0], new RegExp(`version="${projectVersion.replaceAll(".", "\\.")}"`));
      assert.match(releases[0], /date="\d{4}-\d{2}-\d{2}"/);
    });

    it("shows a screenshot that is in the repository at the size it states", () => {
      const image = xml().match(/<image type="source" width="(\d+)" height="(\d+)">([^<]+)<\/image>/);
      assert.ok(image, "a source image with its width and height");
      const [, width, height, url] = image;
      const prefix = "https://raw.githubusercontent.com/zevrin/zevrin/main/";
      assert.ok(url.startsWith(prefix), url);
      const inRepository = join(sourceDir, url.slice(prefix.length));
      assert.equal(relative(sourceDir, inRepository), "data/screenshots/counter.png");
      const bytes = readFileSync(inRepository);
      const {width: actualWidth, height: actualHeight} = pngHeader(bytes);
      assert.deepEqual([actualWidth, actualHeight], [Number(width), Number(height)]);
      assert.ok(bytes.length < 100_000, `the screenshot is ${bytes.length} bytes`);
    });
  });
});
