// The program's own process draws no GL, and loads no GL driver: the engine's
// display set-up in it finds no EGL driver, and GDK, on a fresh X display where
// no GTK 3 program has yet chosen its visuals, asks no GLX for them. Its web
// process, which cannot start without EGL, gets the driver list the user's
// environment names, or the system's when it names none, with Mesa's softpipe
// for its rasterizer, and draws the page.
// Read from /proc: what each process maps, and the environment the web process
// started with.

import "./test_hooks.mjs"; // checks every run's HOME as the file ends

import assert from "node:assert/strict";
import {readFileSync} from "node:fs";
import {describe, test} from "node:test";

import {webProcessOf} from "./confinement.mjs";
import {MARK} from "./runs.mjs";
import {screenshot, showsPage} from "./screenshot.mjs";
import {sharedRun} from "./test_hooks.mjs";
import {waitFor} from "./wait.mjs";

const DRIVERS = "__EGL_VENDOR_LIBRARY_FILENAMES";
const MESA = "/usr/share/glvnd/egl_vendor.d/50_mesa.json";
// Mesa's EGL and GLX drivers, which libglvnd loads, and the rasterizer and
// LLVM that they load.
const GL_DRIVERS = /libEGL_mesa\.so|libGLX_mesa\.so|_dri\.so|libgallium-|libLLVM/g;
const glDriversOf = (pid) => [...new Set(readFileSync(`/proc/${pid}/maps`, "latin1").match(GL_DRIVERS) ?? [])];
const environmentOf = (pid) =>
    Object.fromEntries(readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").filter(Boolean).map((entry) => {
      const at = entry.indexOf("=");
      return [entry.slice(0, at), entry.slice(at + 1)];
    }));

const CASES = [
  {name: "the user's environment names no driver list", drivers: null},
  {name: "the user's environment names Mesa's", drivers: MESA},
];

for (const {name, drivers} of CASES) {
  describe(`where ${name}`, () => {
    const mark = `gl-drivers-${process.pid}-${drivers === null ? "none" : "mesa"}`;
    const run = sharedRun({env: {[MARK]: mark, [DRIVERS]: drivers}});

    test("the program maps no GL driver, its web process gets the user's list and softpipe", async () => {
      const web = await webProcessOf(mark);
      await waitFor(() => run.app.evaluate("document.readyState === 'complete'"), {what: "the page's load"});
      assert.deepEqual(glDriversOf(run.app.child.pid), [], "the GL drivers that the program maps");
      // Whether the web process then maps Mesa's driver is the engine's: 2.50
      // (Debian 12) does as it starts, 2.54 (Debian 13) not for a page it draws
      // in software. Either way it draws the page (below).
      assert.equal(environmentOf(web)[DRIVERS], drivers ?? undefined, "the web process's driver list");
      assert.equal(environmentOf(web).GALLIUM_DRIVER, "softpipe", "the web process's rasterizer");
    });

    test("the window shows the page", async () => {
      const window = await run.app.window();
      await waitFor(async () => showsPage(await screenshot(run.display, window)), {what: "the page in the window"});
      assert.equal(run.app.stderr, "");
    });
  });
}
