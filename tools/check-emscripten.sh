#!/usr/bin/env bash
# Compiles everything that must stay portable (engine/ but platform/desktop, and the game's code)
# with Emscripten's em++, so that no desktop-only dependency creeps in.
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
out=build/emscripten-check
mkdir -p "$out"
# Header-only libraries from Debian, without the rest of /usr/include (glibc's headers).
mkdir -p "$out/include"
for lib in nlohmann stb CLI; do ln -sfn "/usr/include/$lib" "$out/include/$lib"; done
dirs=()
for d in engine scene battle menu tutorial services bot; do [ -d "$d" ] && dirs+=("$d"); done
mapfile -t sources < <(find "${dirs[@]}" -name '*.cpp' \
  -not -path 'engine/platform/desktop/*' -not -path 'engine/platform/web/*' | sort)
printf '%s\n' "${sources[@]}" | xargs -P "${JOBS:-$(nproc)}" -I{} sh -c '
  obj="$0/$(echo "{}" | tr / _).o"
  em++ -std=c++20 -fexceptions -Wall -Wextra -Werror -I. -isystem "$0/include" -isystem "$0/include/stb" \
    -DARROWSTAND_SOURCE_ASSETS="\"assets\"" -DARROWSTAND_GENERATED_ASSETS="\"assets\"" \
    -c "{}" -o "$obj" || { echo "em++ failed on {}"; exit 255; }' "$out"
echo "em++: ${#sources[@]} portable sources compile"
