#!/usr/bin/env bash
# Measures what a player meets: start-up time and the fly button to the first flight frame
# (headless), the presentation benchmark, and a flight and the Control Center in a window under
# Xvfb (pass rate, processor time a pass and longest pass, peak resident memory, the still page's
# processor share). Every run plays the busy strike mission (instant1). A step that fails stops
# the script with a line naming it, and no figure is printed from it.
# Needs a release build (build/) with its data and two cores, and for the window part Xvfb and xdotool.
# Usage: bench/measure.sh [--headless-only | --window-only] [runs]
#   runs: of each headless step (default 7), or with --window-only of each window step (default
#   3; the whole script runs the window steps 3 times).
#   --headless-only: the headless figures and the presentation benchmark only, each benchmark
#   briefly (the suite's check runs it so, with 1 run).
#   --window-only: the window figures only.
# MEASURE_BUILD names another build folder, MEASURE_PROGRAM and MEASURE_WATCHER another program
# and file watch (the suite's check breaks a step with them). MEASURE_STILL_SECONDS (20),
# MEASURE_FLIGHT_SETTLE (10) and MEASURE_FLIGHT_SECONDS (20) set how long the still page is
# measured, and how long the flight runs from its first pass before it is measured and while.
set -euo pipefail
cd "$(dirname "$0")/.."
headless_only=0 window_only=0
if [[ ${1:-} == --headless-only ]]; then
  headless_only=1
  shift
elif [[ ${1:-} == --window-only ]]; then
  window_only=1
  shift
