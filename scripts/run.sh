#!/usr/bin/env bash
# Installs what Zevrin needs (Debian 12 or 13), builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh app
# Running needs only the program.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEVRIN_TESTS=OFF -DZEVRIN_BENCH=OFF
cmake --build build
exec build/host/zevrin
