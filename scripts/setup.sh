#!/usr/bin/env bash
# Installs what building, running and testing Zevrin need on Debian 12, then
# configures and builds. Safe to run again: it installs only what is missing.
#   scripts/setup.sh [app|test]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-app}

packages=(
  build-essential cmake pkg-config ninja-build
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libbrotli-dev nlohmann-json3-dev
  fonts-lklug-sinhala webp
)
if [ "$mode" = test ]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
    xvfb xauth xdotool x11-utils weston
    desktop-file-utils appstream dpkg-dev file
    dbus-daemon at-spi2-core python3 python3-gi gir1.2-atspi-2.0 imagemagick
  )
fi

# Node.js may come from elsewhere than Debian's archive, with its own npm:
# only a machine with neither gets Debian's.
command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The page and end-to-end tests use Node.js 20's test runner, WebSocket and fetch.
if [ "$mode" = test ] && [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
  echo "setup: the tests need Node.js 20 or newer; this machine has $(node --version)" >&2
  exit 1
fi

# Bootstrap's style sheet comes from npm, exactly as the lockfile pins it.
if ! grep -qs '"version": "5.3.0-alpha1"' node_modules/bootstrap/package.json; then
  npm ci --ignore-scripts --no-audit --no-fund
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
