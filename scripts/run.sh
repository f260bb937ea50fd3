#!/usr/bin/env bash
# Installs what Zevrin needs (Debian 12), builds it and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh app
exec build/host/zevrin
