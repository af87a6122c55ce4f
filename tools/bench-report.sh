#!/usr/bin/env bash
# Builds the release preset and prints every benchmark of the project and the bot's simulation
# speed in one table, with the machine's core count. Each benchmark runs pinned to one core
# where taskset is there (BENCH_CORE picks it, default 0).
#   tools/bench-report.sh [--bot-seconds S]
# The bot's run is the full one: a first start (the tutorial, the menu) and then S seconds of
# battle game time (default 1200, about 20 minutes, which reaches level 45).
set -euo pipefail
cd "$(dirname "$0")/.."
botSeconds=1200
[ "${1:-}" = "--bot-seconds" ] && botSeconds=$2

cmake --preset release -G Ninja >/dev/null
cmake --build --preset release -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" >/dev/null
pin=()
command -v taskset >/dev/null && pin=(taskset -c "${BENCH_CORE:-0}")
out=$(mktemp -d /tmp/arrowstand-bench.XXXXXX)
trap 'rm -rf "$out"' EXIT

for exe in build/release/bench/bench_*; do
    [ -x "$exe" ] || continue
    name=$(basename "$exe")
    if ! "${pin[@]}" "$exe" --benchmark_format=json --benchmark_out="$out/$name.json" --benchmark_out_format=json >/dev/null 2>"$out/$name.err"; then
        echo "{\"error\": \"$name failed: $(tail -1 "$out/$name.err" | tr -d '"\\')\"}" >"$out/$name.json"
    fi
done

# The bot from a first start on a fresh store: the tutorial, the menu, then battles until the
# battle game time is up.
"${pin[@]}" build/release/arrowstand-runner --bot --memory-store --seed 1 --battle-seconds "$botSeconds" >"$out/bot.txt" 2>/dev/null || true

python3 - "$out" <<'PY'
import json, os, re, sys
out = sys.argv[1]
with open('/proc/cpuinfo') as f:
    model = next((l.split(':', 1)[1].strip() for l in f if l.startswith('model name')), '?')
print(f"machine: {os.cpu_count()} cores ({model}); benchmarks pinned to one core")
print(f"{'benchmark':<72} {'time':>14}  counters")
print('-' * 110)
for fn in sorted(os.listdir(out)):
    if not fn.endswith('.json'):
        continue
    d = json.load(open(os.path.join(out, fn)))
    if 'error' in d:
        print(f"{d['error']}")
        continue
    skip = {'name', 'run_name', 'run_type', 'repetitions', 'repetition_index', 'threads', 'iterations',
            'real_time', 'cpu_time', 'time_unit', 'family_index', 'per_family_instance_index', 'aggregate_name',
            'big_o', 'rms', 'error_occurred', 'error_message'}
    for b in d.get('benchmarks', []):
        name = f"{fn[:-5]}/{b['name'].removeprefix('BM_')}"
        if 'real_time' in b:
            t = f"{b['real_time']:.3g} {b['time_unit']}"
        else:
            t = b.get('big_o', '')
        counters = ', '.join(f"{k} {v:.4g}" if isinstance(v, float) else f"{k} {v}" for k, v in b.items() if k not in skip)
        print(f"{name:<72} {t:>14}  {counters}")
bot = open(os.path.join(out, 'bot.txt')).read()
summary = next((l for l in bot.splitlines() if l.startswith('bot:')), 'bot: no summary')
speed = re.search(r'bot speed: ([\d.]+) s of game time in ([\d.]+) s of wall time: (\d+)x real time; peak rss ([\d.]+) MB', bot)
if speed:
    game, wall, times, rss = speed.groups()
    print(f"{'bot/first start + battles (release runner, one core)':<72} {wall + ' s':>14}  game_s {game}, x_real_time {times}, peak_rss_MB {rss}")
print(summary)
PY
