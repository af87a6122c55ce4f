#!/usr/bin/env bash
# Pictures of every screen the layout check looks at (the battle with helpers, paused and at the
# death screen, the tutorial's steps, each menu panel) at the phone shapes in English and
# Russian, with every text's size and contrast, the figures the check measures:
#   tools/layout-shots.sh [DIR] [--web]
# DIR (default build/shots/screen-after) gets the PNGs, figures.{menu,battle,tutorial}.tsv and
# check.txt (the check's findings; they do not stop the script). With --web the browser test runs
# too and its phone pictures (844x390 at pixel ratio 2) are copied in as web-*.png.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build/shots/screen-after
web=0
for a in "$@"; do
  case "$a" in
    --web) web=1 ;;
    *) dir=$a ;;
  esac
done
shapes=${SHAPES:-1024x768,1280x720,1600x720,2340x1080,2520x1080}
jobs=${JOBS:-4}

cmake --preset debug -G Ninja >/dev/null
cmake --build --preset debug -j "$jobs" --target arrowstand_tests >/dev/null
rm -rf "$dir"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
export ARROWSTAND_LAYOUT_SHAPES="$shapes" ARROWSTAND_LAYOUT_SHOTS="$dir" ARROWSTAND_LAYOUT_REPORT="$dir/figures"
ctest --test-dir build/debug -R 'Screens/LayoutCheck' -j "$jobs" --output-on-failure >"$dir/check.txt" 2>&1 || true
pictures=$(find "$dir" -name '*.png' | wc -l)
faults=$(grep -c '^  \[' "$dir/check.txt" || true)
echo "layout-shots: $pictures pictures in $dir, $faults layout faults (check.txt)"
[ "$pictures" -gt 0 ] || { echo "layout-shots: the check drew nothing (check.txt)" >&2; exit 1; }
if [ "$web" = 1 ]; then
  JOBS=$jobs ./tools/test-web.sh >"$dir/web.txt" 2>&1 || echo "layout-shots: the browser test failed (web.txt)"
  for f in build/web/screenshots/*.png; do cp "$f" "$dir/web-$(basename "$f")"; done
fi
