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
# besides (libx11-dev for the end-to-end tests' own programs). libclang-rt-dev
# is the sanitizer and libFuzzer runtime of the release's default clang, as
# `clang` is its compiler: both name the versioned packages of one release.
packages=(build-essential fonts-lklug-sinhala)
if [ "$mode" = test ]; then
  packages+=(
    libbenchmark-dev libx11-dev clang libclang-rt-dev
    xvfb xauth xdotool x11-utils x11-xserver-utils weston
    desktop-file-utils appstream lintian devscripts
    dbus-daemon at-spi2-core python3 python3-gi gir1.2-atspi-2.0 imagemagick
    xclip orca speech-dispatcher espeak-ng openbox libglib2.0-bin xsettingsd
  )
fi

# Node.js may come from elsewhere than Debian's archive, with its own npm:
# only a machine with neither gets Debian's.
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
updated=
apt_get() {
  [ -n "$updated" ] || { "${sudo_cmd[@]}" apt-get update -q; updated=1; }
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends "$@"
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

# The page and end-to-end tests use Node.js 20's test runner, WebSocket and fetch.
if [ "$mode" = test ] && [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
  echo "setup: the tests need Node.js 20 or newer; this machine has $(node --version)" >&2
  exit 1
fi

# Bootstrap's style sheet (for the page) and axe-core (for the tests) come from
# npm, exactly as the lockfile pins them: package.json names each one version,
# the lockfile adds its integrity hash, and npm ci refuses the two when they
# disagree. Either one missing or at another version installs both afresh.
version_of() { node -p "require('./$1')$2.version" 2>/dev/null || true; }
for package in bootstrap axe-core; do
  pinned=$(version_of package-lock.json ".packages[\"node_modules/$package\"]")
  if [ "$(version_of "node_modules/$package/package.json" '')" != "$pinned" ]; then
    npm ci --ignore-scripts --no-audit --no-fund
    break
  fi
done
