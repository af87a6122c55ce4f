#!/usr/bin/env bash
# Soak run under the debug build (AddressSanitizer, UndefinedBehaviorSanitizer, leak check at
# exit). The bot plays, each time in a new start of the program on the same data directory:
#   1. the first start on an empty data directory: the tutorial, the menu, the first seconds of a
#      battle;
#   2. --battles battles of --battle-seconds of game time each (every battle from level 1 on; a
#      battle of 1000 s or more reaches level 45, the last level, and plays on in it);
#   3. one more battle of --lapse-seconds in which the bot walks into the enemies now and then:
#      deaths, revives through the rewarded video, returns to the menu and new battles.
# It prints resident memory and live objects by kind over time, and fails on a sanitizer report
# or a leak, a run that fails, a first start that does not get through the tutorial, a scene that
# when loaded again starts with more objects than the first time, or memory or objects that keep
# growing once the battle has settled.
#
#   tools/soak.sh                      the short run CI makes (a few minutes on two cores)
#   tools/soak.sh --battles 3 --battle-seconds 1800 --lapse-seconds 600 --report-every 60
#                                      the long run
set -euo pipefail
cd "$(dirname "$0")/.."

battles=2 levels=-1 seconds=90 lapse=60 every=15 build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --battles) battles=$2; shift 2 ;;
        --levels) levels=$2; shift 2 ;;
        --battle-seconds) seconds=$2; shift 2 ;;
        --lapse-seconds) lapse=$2; shift 2 ;;
        --report-every) every=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        *) echo "usage: $0 [--battles N] [--battle-seconds S] [--lapse-seconds S] [--levels N] [--report-every S] [--no-build]" >&2; exit 2 ;;
    esac
done

if [ "$build" = 1 ]; then
    cmake --preset debug -G Ninja >/dev/null
    cmake --build --preset debug -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target arrowstand-runner >/dev/null
fi
data=$(mktemp -d /tmp/arrowstand-soak.XXXXXX)
logs=$(mktemp -d /tmp/arrowstand-soak-logs.XXXXXX)
trap 'rm -rf "$data" "$logs/arrowstand-runner"' EXIT
# Every start of the soak runs the same program, even if the build changes meanwhile.
runner=$logs/arrowstand-runner
cp build/debug/arrowstand-runner "$runner"
# A small quarantine of freed blocks: use after free is still caught among the recent frees, and
# resident memory shows the game's own use instead of the quarantine filling up for hours.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=23:quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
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
    grep -E '^(scene|bot)' "$log" | sed "s/^/$name: /"
}

# Memory and live objects over a battle: a table, and a failure when they keep growing once the
# battle has settled (the last third of the reports against the middle third: helpers are hired,
# level banners added and the sanitizer's quarantine filled until then, and nothing that comes
# and goes may pile up).
check_growth() {
    python3 - "$1" "$2" <<'PY'
import re, sys
name, log = sys.argv[1], sys.argv[2]
rows = []
for line in open(log, errors='replace'):
    m = re.match(r'live: game (\d+) s, rss ([\d.]+) MB, peak ([\d.]+) MB, objects (\d+):(.*)', line)
    if m:
        kinds = dict((k, int(v)) for k, v in re.findall(r' (\S+)=(\d+)', m.group(5)))
        rows.append((int(m.group(1)), float(m.group(2)), int(m.group(4)), kinds))
if not rows:
    print(f"{name}: no memory reports"); sys.exit(1)
print(f"{name}: {'game s':>7} {'rss MB':>7} {'objects':>8}  most numerous kinds")
for t, rss, n, kinds in rows:
    top = ' '.join(f"{k}={v}" for k, v in sorted(kinds.items(), key=lambda kv: -kv[1])[:6])
    print(f"{name}: {t:>7} {rss:>7.1f} {n:>8}  {top}")
# A scene loaded again starts with what it started with the first time: everything of the scene
# before went with it, and what survives loads (the services) does not pile up. A video overlay
# on screen during a load would add its few objects.
loads, gone = {}, []
for line in open(log, errors='replace'):
    m = re.match(r'live at load: (.*), objects (\d+)', line)
    if m:
        first = loads.setdefault(m.group(1), int(m.group(2)))
        if int(m.group(2)) > first + 5:
            gone.append(f"{name}: the scene {m.group(1)} starts with {m.group(2)} objects, the first time with {first}")
for g in gone[:5]:
    print(g)
if gone:
    sys.exit(1)
if len(rows) < 15:
    sys.exit(0)  # too few reports to tell growth from settling and bursts
third = len(rows) // 3
mid, late = rows[third:2 * third], rows[2 * third:]
# Bursts (an arrow rain, a wave) come and go between reports, so each third is judged by its
# floor, the least of its reports: growth is when the floor of the late reports is well above the
# floor of the middle ones. A kind that is not there in every report comes and goes.
floor = lambda rows, f: min(f(r) for r in rows)
bad = []
a, b = floor(mid, lambda r: r[1]), floor(late, lambda r: r[1])
if b > a * 1.1 + 8:
    bad.append(f"resident memory grows: {a:.1f} MB, then {b:.1f} MB")
a, b = floor(mid, lambda r: r[2]), floor(late, lambda r: r[2])
if b > a * 1.2 + 100:
    bad.append(f"live objects grow: {a}, then {b}")
for kind in sorted(set(k for r in late for k in r[3])):
    a, b = floor(mid, lambda r: r[3].get(kind, 0)), floor(late, lambda r: r[3].get(kind, 0))
    if a > 0 and b > a * 1.3 + 30:
        bad.append(f"objects of kind {kind} pile up: {a}, then {b}")
for b in bad:
    print(f"{name}: {b}")
sys.exit(1 if bad else 0)
PY
}

# 1. The first start: the boot scene on an empty data directory opens the tutorial.
run first-start --bot --seed 1 --battle-seconds 10
if ! grep -q 'tutorial done' "$logs/first-start.log" || ! grep -q '^scene: Battle' "$logs/first-start.log"; then
    echo "first-start: the bot did not get through the tutorial and the menu into a battle"; failed=1
fi

# 2. Battles, each a new start of the program.
for b in $(seq 1 "$battles"); do
    run "battle-$b" --bot --seed "$((b + 1))" --battle-seconds "$seconds" --levels "$levels" --report-every "$every"
    check_growth "battle-$b" "$logs/battle-$b.log" || failed=1
done

# 3. Deaths on purpose: revives through the video and the way back to the menu.
if [ "$lapse" != 0 ]; then
    run deaths --bot --seed 99 --battle-seconds "$lapse" --bot-lapse 20 --report-every "$every"
    if ! grep -qE '^bot: .*revives [1-9]' "$logs/deaths.log"; then
        echo "deaths: no revive through the video"; failed=1
    fi
    check_growth deaths "$logs/deaths.log" || failed=1
fi

if [ "$failed" = 0 ]; then echo "soak: ok (logs in $logs)"; else echo "soak: FAILED (logs in $logs)"; fi
exit "$failed"