fi
runs=${1:-$((window_only ? 3 : 7))}
if ! [[ $runs =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bench/measure.sh [--headless-only | --window-only] [runs]" >&2
  exit 2
fi
window_runs=$((window_only ? runs : 3))
root=$PWD
build=${MEASURE_BUILD:-$root/build}
bin=${MEASURE_PROGRAM:-$build/torvane}
watcher=${MEASURE_WATCHER:-$build/bench/when_written}
mission='cd:theater\tvx\instant1.mis'
work=$(mktemp -d)
xvfb_pid=
watch_pid=
pid=
trap 'for p in $pid $watch_pid $xvfb_pid; do kill $p 2>/dev/null || true; done; rm -rf "$work"' EXIT

step=
fail() {
  echo "measure.sh: $step: $*" >&2
  exit 1
}

# Median and range of the numbers in a file, one a line.
summary() { sort -g "$1" | awk '{v[NR]=$1} END {m = NR % 2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2; printf "median %.2f (range %.2f-%.2f, %d runs)\n", m, v[1], v[NR], NR}'; }

# A copy of the game whose settings name the mission (80 bytes at offset 84, zero-padded).
fresh_game() {
  [[ -f $build/game/qm_exp.dat ]] || fail "no data set at $build/game"
  rm -rf "$work/game"
  cp -r "$build/game" "$work/game"
  { printf '%s' "$mission"; head -c $((80 - ${#mission})) /dev/zero; } |
    dd of="$work/game/qm_exp.dat" bs=1 seek=84 conv=notrunc status=none
}

need_program() { [[ -x $bin ]] || fail "no program at $bin"; }

# The moment a file is made or finished, watched from another core: file time stamps will not do,
# the kernel may stamp files at its 4 ms tick. Starts the watch and returns once it is set.
watch_files() {
  [[ -x $watcher ]] || fail "no file watch at $watcher"
  rm -f "$work/written"
  taskset -c 1 "$watcher" "$@" > "$work/written" &
  watch_pid=$!
  until grep -qx ready "$work/written" 2>/dev/null; do
    # A watch that ended may have said it was set just before.
    if ! kill -0 "$watch_pid" 2>/dev/null; then
      grep -qx ready "$work/written" 2>/dev/null && break
      fail "the file watch ended before it was set"
    fi
    sleep 0.01
  done
}

# Once the program has ended: each file was written, and the watch saw it.
watch_end() {
  local f
  for f in "$@"; do [[ -e $f ]] || fail "the program ended without writing $f"; done
  local code=0
  wait "$watch_pid" || code=$?
  watch_pid=
  ((code == 0)) || fail "the file watch ended with code $code without seeing $* written"
}

# Sets the variable $1 to the microsecond the watch saw the file $2 written.
written_at() {
  local at
  at=$(awk -v f="$2" '$1 == f {print $2}' "$work/written")
  [[ $at =~ ^[0-9]+$ ]] || fail "the file watch gave no time for $2"
  printf -v "$1" '%s' "$at"
}

# Appends a span in microseconds, in milliseconds, to the file $1.
add_figure() {
  (($2 > 0)) || fail "a span of $2 us, not a time"
  awk -v us="$2" 'BEGIN {printf "%.3f\n", us / 1000}' >> "$1"
}

program_ended() { fail "the program ended with code $1: $(tail -n 1 "$work/program.out" 2>/dev/null)"; }

if ((!window_only)); then
  echo "== exec to the Control Center's page drawn, headless (ms; the opening pictures answered at once)"
  # The clock starts in the shell that then becomes the program (pinned first, then exec), so the
  # shell's own fork and the pinning tool's start are not counted; the page is dumped the moment it
  # is up, and the dump's last write ends the measurement.
  printf '150 key ENTER\n420 key ENTER\n800 dump cc\n801 close\n' > "$work/cc.script"
  : > "$work/start.ms"
  for i in $(seq "$runs"); do
    step="start-up, run $i"
    need_program
    fresh_game
    watch_files "closed:$work/game/cc.bmp"
    (cd "$work/game" && taskset -p -c 0 $BASHPID >/dev/null &&
     export TORVANE_HEADLESS=1 TORVANE_INPUT_SCRIPT="$work/cc.script" &&
     echo "${EPOCHREALTIME/./}" > "$work/exec_us" && exec "$bin" >"$work/program.out" 2>&1) || program_ended $?
    watch_end "$work/game/cc.bmp"
    written_at page "$work/game/cc.bmp"
    add_figure "$work/start.ms" $((page - $(cat "$work/exec_us")))
  done
  summary "$work/start.ms"

  echo "== the fly button to the first flight frame drawn, headless (ms; the pictures between answered on the virtual clock)"
  # The page's dump ends just before the click; the flight's trace file is made by the first
  # flight pass, right after its frame is drawn.
  printf '150 key ENTER\n420 key ENTER\n800 dump cc\n801 click 585 440\n1400 close\n' > "$work/fly.script"
  : > "$work/fly.ms"
  for i in $(seq "$runs"); do
    step="fly button, run $i"
    need_program
    fresh_game
    rm -f "$work/fly.trace"
    watch_files "closed:$work/game/cc.bmp" "made:$work/fly.trace"
    (cd "$work/game" && taskset -p -c 0 $BASHPID >/dev/null &&
     export TORVANE_HEADLESS=1 TORVANE_INPUT_SCRIPT="$work/fly.script" TORVANE_TRACE="$work/fly.trace" &&
     exec "$bin" >"$work/program.out" 2>&1) || program_ended $?
    watch_end "$work/game/cc.bmp" "$work/fly.trace"
    written_at page "$work/game/cc.bmp"
    written_at flight "$work/fly.trace"
    add_figure "$work/fly.ms" $((flight - page))
  done
  summary "$work/fly.ms"

  echo "== presentation of one frame (us, one core)"
  step="presentation"
  bench_bin=$build/bench/bench_presentation_bench
  [[ -x $bench_bin ]] || fail "no benchmark at $bench_bin"
  quick=()
  ((headless_only)) && quick=(--benchmark_min_time=0.01)
  taskset -c 0 "$bench_bin" --benchmark_filter=BM_Present "${quick[@]}" >"$work/present.out" 2>&1 ||
    fail "the benchmark ended with code $?: $(tail -n 1 "$work/present.out")"
  grep -q 'ERROR OCCURRED' "$work/present.out" && fail "$(grep -m 1 'ERROR OCCURRED' "$work/present.out")"
  grep -E '_median|_max|_min' "$work/present.out" || fail "the benchmark printed no figures"

fi

if ((headless_only)); then
  echo "== window figures skipped: headless only"
  exit 0
fi
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "== window figures skipped: Xvfb and xdotool are needed"
  exit 0
fi
step="Xvfb"
# A display number no other server holds, told by the server itself once it listens.
Xvfb -displayfd 3 -screen 0 1920x1080x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
until [[ -s $work/display ]]; do
  kill -0 "$xvfb_pid" 2>/dev/null || fail "the server did not start"
  sleep 0.05
done
export DISPLAY=:$(head -n 1 "$work/display") SDL_AUDIODRIVER=dummy
unset TORVANE_HEADLESS SDL_VIDEODRIVER

# Answers the two opening pictures as a player would.
opening_keys() { sleep 1.5; xdotool key Return; sleep 2.7; xdotool key Return; }
status_field() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
running() { kill -0 "$pid" 2>/dev/null || { local code=0; wait "$pid" || code=$?; pid=; program_ended $code; }; }
# Closes the window as the signal does; the program must then end as a player's close ends it.
close_window() {
  kill -TERM "$pid"
  local code=0
  wait "$pid" || code=$?
  pid=
  ((code == 0)) || program_ended $code
}
clock_ticks=$(getconf CLK_TCK)
still_seconds=${MEASURE_STILL_SECONDS:-20}
flight_settle=${MEASURE_FLIGHT_SETTLE:-10} flight_seconds=${MEASURE_FLIGHT_SECONDS:-20}

echo "== the Control Center in a window: peak resident memory (kB) and the still page's share of a core over ${still_seconds} s (%)"
: > "$work/hwm.kb"
: > "$work/still.pct"
for i in $(seq "$window_runs"); do
  step="still page, run $i"
  need_program
  fresh_game
  (cd "$work/game" && exec taskset -c 0 "$bin" >"$work/program.out" 2>&1) &
  pid=$!
  opening_keys
  sleep 6
  running
  before=$(cpu_ticks $pid); sleep $still_seconds; running; after=$(cpu_ticks $pid)
  status_field $pid VmHWM >> "$work/hwm.kb"
  awk -v a="$before" -v b="$after" -v hz="$clock_ticks" -v s=$still_seconds 'BEGIN {printf "%.2f\n", (b - a) * 100 / (hz * s)}' >> "$work/still.pct"
  close_window
done
echo "VmHWM $(summary "$work/hwm.kb")"
echo "still page cpu $(summary "$work/still.pct")"

echo "== a flight in a window: passes a second and processor time a pass over ${flight_seconds} s (ms, user and system, every thread), longest gap between passes (ticks of 10 ms), peak resident memory (kB)"
: > "$work/pass.ms"
for i in $(seq "$window_runs"); do
  step="flight in a window, run $i"
  need_program
  fresh_game
  rm -f "$work/trace"
  (cd "$work/game" && TORVANE_FLY=1 TORVANE_TRACE="$work/trace" exec taskset -c 0 "$bin" >"$work/program.out" 2>&1) &
  pid=$!
  opening_keys
  # The flight's first pass writes the trace; the measurement starts a while after it.
  for ((wait = 0; wait < 600; ++wait)); do
    [[ -s $work/trace ]] && break
    running
    sleep 0.1
  done
  [[ -s $work/trace ]] || fail "the flight wrote no trace within a minute"
  sleep "$flight_settle"
  running
  # The processor time and the passes are read at the same two moments: the passes the trace
  # holds (one line each, written as the pass ends) against the ticks /proc counts.
  from_ticks=$(cpu_ticks $pid) from_passes=$(wc -l < "$work/trace") from_us=${EPOCHREALTIME/./}
  sleep "$flight_seconds"
  running
  to_ticks=$(cpu_ticks $pid) to_passes=$(wc -l < "$work/trace") to_us=${EPOCHREALTIME/./}
  hwm=$(status_field $pid VmHWM)
  close_window
  # The trace's second field is the 100 Hz tick of each pass.
  awk -v from="$from_passes" -v to="$to_passes" -v us=$((to_us - from_us)) -v ticks=$((to_ticks - from_ticks)) \
      -v hz="$clock_ticks" -v hwm="$hwm" -v figure="$work/pass.ms" '
       {t[NR]=$2} END {n = to - from; if (n < 1 || to > NR) exit 1; gap=0;
       for (i=from+1; i<=to; ++i) if (i > 1 && t[i]-t[i-1] > gap) gap=t[i]-t[i-1]
       cpu = ticks * 1000 / hz / n
       printf "passes/s %.1f cpu/pass %.3f ms longest gap %d ticks VmHWM %s\n", n * 1e6 / us, cpu, gap, hwm
       printf "%.3f\n", cpu >> figure}' "$work/trace" ||
    fail "the flight made no pass in the ${flight_seconds} s measured"
done
echo "cpu/pass $(summary "$work/pass.ms")"
