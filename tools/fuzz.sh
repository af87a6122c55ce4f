#!/usr/bin/env bash
# Builds the fuzz targets under fuzz/ with clang (libFuzzer, AddressSanitizer, UBSan) and runs
# each for a few seconds (the first argument, default 5) on a corpus of the game's real files.
# A crash stops the script with libFuzzer's report and the input that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
out=build/fuzz
mkdir -p "$out/obj" "$out/corpus/scene" "$out/corpus/scene_build" "$out/corpus/store" "$out/corpus/store_body"
cxx=${CXX_FUZZ:-clang++-14}
common=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -I. -isystem /usr/include/stb -DARROWSTAND_SOURCE_ASSETS="\"$PWD/assets\""
        -DARROWSTAND_GENERATED_ASSETS="\"$PWD/$out/no-generated-assets\"")

# The portable engine and the game's components (so real scene files meet their classes).
dirs=()
for d in engine scene battle menu tutorial services; do [ -d "$d" ] && dirs+=("$d"); done
# The headless platform too: the scene-building target plays what it builds as the runner does.
mapfile -t sources < <(find "${dirs[@]}" -name '*.cpp' \( -not -path 'engine/platform/*' -o -path 'engine/platform/headless/*' \) | sort)
# An object is kept only when it is newer than its source and than every header (a changed
# header changes what every object that includes it must be).
newestHeader=$(find "${dirs[@]}" -name '*.h' -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
export cxx out newestHeader
printf '%s\n' "${sources[@]}" | xargs -P 8 -I{} bash -c '
  obj="$out/obj/$(echo "{}" | tr / _).o"
  [ "$obj" -nt "{}" ] && [ "$obj" -nt "$newestHeader" ] && exit 0
  $cxx "$@" -fsanitize=fuzzer-no-link -c "{}" -o "$obj" || exit 255' _ "${common[@]}"
objs=()
for s in "${sources[@]}"; do objs+=("$out/obj/$(echo "$s" | tr / _).o"); done

for target in fuzz/*_fuzz.cpp; do
  name=$(basename "$target" .cpp)
  $cxx "${common[@]}" -fsanitize=fuzzer "$target" "${objs[@]}" -lpthread -o "$out/$name"
done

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
  if ! "$out/$name" -max_total_time="$seconds" -max_len="$maxlen" -artifact_prefix="$out/$name-" \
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
