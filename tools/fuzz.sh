#!/usr/bin/env bash
# Builds the fuzz targets under fuzz/ with clang (libFuzzer, AddressSanitizer, UBSan) through the
# fuzz preset (incremental; JOBS sets the parallelism) and runs each for a few seconds (the first
# argument, default 5) on a corpus of the game's real files.
# A crash stops the script with libFuzzer's report and the input that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
out=build/fuzz
jobs=${JOBS:-8}
# The targets come from CMake's fuzz preset (clang, every module instrumented for libFuzzer, the
# same modules and flags as every other build); CXX_FUZZ names another clang (its C compiler is
# the clang beside it). A build/fuzz/ from before the preset holds objects and programs of a
# hand-written build.
cxx=$(command -v "${CXX_FUZZ:-clang++-14}") || { echo "fuzz: no compiler ${CXX_FUZZ:-clang++-14}"; exit 1; }
cc=${cxx%/*}/$(basename "$cxx" | sed 's/clang++/clang/')
[ -x "$cc" ] && [ "$cc" != "$cxx" ] || cc=
if [ ! -f "$out/CMakeCache.txt" ]; then
  rm -rf "$out/obj" "$out"/*_fuzz
fi
# Another compiler than the build's is configured afresh: CMake would otherwise drop the cache
# and every option of the preset with it, and build the targets without libFuzzer. So is a
# build/fuzz/ that lost them so.
built_with=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$out/CMakeCache.txt" 2>/dev/null || true)
if [ ! -f "$out/build.ninja" ] || [ "$built_with" != "$cxx" ] ||
    ! grep -qx 'ARROWSTAND_FUZZ:BOOL=ON' "$out/CMakeCache.txt"; then
  cmake --preset fuzz --fresh -DCMAKE_CXX_COMPILER="$cxx" ${cc:+-DCMAKE_C_COMPILER="$cc"} >/dev/null
fi
# Quiet unless the build fails.
if ! cmake --build --preset fuzz -j "$jobs" >"$out/build.log" 2>&1; then
  cat "$out/build.log"
  echo "fuzz: the build failed"
  exit 1
fi
mkdir -p "$out/corpus/scene" "$out/corpus/scene_build" "$out/corpus/store" "$out/corpus/store_body"

# Corpora: every real scene and prefab file, and store files the game itself wrote.
find assets/scenes assets/prefabs tests/fixtures -name '*.json' -exec cp {} "$out/corpus/scene/" \; 2>/dev/null || true
if [ -x build/debug/arrowstand-runner ] || [ -x build/release/arrowstand-runner ]; then
  runner=$( [ -x build/release/arrowstand-runner ] && echo build/release/arrowstand-runner || echo build/debug/arrowstand-runner)
  rm -rf "$out/data" && "$runner" --frames 2 --data-dir "$out/data" >/dev/null 2>&1 || true
  cp "$out"/data/store.dat* "$out/corpus/store/" 2>/dev/null || true
fi
[ -n "$(ls -A "$out/corpus/store")" ] || printf 'ARROWSTAND-STORE 1 00000000 2\n{}\n' >"$out/corpus/store/seed"
# The scenes are built from the same files; the store's bodies are the store files without
# their head line (the target puts a matching one in front).
cp "$out"/corpus/scene/* "$out/corpus/scene_build/" 2>/dev/null || true
for f in "$out"/corpus/store/*; do
  tail -n +2 "$f" | head -c -1 >"$out/corpus/store_body/$(basename "$f")" 2>/dev/null || true
done
# Inputs that once failed stay in the corpora.
for kind in scene scene_build store store_body; do
  [ -d "fuzz/regressions/$kind" ] && cp fuzz/regressions/"$kind"/* "$out/corpus/$kind/" 2>/dev/null || true
done

run() {
  local name=$1 corpus=$2 maxlen=$3
  if ! "$out/fuzz/$name" -max_total_time="$seconds" -max_len="$maxlen" -artifact_prefix="$out/$name-" \
      "$out/corpus/$corpus" >"$out/$name.log" 2>&1; then
    cat "$out/$name.log"
    echo "fuzz: $name failed; the input is kept as $out/$name-*"
    exit 1
  fi
}
run scene_loader_fuzz scene 65536
run scene_build_fuzz scene_build 65536
run store_file_fuzz store 4096
run store_body_fuzz store_body 4096
echo "fuzz: scene_loader_fuzz, scene_build_fuzz, store_file_fuzz and store_body_fuzz ran ${seconds}s each without a crash"
