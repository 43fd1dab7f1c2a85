#!/usr/bin/env bash
# Builds the game, generates its data set into build/game and runs it there.
# The program tells by its exit code whether to come back: after a flight (3)
# and after a final mission (10, 11) the Control Center is shown again.
set -euo pipefail
# The game needs a display (tests and scripted runs use TORVANE_HEADLESS=1), and would say so only
# after the packages and the build: say it first, in the program's own words. The help switch
# needs none.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${TORVANE_HEADLESS:-}" != 1 ] && [ "${1:-}" != "-?" ] &&
   [ "${1:-}" != "/?" ]; then
  case "${SDL_VIDEODRIVER:-}" in
    ""|dummy|offscreen)
      echo "torvane: no display to open a window on: start it in a desktop session, or over ssh -X from one (TORVANE_HEADLESS=1 is only for tests and runs scripted with TORVANE_INPUT_SCRIPT)" >&2
      exit 1 ;;
  esac
fi
cd "$(dirname "$0")"
bash tools/packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target torvane gamedata
cd build/game
while true; do
  rc=0
  ../torvane "$@" || rc=$?
  case $rc in
    3|10|11) ;;
    *) exit $rc ;;
  esac
done
