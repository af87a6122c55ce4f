#!/usr/bin/env bash
# Draws the game's screens (the runner's --state list: menu panels, shop, battle states, death
# screen, videos, the tutorial's steps) at four phone shapes in English and Russian, to look at.
#
#   tools/screenshots.sh OUTDIR [STATE...]     (default: every state; the release build's runner)
#
# Files are OUTDIR/STATE-WIDTHxHEIGHT-LANG.png. RUNNER=path picks another runner, SHAPES="WxH ..."
# and LANGS="en ru" other shapes and languages.
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:?usage: tools/screenshots.sh OUTDIR [STATE...]}
shift
runner=${RUNNER:-build/release/arrowstand-runner}
shapes=${SHAPES:-"1024x768 1280x720 2340x1080 2520x1080"}
langs=${LANGS:-"en ru"}
[ -x "$runner" ] || {
    echo "no runner at $runner (cmake --preset release && cmake --build --preset release)" >&2
    exit 1
}
mkdir -p "$out"
states=("$@")
if [ ${#states[@]} -eq 0 ]; then
    mapfile -t states < <("$runner" --list-states)
fi
for state in "${states[@]}"; do
    for shape in $shapes; do
        for lang in $langs; do
            locale=en_US.UTF-8
            [ "$lang" = ru ] && locale=ru_RU.UTF-8
            env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=$locale "$runner" --state "$state" --memory-store \
                --width "${shape%x*}" --height "${shape#*x}" --screenshot "$out/$state-$shape-$lang.png" >/dev/null
        done
    done
    echo "$state"
done
echo "screenshots in $out"
