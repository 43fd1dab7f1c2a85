#!/usr/bin/env bash
# Builds everything, generates the data set and runs every test: first the
# suite built with AddressSanitizer and UBSan, then the release build.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/packages.sh
jobs=$(nproc)
export TORVANE_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORVANE_SANITIZE=ON -DTORVANE_BENCH=OFF >/dev/null
cmake --build build-asan
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 600)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
cd build
ctest --output-on-failure -j "$jobs" --timeout 600
