#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the game. Extra arguments go to
# the game (for example --scene Battle, --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh
cmake --preset release -G Ninja >/dev/null
cmake --build --preset release -j "$(nproc)"
if [ -x build/release/arrowstand ]; then
  exec build/release/arrowstand "$@"
fi
exec build/release/arrowstand-runner "$@"
