#!/usr/bin/env bash
# Synthesises the game's sound effects with sox into $1 (a directory).
# Every effect is mono 16-bit PCM at 44.1 kHz, peak-levelled, with sox's
# fixed random seed (-R) and no dither (-D) so the output is reproducible.
set -euo pipefail
out="$1"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

S() { sox -R -D -V1 "$@"; }
gen() { S -n -r 44100 -b 16 -c 1 "$tmp/$1.wav" "${@:2}"; }
# finish NAME PEAK_DB [effects...]: mono, 16 bit, peak at PEAK_DB dBFS
finish() {
  local name="$1" peak="$2"
  shift 2
  S "$tmp/$name.wav" -r 44100 -b 16 -c 1 "$out/$name.wav" "$@" gain -n "$peak"
}
mix() { local dst="$1"; shift; S -m "$@" "$tmp/$dst.wav"; }

# Black hole swallowing its neighbours: a deep gulp that sinks away.
gen a synth 0.55 sine 420-60 tremolo 18 60 fade q 0.01 0.55 0.3
gen b synth 0.55 triangle 210-40 fade q 0.01 0.55 0.35 gain -8
mix blob_lose_01 "$tmp/a.wav" "$tmp/b.wav"
finish blob_lose_01 -4 lowpass 1800

# Gamma-ray bursts hitting items: crackling electrical zaps, two flavours
# (overdriven so the noise is not much quieter than the tonal effects).
gen electrical_burst_01 synth 0.32 whitenoise synth 0.32 square amod 37 tremolo 55 90 \
  bandpass 2400 1.2q fade q 0.005 0.32 0.18
finish electrical_burst_01 -3.5 overdrive 10
gen electrical_burst_09 synth 0.26 whitenoise synth 0.26 sawtooth amod 61 tremolo 80 95 \
  bandpass 3600 1.5q fade q 0.003 0.26 0.15
finish electrical_burst_09 -3.5 overdrive 10

# Redirect by gravity wave: a flying-saucer whoosh with a warble.
gen a synth 0.7 pinknoise bandpass 900 0.7q tremolo 6 40 fade h 0.25 0.7 0.35
gen b synth 0.7 sine 300-700 tremolo 9 60 fade h 0.25 0.7 0.35 gain -10
mix flyingsaucer_whoosh01 "$tmp/a.wav" "$tmp/b.wav"
finish flyingsaucer_whoosh01 -5

# Notification banner: a force-field shimmer that rises into place.
gen a synth 0.6 sine 320-1280 tremolo 24 50 fade q 0.02 0.6 0.25
gen b synth 0.6 sine 640-2560 tremolo 31 60 fade q 0.02 0.6 0.25 gain -9
mix forcefield_teleport_activate_05 "$tmp/a.wav" "$tmp/b.wav"
finish forcefield_teleport_activate_05 -4 chorus 0.6 0.8 40 0.4 0.3 2 -t reverb 30

# Game over: a slow falling minor arpeggio.
gen n1 synth 0.45 triangle 440 fade q 0.01 0.45 0.3
gen n2 synth 0.45 triangle 349.2 fade q 0.01 0.45 0.3
gen n3 synth 0.9 triangle 293.7 fade q 0.01 0.9 0.7
S "$tmp/n1.wav" "$tmp/n2.wav" "$tmp/n3.wav" "$tmp/gameover.wav"
finish gameover -4 reverb 45 pad 0 0.3

# Planet combination: a low, soft boom.
gen a synth 0.8 sine 95-38 fade q 0.003 0.8 0.7
gen b synth 0.12 brownnoise lowpass 300 fade q 0.002 0.12 0.1 pad 0 0.68 gain -4
mix low_frequency_impact_06a "$tmp/a.wav" "$tmp/b.wav"
finish low_frequency_impact_06a -3

# Launch: a short airy whoosh.
gen modern_nav_mini_whoosh_07 synth 0.28 pinknoise bandpass 1200 0.9q fade h 0.1 0.28 0.16
finish modern_nav_mini_whoosh_07 -6

# Turn end: a light, rounded blip.
gen a synth 0.14 sine 880-1320 fade q 0.004 0.14 0.1
gen b synth 0.14 sine 1760-2640 fade q 0.004 0.14 0.1 gain -12
mix modern_nav_rollover_21 "$tmp/a.wav" "$tmp/b.wav"
finish modern_nav_rollover_21 -6

# Buttons: a bubble pop.
gen pop_20 synth 0.09 sine 720-180 fade q 0.002 0.09 0.07
finish pop_20 -4

# A planet lost on the rim: a falling power-down.
gen powerdown_01 synth 0.5 square 700-110 lowpass 2200 fade q 0.005 0.5 0.3
finish powerdown_01 -10
# A supernova fizzling out: a longer, lower power-down.
gen powerdown_03 synth 0.8 sawtooth 420-50 lowpass 1400 tremolo 11 30 fade q 0.005 0.8 0.5
finish powerdown_03 -6

# Extra life / new phase: a rising switch.
gen powerup_switch_09 synth 0.38 square 220-880 lowpass 3000 fade q 0.004 0.38 0.12
finish powerup_switch_09 -10

# Combination sparkle: bright chime partials.
gen a synth 0.7 sine 1318.5 fade q 0.002 0.7 0.65
gen b synth 0.7 sine 1975.5 fade q 0.002 0.7 0.5 gain -5
gen c synth 0.7 sine 2637 fade q 0.002 0.7 0.35 gain -9
mix scifi_general12 "$tmp/a.wav" "$tmp/b.wav" "$tmp/c.wav"
finish scifi_general12 -4

# Failed gravity wave: a dull buzz.
gen scifi_general48 synth 0.35 square 140 tremolo 22 70 lowpass 1200 fade q 0.005 0.35 0.12
finish scifi_general48 -8

# Replay: a quick rising arpeggio.
gen n1 synth 0.09 sine 523.3 fade q 0.002 0.09 0.05
gen n2 synth 0.09 sine 659.3 fade q 0.002 0.09 0.05
gen n3 synth 0.09 sine 784 fade q 0.002 0.09 0.05
gen n4 synth 0.3 sine 1046.5 fade q 0.002 0.3 0.25
S "$tmp/n1.wav" "$tmp/n2.wav" "$tmp/n3.wav" "$tmp/n4.wav" "$tmp/scifi_general53.wav"
finish scifi_general53 -6

# New phase: a two-note bell.
gen a synth 0.25 sine 987.8 sine 1975.5 fade q 0.002 0.25 0.2
gen b synth 0.7 sine 1318.5 fade q 0.002 0.7 0.6
S "$tmp/a.wav" "$tmp/b.wav" "$tmp/scifi_general59.wav"
finish scifi_general59 -4 reverb 35 pad 0 0.2
