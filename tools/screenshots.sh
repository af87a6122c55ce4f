#!/usr/bin/env bash
# Draws the game's screens (menu panels, shop, battle states, death screen, video overlay, the
# tutorial's steps) at four phone shapes in English and Russian, to look at them.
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
scripts=$(mktemp -d)
trap 'rm -rf "$scripts"' EXIT

# The hero walks left into the first enemies and falls at about frame 800.
die="1 axis Horizontal -1"

# state: runner arguments | input script lines (';' between lines)
declare -A states=(
    [menu]="--scene MainMenu --frames 40|"
    [shop]="--scene MainMenu --frames 50|5 press b_shop"
    [bows]="--scene MainMenu --frames 70|5 press b_shop;25 press b_bow"
    [arrows]="--scene MainMenu --frames 70|5 press b_shop;25 press b_arrow"
    [play]="--scene MainMenu --frames 50|5 press b_play1"
    [menu_video]="--scene MainMenu --frames 190|5 press b_play1;130 press b_watchvideo"
    [battle]="--scene Battle --frames 240|"
    [battle_hired]="--scene Battle --frames 420|200 press b_hunter"
    [paused]="--scene Battle --frames 240|200 press b_pause"
    [ability]="--scene Battle --frames 300|200 press b_ability"
    [dead]="--scene Battle --frames 900|$die"
    [revive_video]="--scene Battle --frames 990|$die;900 press b_revive"
    [revived]="--scene Battle --frames 1300|$die;900 press b_revive;1240 press ad_close"
    [revived_later]="--scene Battle --frames 1600|$die;900 press b_revive;1240 press ad_close"
    [tutorial1]="--scene tutorial --frames 60|"
    [tutorial2]="--scene tutorial --bot --until-gone Target --until-frames 30|"
    [tutorial3]="--scene tutorial --bot --until cloud5|"
    [tutorial4]="--scene tutorial --bot --until cloud6|"
    [tutorial5]="--scene tutorial --bot --until cloud6 --until-frames 400|"
)

wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || mapfile -t wanted < <(printf '%s\n' "${!states[@]}" | sort)
for state in "${wanted[@]}"; do
    spec=${states[$state]:-}
    [ -n "$spec" ] || {
        echo "unknown state $state (states: ${!states[*]})" >&2
        exit 2
    }
    args=${spec%%|*}
    lines=${spec#*|}
    input=()
    if [ -n "$lines" ]; then
        tr ';' '\n' <<<"$lines" >"$scripts/$state.txt"
        input=(--input "$scripts/$state.txt")
    fi
    for shape in $shapes; do
        for lang in $langs; do
            locale=en_US.UTF-8
            [ "$lang" = ru ] && locale=ru_RU.UTF-8
            file="$out/$state-$shape-$lang.png"
            # shellcheck disable=SC2086
            env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=$locale "$runner" $args --memory-store \
                --width "${shape%x*}" --height "${shape#*x}" "${input[@]}" --screenshot "$file" >/dev/null
        done
    done
    echo "$state"
done
echo "screenshots in $out"
