#!/usr/bin/env bash
# Builds the browser game into build/web/site/: our page (web/), arrowstand.js, arrowstand.wasm,
# the packed assets (arrowstand.data), the offline worker, the app manifest and its icons.
# Compiling is incremental (a Ninja file under build/web/); the generated assets (atlas, sounds)
# come from a small native build under build/web/native.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${JOBS:-8}
out=build/web
site=$out/site
mkdir -p "$out/include" "$out/obj" "$site/icons"

# 1. The generated assets, made by the native build's asset pipeline.
if [ ! -f "$out/native/build.ninja" ]; then
  cmake -S . -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DARROWSTAND_TESTS=OFF \
    -DARROWSTAND_BENCH=OFF -DARROWSTAND_DESKTOP=OFF >/dev/null
fi
cmake --build "$out/native" --target arrowstand_assets -j "$jobs" >/dev/null

# 2. Compile and link with em++ through a generated Ninja file.
for lib in nlohmann stb CLI; do ln -sfn "/usr/include/$lib" "$out/include/$lib"; done
dirs=()
for d in engine scene battle menu tutorial services; do [ -d "$d" ] && dirs+=("$d"); done
mapfile -t sources < <(find "${dirs[@]}" -name '*.cpp' -not -path 'engine/platform/desktop/*' | sort)
sources+=(app/web/main.cpp)
cflags="-std=c++20 -O2 -ffp-contract=off -fexceptions -Wall -Wextra -Werror -I$root -isystem $root/$out/include -isystem $root/$out/include/stb"
cflags+=" -DARROWSTAND_SOURCE_ASSETS=\\\"/assets\\\" -DARROWSTAND_GENERATED_ASSETS=\\\"/generated\\\" -DARROWSTAND_HAS_OPENAL=1"
{
  echo "cflags = $cflags"
  echo "rule cxx"
  echo "  command = em++ \$cflags -MMD -MF \$out.d -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "  description = em++ \$in"
  echo "rule link"
  echo "  command = em++ -O2 -fexceptions \$in -o site/arrowstand.js -lopenal -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=ccall,FS"
  echo "  description = linking \$out"
  objs=""
  for s in "${sources[@]}"; do
    o="obj/$(echo "$s" | tr / _).o"
    echo "build $o: cxx $root/$s"
    objs+=" $o"
  done
  echo "build site/arrowstand.js site/arrowstand.wasm: link$objs"
} > "$out/build.ninja.new"
cmp -s "$out/build.ninja.new" "$out/build.ninja" || mv "$out/build.ninja.new" "$out/build.ninja"
rm -f "$out/build.ninja.new"
ninja -C "$out" -j "$jobs"

# 3. The packed assets: what the game reads at run time (no SVG art, only its atlas).
gen=$out/native/assets-generated
packdirs=()
for d in scenes prefabs anim fonts settings sounds; do [ -d "assets/$d" ] && packdirs+=("assets/$d@/assets/$d"); done
python3 /usr/share/emscripten/tools/file_packager.py "$site/arrowstand.data" --preload "${packdirs[@]}" "$gen@/generated" \
  --exclude '*.LICENSE' --js-output="$out/arrowstand-data.js" 2>&1 | grep -v "^Remember to build" || true

# 4. The page, the offline worker, the manifest and the icons.
cp web/index.html web/manifest.webmanifest "$site/"
cp "$out/arrowstand-data.js" "$site/arrowstand-data.js"
icon_svg=web/icon.svg
for size in 192 512; do
  [ "$site/icons/icon-$size.png" -nt "$icon_svg" ] || rsvg-convert -w $size -h $size -o "$site/icons/icon-$size.png" "$icon_svg"
done
# The worker's cache name changes with the files, so an update replaces the old copy (and only
# then: the packer's fresh package id, unused by the page, does not count as a change).
version=$( { cat "$site"/index.html "$site"/arrowstand.js "$site"/arrowstand.wasm "$site"/arrowstand.data
             sed 's/"package_uuid": *"[^"]*"//' "$site"/arrowstand-data.js; } | sha256sum | cut -c1-16)
sed "s/@VERSION@/$version/" web/sw.js > "$site/sw.js"
echo "web build: $site (version $version)"
