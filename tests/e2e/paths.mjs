// Where the source tree and the build under test are: build/ beside the
// sources and its program, unless ZEVRIN_BUILD_DIR and ZEVRIN_EXECUTABLE name
// others.

import {dirname, join, resolve} from "node:path";
import {fileURLToPath} from "node:url";

export const sourceDir = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
// Absolute, so that a program started in another folder is found all the same.
export const buildDir = resolve(process.env.ZEVRIN_BUILD_DIR ?? join(sourceDir, "build"));
export const executable = process.env.ZEVRIN_EXECUTABLE ?? join(buildDir, "host", "zevrin");
/// A small program the tests start (tests/e2e/tools), as built.
export const toolPath = (name) => join(buildDir, "tests", name);
