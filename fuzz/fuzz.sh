#!/usr/bin/env bash
# Builds the libFuzzer executables with clang in build-fuzz and fuzzes each target for a while.
# Usage: fuzz/fuzz.sh [seconds per target, default 90] [target ...]
# Seeds: fuzz/corpus/<target>/ and, once ./run.sh or ./test.sh has built it, the generated data
# in build/game. Crashes land in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-90}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(image bmp screenshot font settings misc script mission vmdb terrain save theater own air_base aircraft
           buttons teximage rwx device sfx roster pilot_file group chain mask object_list)
fi
if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DTORVANE_FUZZ=ON -DTORVANE_BENCH=OFF >/dev/null
  cmake --build build-fuzz --target fuzz_all -j "${FUZZ_JOBS:-4}"
fi

# Generated files that are seeds of each target (under build/game).
seeds() {
  case "$1" in
    image) find build/game -name '*.bmp' -o -name '*.lbm' ;;
    bmp) find build/game -name '*.bmp' ;;
    screenshot) echo build/game/shots/demo.dat ;;
    font) find build/game/bmps -name '*.dat' ;;
    settings) echo build/game/qm_exp.dat ;;
    misc) find build/game -name '*.ini' -o -name '*.btn' -o -name '*.thr' -o -name '*.mis' ;;
    mission) find build/game/theater -name '*.mis' ;;
    vmdb) find build/game/theater -name '*.vmd' ;;
    terrain) find build/game/theater -name '*.grp' ;;
    theater) find build/game/theater -name '*.thr' ;;
    own) find build/game/theater -name '*.own' ;;
    air_base) find build/game/theater -name '*.abf' ;;
    aircraft) find build/game/theater -name '*.acm' ;;
    buttons) echo build/game/config.btn ;;
    teximage) find build/game/textures -name '*.bmp' ;;
    rwx) find build/game/scripts -name '*.rwx' ;;
    device) echo build/game/dosrw.ini ;;
    sfx) find build/game/sfx -name '*.sfx' ;;
    group) find build/game/theater -name '*.grp' ;;
    mask) find build/game/cockpit -name '*m.bmp' ;;
    object_list) find build/game/theater -name '*.obj' ;;
  esac
}

for t in "${targets[@]}"; do
  # Absolute: each target works in a temporary folder of its own.
  corpus=$PWD/build-fuzz/corpus/$t
  findings=$PWD/build-fuzz/findings/$t
  mkdir -p "$corpus" "$findings"
  cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
  if [ -d build/game ]; then
    seeds "$t" | while read -r f; do [ -f "$f" ] && cp -n "$f" "$corpus/seed_$(basename "$f")"; done
  fi
  echo "== $t for ${seconds}s"
  build-fuzz/fuzz/fuzz_"$t" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 2>&1 | tail -n 12 || echo "== $t: finding in $findings"
done
