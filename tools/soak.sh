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
# growing once a battle has settled (each battle judged on its own reports, see check_growth).
# The bot hires at most --helpers allies a battle (default 4, so that a short battle settles).
#
#   tools/soak.sh                      the short run CI makes (a minute or two on two cores)
#   tools/soak.sh --battles 3 --battle-seconds 1800 --lapse-seconds 600 --report-every 20 --helpers 30
#                                      the long run
set -euo pipefail
cd "$(dirname "$0")/.."

battles=2 levels=-1 seconds=300 lapse=60 every=5 helpers=4 build=1
while [ $# -gt 0 ]; do
    case "$1" in
        --battles) battles=$2; shift 2 ;;
        --levels) levels=$2; shift 2 ;;
        --battle-seconds) seconds=$2; shift 2 ;;
        --lapse-seconds) lapse=$2; shift 2 ;;
        --report-every) every=$2; shift 2 ;;
        --helpers) helpers=$2; shift 2 ;;
        --no-build) build=0; shift ;;
        *) echo "usage: $0 [--battles N] [--battle-seconds S] [--lapse-seconds S] [--levels N] [--report-every S] [--helpers N] [--no-build]" >&2; exit 2 ;;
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

# Memory and live objects over each battle of a run: a table, and a failure when they keep
# growing once the battle has settled. Each battle is judged on its own reports (a report taken
# in the menu, or in the next battle after a return to the menu, says nothing about this one),
# from its last hire on (each ally brings its own name plate and shots), once that stretch has
# 15 reports or more: the last third of it against the middle third (the sanitizer's quarantine
# fills until then, and nothing that comes and goes may pile up). The level banners are left
# out: every level adds one that stays. A run must have at least the given number of battles
# long enough to judge, so that the check cannot pass by judging nothing.
check_growth() {
    python3 - "$1" "$2" "$3" <<'PY'
import re, sys
name, log, need = sys.argv[1], sys.argv[2], int(sys.argv[3])
min_reports = 15
battles, scene = [], None
loads, gone = {}, []
for line in open(log, errors='replace'):
    m = re.match(r'scene: (\S+)', line)
    if m:
        scene = m.group(1)
        if scene == 'Battle':
            battles.append([])
        continue
    # A scene loaded again starts with what it started with the first time: everything of the
    # scene before went with it, and what survives loads (the services) does not pile up. A video
    # overlay on screen during a load would add its few objects.
    m = re.match(r'live at load: (.*), objects (\d+)', line)
    if m:
        first = loads.setdefault(m.group(1), int(m.group(2)))
        if int(m.group(2)) > first + 5:
            gone.append(f"{name}: the scene {m.group(1)} starts with {m.group(2)} objects, the first time with {first}")
        continue
    m = re.match(r'live: game (\d+) s, rss ([\d.]+) MB, peak ([\d.]+) MB, objects (\d+)(?:, level \d+, hires (\d+))?:(.*)',
                 line)
    if m and scene == 'Battle':
        kinds = dict((k, int(v)) for k, v in re.findall(r' (\S+)=(\d+)', m.group(6))
                     if k not in ('LevelBanner', 'bg_text_level'))
        battles[-1].append((int(m.group(1)), float(m.group(2)), int(m.group(4)), kinds, int(m.group(5) or 0)))
if not any(battles):
    print(f"{name}: no memory reports in a battle"); sys.exit(1)
for g in gone[:5]:
    print(g)
# Bursts (an arrow rain, a wave) come and go between reports, so each third is judged by its
# floor, the least of its reports: growth is when the floor of the late reports is well above the
# floor of the middle ones. A kind that is not there in every report comes and goes.
floor = lambda rows, f: min(f(r) for r in rows)
bad, judged = [], 0
for i, reports in enumerate(battles, 1):
    if not reports:
        continue
    # From the first report that sees the battle's last hire on.
    last_hire = max((j for j in range(1, len(reports)) if reports[j][4] != reports[j - 1][4]), default=0)
    rows = reports[last_hire:]
    verdict = "judged" if len(rows) >= min_reports else f"too short to judge (under {min_reports} reports)"
    print(f"{name}: battle {i}, {len(reports)} reports, {len(rows)} from its last hire on, {verdict}")
    print(f"{name}: {'game s':>7} {'rss MB':>7} {'objects':>8} {'hires':>5}  most numerous kinds")
    step = max(1, len(reports) // 12)  # a dozen lines of the table are enough to see the trend
    for t, rss, n, kinds, hires in reports[::step]:
        top = ' '.join(f"{k}={v}" for k, v in sorted(kinds.items(), key=lambda kv: -kv[1])[:6])
        print(f"{name}: {t:>7} {rss:>7.1f} {n:>8} {hires:>5}  {top}")
    if len(rows) < min_reports:
        continue
    judged += 1
    third = len(rows) // 3
    mid, late = rows[third:2 * third], rows[2 * third:]
    a, b = floor(mid, lambda r: r[1]), floor(late, lambda r: r[1])
    if b > a * 1.1 + 8:
        bad.append(f"battle {i}: resident memory grows: {a:.1f} MB, then {b:.1f} MB")
    a, b = floor(mid, lambda r: r[2]), floor(late, lambda r: r[2])
    if b > a * 1.2 + 100:
        bad.append(f"battle {i}: live objects grow: {a}, then {b}")
    for kind in sorted(set(k for r in late for k in r[3])):
        a, b = floor(mid, lambda r: r[3].get(kind, 0)), floor(late, lambda r: r[3].get(kind, 0))
        if a > 0 and b > a * 1.3 + 30:
            bad.append(f"battle {i}: objects of kind {kind} pile up: {a}, then {b}")
    # A slow leak shows as a floor that keeps climbing: the settled reports (all but the first
    # third) in six stretches, each stretch's floor above the one before but for one small step
    # back (a revive restarts the level and takes a few objects along), the last one well above
    # the first and above every one of the first half. A kind that only comes with the levels
    # stops climbing once they settle, and one that comes and goes falls back to its floor.
    settled = rows[third:]
    n = len(settled) // 6
    if n >= 2:
        # A report names only its most numerous kinds: a kind is followed where every report names it.
        for kind in sorted(set.intersection(*(set(r[3]) for r in settled))) + [None]:
            count = (lambda r: r[2]) if kind is None else (lambda r, k=kind: r[3].get(k, 0))
            floors = [floor(settled[j * n:(j + 1) * n], count) for j in range(6)]
            steps = list(zip(floors, floors[1:]))
            rises = sum(x < y for x, y in steps)
            small_falls = all(y >= x * 0.85 for x, y in steps)
            if (rises >= 4 and small_falls and floors[-1] >= floors[0] + max(6, floors[0] // 10)
                    and floors[-1] > max(floors[:3])):
                what = "live objects" if kind is None else f"objects of kind {kind}"
                bad.append(f"battle {i}: {what} keep climbing: floors " + ", ".join(map(str, floors)))
if judged < need:
    bad.append(f"only {judged} battle(s) long enough to judge, {need} needed: report more often (--report-every)")
for b in bad:
    print(f"{name}: {b}")
sys.exit(1 if bad or gone else 0)
PY
}

# 1. The first start: the boot scene on an empty data directory opens the tutorial.
run first-start --bot --seed 1 --battle-seconds 10
if ! grep -q 'tutorial done' "$logs/first-start.log" || ! grep -q '^scene: Battle' "$logs/first-start.log"; then
    echo "first-start: the bot did not get through the tutorial and the menu into a battle"; failed=1
fi

# 2. Battles, each a new start of the program.
for b in $(seq 1 "$battles"); do
    run "battle-$b" --bot --seed "$((b + 1))" --battle-seconds "$seconds" --levels "$levels" --report-every "$every" --bot-helpers "$helpers"
    check_growth "battle-$b" "$logs/battle-$b.log" 1 || failed=1
done

# 3. Deaths on purpose: revives through the video and the way back to the menu.
if [ "$lapse" != 0 ]; then
    # Its battles end with a death: reports come often enough for a first battle of about a
    # third of the run to be judged.
    deaths_every=$(python3 -c "print(min($every, $lapse / 30))")
    run deaths --bot --seed 99 --battle-seconds "$lapse" --bot-lapse 20 --report-every "$deaths_every" --bot-helpers "$helpers"
    if ! grep -qE '^bot: .*revives [1-9]' "$logs/deaths.log"; then
        echo "deaths: no revive through the video"; failed=1
    fi
    check_growth deaths "$logs/deaths.log" 0 || failed=1
fi

if [ "$failed" = 0 ]; then echo "soak: ok (logs in $logs)"; else echo "soak: FAILED (logs in $logs)"; fi
exit "$failed"
