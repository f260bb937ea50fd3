// A window's pixels as the X server holds them, read with ImageMagick's import.

import {run} from "./run_tool.mjs";

/// The pixels of X window `id`: { width, height, at(x, y) -> [r, g, b] }.
export async function screenshot(display, id) {
  const {stdout: ppm} = await run("import", ["-window", String(id), "-depth", "8", "ppm:-"], {
    env: {...process.env, DISPLAY: display},
    encoding: "buffer",
    maxBuffer: 64 * 1024 * 1024,
  });
  // P6 <width> <height> 255 <one white-space byte> <pixels>
  const header = /^P6\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(ppm.subarray(0, 64).toString("latin1"));
  const [, width, height] = header.map(Number);
  const pixels = ppm.subarray(header[0].length);
  return {width, height, at: (x, y) => [...pixels.subarray((y * width + x) * 3, (y * width + x) * 3 + 3)]};
}

// The page's header bar, drawn across the whole width at the top of the page.
const HEADER = [72, 60, 50];

/// Whether the frame shows the counter's page: some row of it is the page's
/// header bar from edge to edge.
export function showsPage(frame) {
  for (let y = 0; y < frame.height; y++) {
    let x = 0;
    while (x < frame.width && frame.at(x, y).join() === HEADER.join()) x++;
    if (x === frame.width) return true;
  }
  return false;
}
