#!/usr/bin/env bash
# Counts what a flight across the sample theater costs in instructions under callgrind, which
# repeat from run to run where times on a shared machine do not: from the flight's preparation
# (prepare_flight) to the end of its first pass, and each later pass, the longest named; then the
# same flight run alone for its peak resident memory, and under gdb for the memory manager's peak
# at the exit report. The ownship starts at 10,000 ft over the theater's south-western corner and
# flies north-east on the autopilot at five times the time, a second of flight a pass.
# Needs a release build (build/) with its data, valgrind, gdb and /usr/bin/time.
# Usage: bench/flight_instructions.sh [passes, default 3600] [mission, default instant1]
# FLIGHT_KEEP_START=1 keeps the mission's own start (with 30 passes, for its first frame);
# MEASURE_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
passes=${1:-3600} mission=${2:-instant1}
if ! [[ $passes =~ ^[1-9][0-9]*$ ]] || ((passes < 30)) || ! [[ $mission =~ ^[a-z0-9]+$ ]]; then
  echo "usage: bench/flight_instructions.sh [passes, 30 or more] [mission]" >&2
  exit 2
fi
build=${MEASURE_BUILD:-$PWD/build}
bin=$build/torvane
for tool in valgrind gdb /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "flight_instructions.sh: $tool is needed" >&2; exit 1; }
done
[[ -x $bin && -f $build/game/qm_exp.dat ]] || { echo "flight_instructions.sh: no program and data at $build" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of the game whose settings name the mission (80 bytes at offset 84, zero-padded) and
# whose ownship starts as told above.
fresh_game() {
  rm -rf "$work/game"
  cp -r "$build/game" "$work/game"
  local name="cd:theater\\tvx\\$mission.mis"
  { printf '%s' "$name"; head -c $((80 - ${#name})) /dev/zero; } |
    dd of="$work/game/qm_exp.dat" bs=1 seek=84 conv=notrunc status=none
  [[ -n ${FLIGHT_KEEP_START:-} ]] && return
  python3 - "$work/game/theater/tvx/$mission.own" <<'EOF'
import struct, sys
path = sys.argv[1]
own = bytearray(open(path, 'rb').read())
struct.pack_into('<i', own, 8, 1)                 # airborne
struct.pack_into('<f', own, 12, 1500.0)           # speed, ft/s
struct.pack_into('<f', own, 16, 10000.0)          # altitude, ft
struct.pack_into('<dd', own, 20, 60000.0, 60000.0)  # north and east, ft
struct.pack_into('<fff', own, 36, 45.0, 0.0, 0.0)   # heading, flight path, roll
struct.pack_into('<f', own, 132, 20000.0)         # fuel, lb
open(path, 'wb').write(own)
EOF
}

# The opening pictures answered, the autopilot on, the time five times as fast, the pointer moved
# now and then so the script never runs dry, and the window closed after the passes.
ticks=20
end=$((1260 + passes * ticks))
{
  printf '150 key ENTER\n420 key ENTER\n1300 key A\n1400 key Q\n1420 key Q\n1440 key Q\n1460 key Q\n'
  for ((t = 2000; t < end; t += 2000)); do echo "$t mouse 320 240"; done
  echo "$end close"
} > "$work/script"
run() {
  (cd "$work/game" && TORVANE_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy TORVANE_FLY=1 \
    TORVANE_INPUT_SCRIPT="$work/script" TORVANE_TICKS_PER_PASS=$ticks "$@")
}

fresh_game
run valgrind --tool=callgrind --dump-instr=no --dump-line=no --dump-before='prepare_flight*' \
  --dump-after='plat_pass_hook*' --callgrind-out-file="$work/cg" "$bin" > "$work/out" 2> "$work/err" ||
  { echo "flight_instructions.sh: the flight under callgrind ended with code $?" >&2; exit 1; }
# Part 1 runs to the flight's preparation, part 2 to the end of the first pass, part n to the end
# of pass n - 1.
for f in "$work"/cg.*; do echo "${f##*.} $(awk '$1 == "totals:" {print $2}' "$f")"; done | sort -n > "$work/parts"
awk 'NR == 2 {printf "first frame (preparation to the end of pass 1): %d instructions\n", $2}
     NR > 2 {if ($2 > most) {most = $2; at = $1 - 1}; sum += $2; n++}
     END {if (n) printf "longest later pass: %d instructions (pass %d); mean %.0f over %d passes\n", most, at, sum / n, n}' \
  "$work/parts"

fresh_game
run /usr/bin/time -v "$bin" > /dev/null 2> "$work/time" || true
awk -F': ' '/Maximum resident set size/ {print "peak resident memory: " $2 " kB"}' "$work/time"
fresh_game
run gdb -q -batch -ex 'break exit_report_print' -ex run -ex 'print (int) mem_peak_bytes' --args "$bin" x 2>&1 |
  awk '$1 == "$1" {print "memory manager peak: " $3 " bytes"}'
