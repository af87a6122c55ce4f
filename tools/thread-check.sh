#!/usr/bin/env bash
# Builds the reward hand-over check with clang's ThreadSanitizer (only the core, input and store
# code it needs) and runs it: any data race is reported and fails the run.
# With --balance it builds the balance report the same way instead and plays a small report's
# battles (deaths, videos and revives among them) on eight threads at once, each in its own world.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/thread-check
mkdir -p "$out"
if [[ "${1:-}" == "--balance" ]]; then
    cmake -S . -B "$out/balance" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=thread -O1" \
        -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DARROWSTAND_TESTS=OFF -DARROWSTAND_BENCH=OFF \
        -DARROWSTAND_DESKTOP=OFF >/dev/null
    cmake --build "$out/balance" -j "${JOBS:-4}" --target arrowstand-balance
    TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" "$out/balance/arrowstand-balance" --seeds 1 \
        --bows 1,10 --arrows 1,10 --lapse 60 --last-level 25 --threads 8 --out "$out/balance/report" >/dev/null
    echo "thread-check: the balance report's battles ran on 8 threads without a data race"
    exit 0
fi
srcs=(tools/thread-check/reward_handover.cpp engine/core/*.cpp engine/input/input.cpp engine/store/*.cpp)
clang++ -std=c++20 -O1 -g -fsanitize=thread -fno-omit-frame-pointer -I. "${srcs[@]}" -o "$out/reward_handover" -lpthread
TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" "$out/reward_handover"
