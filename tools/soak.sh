#!/usr/bin/env bash
# Soak run under the debug build (AddressSanitizer, UndefinedBehaviorSanitizer, leak check at
# exit): the first start of the game on an empty data directory, then several battles played by
# the bot, each one a new start of the program on the same data directory. Prints resident memory
# and live objects by kind over time, and fails on any sanitizer report, a failing run, or
# objects that should have gone piling up.
#
#   tools/soak.sh                      the short run CI makes (two battles, 90 s of game time each)
#   tools/soak.sh --battles 3 --levels 45 --battle-seconds 1800 --report-every 60   the long run
set -euo pipefail
cd "$(dirname "$0")/.."

battles=2 levels=-1 seconds=90 every=15 build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --battles) battles=$2; shift 2 ;;
        --levels) levels=$2; shift 2 ;;
        --battle-seconds) seconds=$2; shift 2 ;;
        --report-every) every=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        *) echo "usage: $0 [--battles N] [--levels N] [--battle-seconds S] [--report-every S] [--no-build]" >&2; exit 2 ;;
    esac
done

if [ "$build" = 1 ]; then
    cmake --preset debug -G Ninja >/dev/null
    cmake --build --preset debug -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target arrowstand-runner >/dev/null
fi
runner=build/debug/arrowstand-runner
data=$(mktemp -d /tmp/arrowstand-soak.XXXXXX)
logs=$(mktemp -d /tmp/arrowstand-soak-logs.XXXXXX)
trap 'rm -rf "$data"' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=23${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
failed=0

# Runs the runner with the given arguments into a log; checks its exit and sanitizer reports.
run() {
    local name=$1; shift
    local log="$logs/$name.log"
    local rc=0
    "$runner" --data-dir "$data" "$@" >"$log" 2>&1 || rc=$?
    if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:|ThreadSanitizer' "$log"; then
        echo "$name: sanitizer report (see $log):"; grep -m5 -E 'Sanitizer|runtime error:' "$log"; failed=1
    elif [ "$rc" != 0 ]; then
        echo "$name: exit code $rc (see $log)"; tail -5 "$log"; failed=1
    fi
}

# The first start: the boot scene on an empty data directory (it opens the tutorial).
run first-start --seconds 20
grep '^scene:' "$logs/first-start.log" | sed 's/^/first start: /'

for b in $(seq 1 "$battles"); do
    run "battle-$b" --bot --seed "$b" --seconds "$seconds" --levels "$levels" --report-every "$every"
    log="$logs/battle-$b.log"
    grep -E '^live:' "$log" | sed "s/^/battle $b: /"
    grep -E '^bot' "$log" | sed "s/^/battle $b: /"
    # Objects that should have gone: flying arrows, damage numbers and corpses live a few
    # seconds each, so however long the battle, only a bounded number of them is alive.
    last=$(grep -E '^live:' "$log" | tail -1)
    for kind in 'Arrow' 'DmgText' 'dead'; do
        n=$(sed -nE "s/.* ${kind}=([0-9]+).*/\1/p" <<<"$last")
        if [ -n "$n" ] && [ "$n" -gt 300 ]; then
            echo "battle $b: $n live objects of kind $kind at the end: they are not going away"; failed=1
        fi
    done
done

if [ "$failed" = 0 ]; then echo "soak: ok (logs in $logs)"; else echo "soak: FAILED (logs in $logs)"; fi
exit "$failed"
