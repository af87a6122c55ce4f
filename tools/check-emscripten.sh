#!/usr/bin/env bash
# Builds everything that must stay portable with em++ (the web preset, through tools/build-web.sh):
# every engine module and platform back end but the desktop one, the whole game and the bot, and
# the page that links them, so that no desktop-only dependency creeps in.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/build-web.sh
echo "em++: the engine, the game and the bot compile and the page links"
