#!/usr/bin/env bash
# Builds the browser game into build/web/site/ through CMake's web preset (em++ with Debian's
# Emscripten toolchain; the same targets, sources and flags as the other builds): our page (web/),
# arrowstand.js, arrowstand.wasm, the packed assets (arrowstand.data), the offline worker, the app
# manifest and its icons. Incremental; JOBS sets the parallelism.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${JOBS:-8}
out=build/web
# A build/web/ from before the page was built by CMake holds a hand-written Ninja file.
if [ ! -f "$out/CMakeCache.txt" ]; then
  rm -rf "$out/build.ninja" "$out/.ninja_log" "$out/.ninja_deps" "$out/obj" "$out/include" "$out/native"
fi
if [ ! -f "$out/build.ninja" ]; then
  emcmake cmake --preset web >/dev/null
fi
cmake --build --preset web -j "$jobs"
