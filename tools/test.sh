#!/usr/bin/env bash
# Installs what is missing, builds the debug build (AddressSanitizer, UndefinedBehaviorSanitizer,
# warnings as errors) and runs every test, builds the release build (warnings as errors too),
# then checks that the portable code compiles with em++, and builds the browser game and plays it
# in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

./tools/install-deps.sh
export JOBS=${JOBS:-$(nproc)}
jobs=$JOBS
./tools/check-format.sh
cmake --preset debug -G Ninja >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"
# The release build (-O3) has warnings of its own; they fail it as in the debug build.
cmake --preset release -G Ninja >/dev/null
cmake --build --preset release -j "$jobs"
./tools/check-emscripten.sh
./tools/fuzz.sh 5
./tools/soak.sh --no-build
./tools/thread-check.sh
JOBS=$jobs ./tools/test-web.sh
