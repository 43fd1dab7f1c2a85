#!/usr/bin/env bash
# Checks that bench/measure.sh fails loudly: whole (headless only, one run) it prints its figures;
# with a step broken it ends with a non-zero code and a line naming the step, and prints no
# figure of that step. The window cases run the window steps once, briefly, where Xvfb and
# xdotool are installed; elsewhere the script must say it skips them.
# Usage: measure_check.sh BUILD_DIR CASE
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
measure=$here/../measure.sh
build=$1
case_name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A watch that sets itself and then sees nothing.
printf '#!/bin/sh\necho ready\nexit 1\n' > "$work/blind_watch"
# The real watch for one file (the start-up step), a blind one for two (the fly button step).
printf '#!/bin/sh\nif [ $# -gt 1 ]; then echo ready; exit 1; fi\nexec "%s" "$@"\n' "$build/bench/when_written" > "$work/late_blind_watch"
chmod +x "$work/blind_watch" "$work/late_blind_watch"

# Each case: the environment that breaks a step (empty for none), the line the script must end
# with on standard error (empty: it must succeed), and how many steps' medians it may print.
case $case_name in
  whole) env=(); says=""; medians=2 ;;
  missing_program) env=(MEASURE_PROGRAM="$work/no_such_program"); says="measure.sh: start-up, run 1: no program at $work/no_such_program"; medians=0 ;;
  failing_program) env=(MEASURE_PROGRAM="$(type -P false)"); says="measure.sh: start-up, run 1: the program ended with code 1: "; medians=0 ;;
  silent_program) env=(MEASURE_PROGRAM="$(type -P true)"); says="measure.sh: start-up, run 1: the program ended without writing "; medians=0 ;;
  blind_watch) env=(MEASURE_WATCHER="$work/blind_watch"); says="measure.sh: start-up, run 1: the file watch ended with code 1 without seeing "; medians=0 ;;
  late_blind_watch) env=(MEASURE_WATCHER="$work/late_blind_watch"); says="measure.sh: fly button, run 1: the file watch ended with code 1 without seeing "; medians=1 ;;
  window) env=(); says=""; medians=0 ;;
  window_failing_program) env=(MEASURE_PROGRAM="$(type -P false)"); says="measure.sh: still page, run 1: the program ended with code 1: "; medians=0 ;;
  *) echo "unknown case $case_name" >&2; exit 2 ;;
esac

mode=--headless-only
if [[ $case_name == window* ]]; then
  mode=--window-only
  env+=(MEASURE_STILL_SECONDS=1 MEASURE_FLIGHT_SETTLE=1 MEASURE_FLIGHT_SECONDS=2)
  if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then says=""; fi
fi
env MEASURE_BUILD="$build" "${env[@]}" bash "$measure" $mode 1 > "$work/out" 2> "$work/err"
code=$?
echo "exit code $code"
echo "-- standard output"; cat "$work/out"
echo "-- standard error"; cat "$work/err"
failed=0
check() { if ! eval "$1"; then echo "FAILED: $2"; failed=1; fi; }

found=$(grep -c '^median ' "$work/out")
check '[[ $found -eq $medians ]]' "$medians median lines expected, $found printed"
# No figure is a failed run's: every median and range is a time, above 0.
check '! grep "^median " "$work/out" | grep -Eqv "^median [0-9]+\.[0-9]+ \(range [0-9]+\.[0-9]+-[0-9]+\.[0-9]+, 1 runs\)$"' \
  "a median line that is not a range of times"
check '! grep "^median " "$work/out" | grep -q "median 0\.00 "' "a median of 0"
if [[ $mode == --window-only && -z $says ]]; then
  check '[[ $code -eq 0 ]]' "the script should succeed"
  check '[[ ! -s $work/err ]]' "nothing should be said on standard error"
  check '! grep -q "_median" "$work/out"' "the headless steps should not run"
  if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    # One run of each window step: its figures, and each summary a median of that one run.
    check 'grep -Eq "^VmHWM median [1-9][0-9]*\.00 \(range .*, 1 runs\)$" "$work/out"' "the Control Center's memory is missing"
    check 'grep -Eq "^still page cpu median [0-9]+\.[0-9]+ \(range .*, 1 runs\)$" "$work/out"' "the still page's share is missing"
    check 'grep -Eq "^passes/s [0-9]+\.[0-9] cpu/pass [0-9]+\.[0-9]{3} ms longest gap [0-9]+ ticks VmHWM [1-9][0-9]*$" "$work/out"' \
      "the flight's line is missing"
    check 'grep -Eq "^cpu/pass median [0-9]+\.[0-9]+ \(range [0-9]+\.[0-9]+-[0-9]+\.[0-9]+, 1 runs\)$" "$work/out"' \
      "the flight's processor time a pass is missing"
    check '! grep -q "cpu/pass median 0\.00 " "$work/out"' "a flight's processor time of 0"
  else
    check 'grep -qx "== window figures skipped: Xvfb and xdotool are needed" "$work/out"' "the window part should be skipped"
  fi
elif [[ -z $says ]]; then
  check '[[ $code -eq 0 ]]' "the script should succeed"
  check '[[ ! -s $work/err ]]' "nothing should be said on standard error"
  check 'grep -q "BM_PresentToWindowSurface/2/repeats:5_median" "$work/out"' "the presentation figures are missing"
  check 'grep -qx "== window figures skipped: headless only" "$work/out"' "the window part should be skipped"
else
  check '[[ $code -ne 0 ]]' "the script should fail"
  check '[[ $(wc -l < "$work/err") -eq 1 ]]' "one line on standard error expected"
  check '[[ $(head -n 1 "$work/err") == "$says"* ]]' "the line should begin: $says"
  check '! grep -q "_median" "$work/out"' "no later step should have run"
fi
exit $failed
