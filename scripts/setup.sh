#!/usr/bin/env bash
# Installs what building, running and testing Zevrin need on Debian 12 or 13;
# building is the caller's step (scripts/run.sh, scripts/test.sh). Safe to run
# again: it installs only what is missing.
#   scripts/setup.sh [app|test]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-app}

# What building the program and its unit tests needs is debian/control's
# Build-Depends, installed below; this list adds what running and testing need
# besides (libx11-dev for the end-to-end tests' own programs, libxtst-dev and
# libxdamage-dev for the keystroke benchmark's). libclang-rt-dev
# is the sanitizer and libFuzzer runtime of the release's default clang, as
# `clang` is its compiler: both name the versioned packages of one release.
packages=(build-essential fonts-lklug-sinhala)
if [ "$mode" = test ]; then
  packages+=(
    libbenchmark-dev libx11-dev libxtst-dev libxdamage-dev clang libclang-rt-dev
    xvfb xauth xdotool x11-utils x11-xserver-utils weston
    desktop-file-utils appstream lintian devscripts
    dbus-daemon at-spi2-core python3 python3-gi gir1.2-atspi-2.0 imagemagick
    xclip orca speech-dispatcher espeak-ng openbox libglib2.0-bin xsettingsd
  )
fi

# The tests' Node.js and npm are Debian's, unless the machine has its own;
# building and running need neither.
if [ "$mode" = test ]; then
  command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
updated=
apt_get() {
  [ -n "$updated" ] || { "${sudo_cmd[@]}" apt-get update -q; updated=1; }
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends "$@" || {
    echo "setup: apt-get $1 failed (above): it needs Debian's archive, over the network or from a mirror in /etc/apt/sources.list*" >&2
    exit 1
  }
}

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_get install "${missing[@]}"
fi
if ! dpkg-checkbuilddeps; then
  echo "setup: installing the build dependencies that debian/control lists"
  apt_get build-dep ./
fi

[ "$mode" = test ] || exit 0

# The oldest Node.js the tests need is the oldest that a supported release
# ships: Debian 12's 18. What 18 lacks of a newer one (the WebSocket client)
# comes from npm, pinned in the lockfile.
oldest_node=18
if [ "$(node -p 'process.versions.node.split(".")[0]')" -lt "$oldest_node" ]; then
  echo "setup: the tests need Node.js $oldest_node or newer; this machine has $(node --version): install Debian's (apt-get install nodejs npm)" >&2
  exit 1
fi

# The tests' packages (axe-core, ws) come from npm, exactly as the lockfile
# pins them: package.json names each one version, the lockfile adds its
# integrity hash, and npm ci refuses the two when they disagree. Any one
# missing or at another version installs them all afresh.
stale=$(node -e '
  const locked = require("./package-lock.json").packages;
  const installed = (path) => { try { return require(`./${path}/package.json`).version; } catch { return null; } };
  console.log(Object.entries(locked).filter(([path, {version}]) => path && installed(path) !== version).length);')
# npm's own cache serves a package it holds; with no network, npm gives up
# within a minute or so rather than its default of minutes for each try.
if [ "$stale" -gt 0 ]; then
  npm ci --ignore-scripts --no-audit --no-fund --prefer-offline --fetch-retries=1 --fetch-timeout=30000 || {
    echo "setup: npm could not install the tests' packages that package-lock.json pins (axe-core, ws): it needs npm's registry, or a mirror of it named in npm's configuration" >&2
    exit 1
  }
fi
