#!/bin/sh
# Makes the game's sound effects as 16-bit mono WAV files with sox.
# Usage: tools/make-sounds.sh OUTPUT_DIR
set -eu

if [ $# -ne 1 ] || [ -z "$1" ]; then
    echo "usage: $0 OUTPUT_DIR" >&2
    exit 2
fi
out=$1
mkdir -p -- "$out"
command -v sox >/dev/null 2>&1 || { echo "make-sounds: sox is not installed (tools/install-deps.sh)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf -- "$tmp"' EXIT INT TERM

# -R: the same noise every build, so the files do not change from one build to the next.
gen() { sox -R -n -r 44100 -c 1 -b 16 "$@"; }
mix() { dest=$1; shift; sox -R -m "$@" -b 16 "$dest"; }
cat_() { dest=$1; shift; sox -R "$@" -b 16 "$dest"; }

# arrow_fly: a short airy whoosh that rises and falls.
gen "$tmp/fly_noise.wav" synth 0.32 pinknoise gain -10 highpass 900 lowpass 5000 fade q 0.1 0.32 0.2
gen "$tmp/fly_tone.wav" synth 0.32 sine 900-1500 gain -10 fade q 0.1 0.32 0.2 gain -18
mix "$tmp/out_arrow_fly.wav" -v 0.9 "$tmp/fly_noise.wav" -v 0.5 "$tmp/fly_tone.wav"

# arrow_hit: a dull wooden thud with a tick on top.
gen "$tmp/hit_body.wav" synth 0.16 sine 220-70 gain -10 fade q 0 0.16 0.14
gen "$tmp/hit_tick.wav" synth 0.03 whitenoise gain -10 highpass 2000 fade q 0 0.03 0.025 gain -6
mix "$tmp/out_arrow_hit.wav" -v 1 "$tmp/hit_body.wav" -v 0.6 "$tmp/hit_tick.wav"

# enemy_death: a falling groan.
gen "$tmp/out_enemy_death.wav" synth 0.6 sawtooth 380-80 gain -10 lowpass 1400 tremolo 14 40 fade q 0.01 0.6 0.35 gain -4

# explosion: a long rumbling burst.
gen "$tmp/boom_noise.wav" synth 1.1 brownnoise gain -10 lowpass 700 fade q 0.005 1.1 1.0
gen "$tmp/boom_low.wav" synth 1.1 sine 80-30 gain -10 fade q 0.005 1.1 0.9
mix "$tmp/boom.wav" -v 1 "$tmp/boom_noise.wav" -v 0.8 "$tmp/boom_low.wav"
sox -R "$tmp/boom.wav" -b 16 "$tmp/out_explosion.wav" gain -n -6 overdrive 12

# cannon_shot: a short, punchy boom.
gen "$tmp/shot_noise.wav" synth 0.45 brownnoise gain -10 lowpass 1200 fade q 0.002 0.45 0.4
gen "$tmp/shot_low.wav" synth 0.45 sine 120-45 gain -10 fade q 0.002 0.45 0.35
mix "$tmp/shot.wav" -v 0.9 "$tmp/shot_noise.wav" -v 1 "$tmp/shot_low.wav"
cp "$tmp/shot.wav" "$tmp/out_cannon_shot.wav"

# click: a crisp interface tick.
gen "$tmp/out_click.wav" synth 0.05 sine 1400 gain -10 fade q 0.002 0.05 0.04 gain -6

# coin: two bright notes, the second held.
gen "$tmp/coin1.wav" synth 0.07 square 988 gain -10 lowpass 4000 gain -14
gen "$tmp/coin2.wav" synth 0.28 square 1319 gain -10 lowpass 4000 fade q 0 0.28 0.24 gain -14
cat_ "$tmp/out_coin.wav" "$tmp/coin1.wav" "$tmp/coin2.wav"

# jump: a quick rising chirp.
gen "$tmp/out_jump.wav" synth 0.18 triangle 280-720 gain -10 fade q 0.005 0.18 0.08 gain -5

# ad_reward: a cheerful rising arpeggio.
gen "$tmp/r1.wav" synth 0.1 triangle 523.25 gain -10 fade q 0.005 0.1 0.02 gain -4
gen "$tmp/r2.wav" synth 0.1 triangle 659.25 gain -10 fade q 0.005 0.1 0.02 gain -4
gen "$tmp/r3.wav" synth 0.1 triangle 783.99 gain -10 fade q 0.005 0.1 0.02 gain -4
gen "$tmp/r4.wav" synth 0.4 triangle 1046.5 gain -10 fade q 0.005 0.4 0.3 gain -4
cat_ "$tmp/out_ad_reward.wav" "$tmp/r1.wav" "$tmp/r2.wav" "$tmp/r3.wav" "$tmp/r4.wav"

# refuse: two low, short buzzes (a shop item the gold does not pay for).
gen "$tmp/no1.wav" synth 0.09 square 180 gain -10 lowpass 1500 fade q 0.004 0.09 0.03 gain -6
gen "$tmp/no_gap.wav" trim 0 0.05
gen "$tmp/no2.wav" synth 0.13 square 140 gain -10 lowpass 1500 fade q 0.004 0.13 0.06 gain -6
cat_ "$tmp/out_refuse.wav" "$tmp/no1.wav" "$tmp/no_gap.wav" "$tmp/no2.wav"

# Level every sound (peak in dB below full scale): soft interface sounds, loud booms.
level() { sox -R "$tmp/out_$1.wav" -b 16 "$out/$1.wav" gain -n "$2"; }
level arrow_fly -6
level arrow_hit -3
level enemy_death -4
level explosion -1
level cannon_shot -2
level click -8
level coin -8
level jump -6
level ad_reward -5
level refuse -8
