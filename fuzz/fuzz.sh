#!/usr/bin/env bash
# Builds the libFuzzer executables with clang in build-fuzz and fuzzes each target for a while.
# Usage: fuzz/fuzz.sh [seconds per target, default 90] [target ...]
# Without target names every target the build defines is run (build-fuzz/fuzz/targets.txt).
# Seeds: fuzz/corpus/<target>/ and, once ./run.sh or ./test.sh has built it, the generated data
# in build/game. Crashes land in build-fuzz/findings/<target>/, each run's whole output in
# build-fuzz/logs/<target>.log; the script ends non-zero when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-90}
shift || true
targets=("$@")
if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  bash tools/packages.sh
  CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DTORVANE_FUZZ=ON -DTORVANE_BENCH=OFF >/dev/null
  cmake --build build-fuzz --target fuzz_all -j "${FUZZ_JOBS:-4}"
fi
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < build-fuzz/fuzz/targets.txt
fi

# Generated files that are seeds of each target (under build/game), as the corpus test takes them.
seeds() {
  case "$1" in
    image) find build/game -name '*.bmp' -o -name '*.lbm' ;;
    bmp) find build/game -name '*.bmp' ;;
    screenshot) echo build/game/shots/demo.dat ;;
    font) find build/game/bmps -name '*.dat' ;;
    settings) echo build/game/qm_exp.dat ;;
    misc) find build/game -name '*.ini' -o -name '*.btn' -o -name '*.thr' -o -name '*.mis' -o -name '*.rwx' -o -name '*.inf' ;;
    mission | cc_mission) find build/game/theater -name '*.mis' ;;
    vmdb) find build/game/theater -name '*.vmd' ;;
    terrain | group) find build/game/theater -name '*.grp' ;;
    theater) find build/game/theater -name '*.thr' ;;
    own) find build/game/theater -name '*.own' ;;
    air_base) find build/game/theater -name '*.abf' ;;
    aircraft) find build/game/theater -name '*.acm' ;;
    surface) find build/game/theater -name '*.sem' ;;
    briefing) find build/game/theater -name '*.sem' -o -name '*.own' -o -name '*.acm' -o -name '*.abf' ;;
    buttons) echo build/game/config.btn ;;
    teximage) find build/game/textures -name '*.bmp' ;;
    rwx) find build/game/scripts -name '*.rwx' ;;
    device) echo build/game/dosrw.ini ;;
    sfx) find build/game/sfx -name '*.sfx' ;;
    roster) find build/game/pilots -name '*.lst' ;;
    pilot_file) find build/game/pilots -name '*.plt' ;;
    saved_list) find build/game/pilots -name '*.pts' ;;
    mask) find build/game/cockpit -name '*m.bmp' ;;
    object_list) find build/game/theater -name '*.obj' ;;
  esac
}

mkdir -p build-fuzz/logs
found=()
for t in "${targets[@]}"; do
  # Absolute: each target works in a temporary folder of its own.
  corpus=$PWD/build-fuzz/corpus/$t
  findings=$PWD/build-fuzz/findings/$t
  log=build-fuzz/logs/$t.log
  mkdir -p "$corpus" "$findings"
  cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true
  if [ -d build/game ]; then
    seeds "$t" | while read -r f; do
      if [ -f "$f" ]; then cp -n "$f" "$corpus/seed_$(basename "$f")" || true; fi
    done
  fi
  echo "== $t for ${seconds}s"
  if build-fuzz/fuzz/fuzz_"$t" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1; then
    # The final statistics and the run count, wherever the target's own output (binary, for
    # some) put them.
    grep -aE '^(stat::|Done [0-9]+ runs)' "$log" || echo "== $t: no statistics, see $log"
  else
    tail -n 40 "$log"
    echo "== $t: finding in $findings (whole output in $log)"
    found+=("$t")
  fi
done
if [ ${#found[@]} -gt 0 ]; then
  echo "== findings: ${found[*]}"
  exit 1
fi
