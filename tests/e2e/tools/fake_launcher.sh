#!/bin/sh
# Stands in for a launcher program (xdg-open, gio, ...) under the name it was
# copied to: records that name and its arguments, each ended by a NUL, in
# log.PID beside itself, and its environment in log.PID.env. The record is
# written under another name first and then moved, so that a reader sees it
# whole or not at all. Only absolute paths and the shell's own expansions run
# here: the folder it sits in comes first on PATH, and may hold any name.
out="${0%/*}/log.$$"
{
  printf '%s\n' "${0##*/}"
  for a in "$@"; do printf '%s\0' "$a"; done
} >"$out.tmp"
/usr/bin/env -0 >"$out.env"
/bin/mv "$out.tmp" "$out"
