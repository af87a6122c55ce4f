#!/usr/bin/env bash
# Builds the reward hand-over check with clang's ThreadSanitizer (only the core, input and store
# code it needs) and runs it: any data race is reported and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/thread-check
mkdir -p "$out"
srcs=(tools/thread-check/reward_handover.cpp engine/core/*.cpp engine/input/input.cpp engine/store/*.cpp)
clang++ -std=c++20 -O1 -g -fsanitize=thread -fno-omit-frame-pointer -I. "${srcs[@]}" -o "$out/reward_handover" -lpthread
TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" "$out/reward_handover"
