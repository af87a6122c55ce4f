#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the game. Extra arguments go to
# the game (for example --scene Battle, --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh
cmake --preset release -G Ninja >/dev/null
# Only what playing needs (the assets come with it); tests and benchmarks are ./tools/test.sh's.
if [ -f build/release/desktop-game.enabled ]; then
  cmake --build --preset release -j "$(nproc)" --target arrowstand
  exec build/release/arrowstand "$@"
fi
cmake --build --preset release -j "$(nproc)" --target arrowstand-runner
exec build/release/arrowstand-runner "$@"
