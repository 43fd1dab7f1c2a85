#!/usr/bin/env bash
# Builds everything, generates the data set and runs every test: first the
# suite built with AddressSanitizer and UBSan, then the release build.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/packages.sh
jobs=$(nproc)
export TORVANE_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Each test binary once whole and shuffled (ctest runs every test in a process of its own, which
# hides a test that leans on what ran before it), from where ctest runs them; the fixed seed
# keeps a failing order repeatable.
whole_shuffled() {
    local t
    for t in "$PWD/$1"/tests/test_*; do
        [[ -f $t && -x $t ]] || continue
        (cd "$1/tests" && "$t" --gtest_shuffle --gtest_random_seed=1 --gtest_brief=1)
    done
}
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORVANE_SANITIZE=ON -DTORVANE_BENCH=OFF >/dev/null
cmake --build build-asan
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 600)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
whole_shuffled build
cd build
ctest --output-on-failure -j "$jobs" --timeout 600
