#!/usr/bin/env bash
# Measures builds side by side, one run of each in turn, round after round, so a change of the
# machine's load falls on all of them alike: the windowed flight's processor time a pass and its
# peak resident memory, the fly button to the first flight frame (bench/measure.sh), and the view
# and renderer benchmarks (BM_ViewRenderFrame at 1000 and 20000 ft, BM_RenderFrame, on one core).
# Each build folder needs its program, data and benchmarks (a release build with benchmarks), and
# the window steps Xvfb and xdotool. A step that fails stops the script with measure.sh's line.
# Usage: bench/compare.sh [-r rounds, default 3] build-folder...
# Prints each round's figures, then a table: each figure's range over the rounds for each build.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rounds=3
if [[ ${1:-} == -r ]]; then
  rounds=$2
  shift 2
fi
if [[ $# -lt 1 ]] || ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bench/compare.sh [-r rounds] build-folder..." >&2
  exit 2
fi
builds=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median of a benchmark of a build, in ms.
benchmark() {
  local binary=$1 filter=$2
  taskset -c 0 "$binary" --benchmark_filter="$filter" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    2>/dev/null | awk -v f="$filter" '$1 ~ /_median$/ {v = $4; if ($5 == "us") v /= 1000; printf "%.3f\n", v; exit}'
}

# One figure of one build in one round: file per figure and build, a line per round.
record() { echo "$3" >> "$work/$1.$2"; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq "$rounds"); do
  for i in "${!builds[@]}"; do
    b=${builds[$i]}
    out=$(MEASURE_BUILD="$b" bash "$here/measure.sh" --window-only 1)
    flight=$(grep '^passes/s ' <<< "$out")
    cpu=$(awk '{print $4}' <<< "$flight")
    hwm=$(awk '{print $NF}' <<< "$flight")
    out=$(MEASURE_BUILD="$b" bash "$here/measure.sh" --headless-only 1)
    fly=$(grep -A1 '^== the fly button' <<< "$out" | awk '/^median/ {print $2}')
    view1000=$(benchmark "$b/bench/bench_view_bench" 'BM_ViewRenderFrame/1000/')
    view20000=$(benchmark "$b/bench/bench_view_bench" 'BM_ViewRenderFrame/20000/')
    render=$(benchmark "$b/bench/bench_render_bench" 'BM_RenderFrame/')
    echo "round $round, $b: window cpu/pass $cpu ms, VmHWM $hwm kB, fly button $fly ms," \
      "BM_ViewRenderFrame/20000 $view20000 ms, /1000 $view1000 ms, BM_RenderFrame $render ms (load $(cut -d' ' -f1 /proc/loadavg))"
    record cpu "$i" "$cpu"
    record hwm "$i" "$hwm"
    record fly "$i" "$fly"
    record view20000 "$i" "$view20000"
    record view1000 "$i" "$view1000"
    record render "$i" "$render"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

range() { sort -g "$1" | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "%s-%s", lo, hi}'; }
printf '\n| figure |'
for b in "${builds[@]}"; do printf ' %s |' "$b"; done
printf '\n|---|'
for b in "${builds[@]}"; do printf -- '---|'; done
printf '\n'
for figure in "cpu:CPU a windowed flight pass (ms)" "hwm:peak resident memory in that flight (kB)" \
              "fly:fly button to the first flight frame (ms)" "view20000:BM_ViewRenderFrame/20000 (ms)" \
              "view1000:BM_ViewRenderFrame/1000 (ms)" "render:BM_RenderFrame (ms)"; do
  printf '| %s |' "${figure#*:}"
  for i in "${!builds[@]}"; do printf ' %s |' "$(range "$work/${figure%%:*}.$i")"; done
  printf '\n'
done
