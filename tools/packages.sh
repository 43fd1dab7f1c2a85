#!/usr/bin/env bash
# Installs the Debian packages the build, the data generator and the tests need, and any
# further ones named as arguments. Only what is missing is installed, so a second run costs nothing.
# clang builds the fuzz targets (fuzz/fuzz.sh) and, in ./test.sh, the second build of the
# generator and the renderer that it compares with the g++ build, and compiles every other source.
# The data generator draws its text with the DejaVu faces of fonts-dejavu-core and
# fonts-dejavu-extra and speaks with espeak-ng's voices (espeak-ng-data); it stops when one is
# missing, so the data set is the same on every machine. Xvfb is the screen of the tests that
# run the program in a window.
packages=(build-essential cmake ninja-build ccache pkg-config libsdl2-dev libgtest-dev libgmock-dev
          libbenchmark-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra espeak-ng espeak-ng-data
          netpbm imagemagick xvfb clang "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
fi
