// A character that no key of the X server's keyboard map types (a Sinhala digit
// on a US map), typed as with a layout that has it: the character is put on a
// spare key of the map first, and that key is pressed.
//
// xdotool's own way for such a character remaps a key just for the press and
// puts the map back at once. The toolkit reads the changed map only as it
// handles the key, and on a busy machine xdotool has put the map back by then:
// the page gets the key as "Unidentified". Here the map holds the character
// until the page has taken the key.

import {waitFor} from "./wait.mjs";
import {x11} from "./x11.mjs";

// Keycodes the X server's keyboard map gives no keysym: "keycode 8 =" and nothing after.
async function spareKeycodes(display) {
  const table = await x11(display, "xmodmap", "-pke");
  return [...table.matchAll(/^keycode\s+(\d+)\s*=\s*$/gm)].map((match) => Number(match[1]));
}

// The keysym of a Unicode character past Latin-1 (U+0DE7: 0x1000de7), by
// number and by the name that xmodmap reads (U0DE7); xmodmap may print another
// name for it (Arabic_3 for U+0663).
const keysymOf = (character) => {
  const code = character.codePointAt(0);
  return {value: 0x1000000 + code, name: `U${code.toString(16).toUpperCase().padStart(4, "0")}`};
};

/// Puts `character` on a spare key of `display`'s map, calls `use` with that
/// key's keycode (for `xdotool key KEYCODE`), and takes the key off the map again
/// once `use` has settled: `use` must wait until the program has taken the key.
export async function onASpareKey(display, character, use) {
  const keycode = (await spareKeycodes(display)).at(-1);
  if (keycode === undefined) throw new Error("the keyboard map has no spare key");
  const keysym = keysymOf(character);
  try {
    // Once another client reads the new map from the X server, every client has
    // been told of it (MappingNotify), ahead of any key pressed after.
    await x11(display, "xmodmap", "-e", `keycode ${keycode} = ${keysym.name}`);
    const line = new RegExp(`^\\s*${keycode}\\s+0x0*${keysym.value.toString(16)}\\b`, "m");
    await waitFor(
        async () => line.test(await x11(display, "xmodmap", "-pk")),
        {what: `keycode ${keycode} holding ${keysym.name}`});
    return await use(keycode);
  } finally {
    await x11(display, "xmodmap", "-e", `keycode ${keycode} =`);
  }
}
