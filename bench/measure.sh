#!/usr/bin/env bash
# Measures what a player meets: start-up time and the fly button to the first flight frame
# (headless), the presentation benchmark, and a flight and the Control Center in a window under
# Xvfb (pass rate and longest pass, peak resident memory, the still page's processor share).
# Needs a release build (build/) with its data and two cores, and for the window part Xvfb and xdotool.
# Usage: bench/measure.sh [runs, default 7]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
root=$PWD
bin=$root/build/torvane
work=$(mktemp -d)
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
xvfb_pid=

# Median and range of the numbers on standard input.
summary() { sort -g | awk '{v[NR]=$1} END {m = NR % 2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2; printf "median %.2f (range %.2f-%.2f, %d runs)\n", m, v[1], v[NR], NR}'; }

fresh_game() { rm -rf "$work/game"; cp -r "$root/build/game" "$work/game"; }

# The moment a file is made or finished, watched from another core: file time stamps will not do,
# the kernel may stamp files at its 4 ms tick. Starts the watch and returns once it is set.
watch_files() {
  rm -f "$work/written"
  taskset -c 1 "$root/build/bench/when_written" "$@" > "$work/written" &
  watch_pid=$!
  until grep -q ready "$work/written" 2>/dev/null; do sleep 0.01; done
}
written_at() { wait $watch_pid || { echo "not written: $1" >&2; exit 1; }; awk -v f="$1" '$1 == f {print $2}' "$work/written"; }

echo "== exec to the Control Center's page drawn, headless (ms; the opening pictures answered at once)"
# The clock starts in the shell that then becomes the program (pinned first, then exec), so the
# shell's own fork and the pinning tool's start are not counted; the page is dumped the moment it
# is up, and the dump's last write ends the measurement.
printf '150 key ENTER\n420 key ENTER\n800 dump cc\n801 close\n' > "$work/cc.script"
for i in $(seq "$runs"); do
  fresh_game
  watch_files "closed:$work/game/cc.bmp"
  (cd "$work/game" && taskset -p -c 0 $BASHPID >/dev/null &&
   export TORVANE_HEADLESS=1 TORVANE_INPUT_SCRIPT="$work/cc.script" &&
   echo "${EPOCHREALTIME/./}" > "$work/exec_us" && exec "$bin" >/dev/null 2>&1)
  echo $(( $(written_at "$work/game/cc.bmp") - $(cat "$work/exec_us") )) | awk '{print $1/1000}'
done | summary

echo "== the fly button to the first flight frame drawn, headless (ms; the pictures between answered on the virtual clock)"
# The page's dump ends just before the click; the flight's trace file is made by the first
# flight pass, right after its frame is drawn.
printf '150 key ENTER\n420 key ENTER\n800 dump cc\n801 click 585 440\n1400 close\n' > "$work/fly.script"
for i in $(seq "$runs"); do
  fresh_game
  rm -f "$work/fly.trace"
  watch_files "closed:$work/game/cc.bmp" "made:$work/fly.trace"
  (cd "$work/game" && taskset -p -c 0 $BASHPID >/dev/null &&
   export TORVANE_HEADLESS=1 TORVANE_INPUT_SCRIPT="$work/fly.script" TORVANE_TRACE="$work/fly.trace" &&
   exec "$bin" >/dev/null 2>&1)
  page=$(written_at "$work/game/cc.bmp")
  echo $(( $(awk -v f="$work/fly.trace" '$1 == f {print $2}' "$work/written") - page )) | awk '{print $1/1000}'
done | summary

echo "== presentation of one frame (us, one core)"
taskset -c 0 build/bench/bench_presentation_bench --benchmark_filter='BM_Present' 2>/dev/null | grep -E '_median|_max|_min' || true

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "== window figures skipped: Xvfb and xdotool are needed"
  exit 0
fi
Xvfb :77 -screen 0 1920x1080x24 >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=:77 SDL_AUDIODRIVER=dummy
unset TORVANE_HEADLESS SDL_VIDEODRIVER

# Answers the two opening pictures as a player would.
opening_keys() { sleep 1.5; xdotool key Return; sleep 2.7; xdotool key Return; }
status_field() { awk -v f="$2:" '$1 == f {print $2}' "/proc/$1/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

echo "== the Control Center in a window: peak resident memory (kB) and the still page's share of a core (%)"
for i in $(seq 3); do
  fresh_game
  (cd "$work/game" && exec taskset -c 0 "$bin" >/dev/null 2>&1) &
  pid=$!
  opening_keys
  sleep 6
  before=$(cpu_ticks $pid); sleep 10; after=$(cpu_ticks $pid)
  echo "VmHWM $(status_field $pid VmHWM) cpu $(awk -v a=$before -v b=$after 'BEGIN {print (b - a) / 10}')"
  kill -TERM $pid; wait $pid || true
done

echo "== a flight in a window: passes a second over 20 s, longest gap between passes (ticks of 10 ms), peak resident memory (kB)"
for i in $(seq 3); do
  fresh_game
  (cd "$work/game" && TORVANE_FLY=1 TORVANE_TRACE="$work/trace" exec taskset -c 0 "$bin" >/dev/null 2>&1) &
  pid=$!
  rm -f "$work/trace"
  opening_keys
  sleep 12
  sleep 22
  hwm=$(status_field $pid VmHWM)
  kill -TERM $pid; wait $pid || true
  # The last 20 s of passes: the trace's second field is the 100 Hz tick of each pass.
  awk -v hwm="$hwm" '{t[NR]=$2} END {last=t[NR]; n=0; gap=0; for (i=NR; i>1 && t[i] >= last-2000; --i) {n++; if (t[i]-t[i-1] > gap) gap=t[i]-t[i-1]}
       printf "passes/s %.1f longest gap %d ticks VmHWM %s\n", n/20, gap, hwm}' "$work/trace"
done
