#!/usr/bin/env bash
# Compiles every translation unit of a configured build without generating code: the compiler's
# syntax check (-fsyntax-only, which also instantiates the templates used and gives every warning
# the front end gives) in parallel, its warnings errors as the build's flags say. Sources the
# targets named after JOBS compile (the caller builds those whole) are left out, and so is a
# source already checked with the same flags: only the -O level differs between its builds.
# A source that includes the test framework gets it and the common standard headers precompiled
# (tools/syntax_check.h, once for each set of flags several tests share): their parsing is most
# of a test's check.
# Each check leaves a stamp, and a source is checked again only when it or a header it includes
# changes. Prints the compiler's words and then each source that does not compile, and ends
# non-zero; the whole run's output is in BUILD/syntax/log.
# Usage: tools/syntax_check.sh BUILD JOBS [TARGET ...]
set -euo pipefail
shopt -s extglob
build=$1 jobs=$2
shift 2
out=$build/syntax
mkdir -p "$out"

# Ninja's file paths take "$" before a blank, a colon or a "$" (into the variable path).
ninja_path() {
    path=${1//\$/\$\$}
    path=${path// /\$ }
    path=${path//:/\$:}
}

declare -A skip=()
if [ $# -gt 0 ]; then
    while IFS= read -r line; do
        [[ $line =~ \ -c\ (.*)$ ]] && skip[${BASH_REMATCH[1]}]=1
    done < <(ninja -C "$build" -t commands "$@")
fi

# The build's compile lines (ccache, when the build goes through it, dropped: it keeps no syntax
# check), each to be turned into a check writing its dependencies beside its stamp.
declare -A seen=() tests=() precompiled=()
sources=() compiles=() stamps=()
while IFS= read -r line; do
    [[ $line =~ ^(.*)\ -MD\ -MT\ [^\ ]+\ -MF\ [^\ ]+\ -o\ ([^\ ]+)\ -c\ (.*)$ ]] || continue
    compile=${BASH_REMATCH[1]} object=${BASH_REMATCH[2]} source=${BASH_REMATCH[3]}
    [ -n "${skip[$source]:-}" ] && continue
    [[ $compile =~ ^[^\ ]*ccache\ +(.*)$ ]] && compile=${BASH_REMATCH[1]}
    key="${compile// -O*([^ ])/} $source"
    [ -n "${seen[$key]:-}" ] && continue
    seen[$key]=1
    sources+=("$source") compiles+=("$compile") stamps+=("syntax/$object.ok")
done < <(ninja -C "$build" -t commands)
# The sources that include the test framework, found by one process: one for each source would
# cost a loaded machine more than a run with nothing left to check.
declare -A framework=()
if [ ${#sources[@]} -gt 0 ]; then
    while IFS= read -r source; do
        framework[$source]=1
    done < <(grep -l '^#include <gtest/gtest.h>' "${sources[@]}" || true)
fi
for ((i = 0; i < ${#sources[@]}; ++i)); do
    [ -n "${framework[${sources[i]}]:-}" ] && tests[${compiles[i]}]=$((${tests[${compiles[i]}]:-0} + 1))
done

header=$(cd "$(dirname "$0")" && pwd)/syntax_check.h
{
    echo "ninja_required_version = 1.10"
    # Its logs of its own: the build's would lose the build's header dependencies to this file.
    echo "builddir = syntax"
    echo "rule check"
    echo "  command = rm -f \$out && \$compile -fsyntax-only -MD -MT \$out -MF \$out.d \$in && touch \$out"
    echo "  depfile = \$out.d"
    echo "  deps = gcc"
    echo "  description = Checking \$in"
    echo "rule precompile"
    echo "  command = \$compile -x c++-header -fpch-instantiate-templates -MD -MT \$out -MF \$out.d \$in -o \$out"
    echo "  depfile = \$out.d"
    echo "  deps = gcc"
    echo "  description = Precompiling \$in"
    for ((i = 0; i < ${#sources[@]}; ++i)); do
        compile=${compiles[i]} pch=""
        # Precompiled only for flags that several tests share: the header costs about one test's check.
        if [ -n "${framework[${sources[i]}]:-}" ] && [ "${tests[$compile]}" -ge 3 ]; then
            pch=${precompiled[$compile]:-}
            if [ -z "$pch" ]; then
                pch=syntax/tests${#precompiled[@]}.pch
                precompiled[$compile]=$pch
                ninja_path "$header"
                echo "build $pch: precompile $path"
                echo "  compile = ${compile//\$/\$\$}"
            fi
        fi
        ninja_path "${stamps[i]}"
        stamp=$path
        ninja_path "${sources[i]}"
        echo "build $stamp: check $path${pch:+ | $pch}"
        echo "  compile = ${compile//\$/\$\$}${pch:+ -include-pch $pch}"
    done
} >"$out/checks.ninja"

# Stamps and headers of checks no longer asked for go first.
ninja -C "$build" -f syntax/checks.ninja -t cleandead >/dev/null
rc=0
ninja -C "$build" -f syntax/checks.ninja -k 0 -j "$jobs" >"$out/log" 2>&1 || rc=$?
[ "$rc" = 0 ] && exit 0
# Ninja names each check that failed by its stamp.
declare -A failed=()
while IFS= read -r line; do
    [[ $line =~ ^FAILED:\ (.*[^\ ])\ *$ ]] && failed[${BASH_REMATCH[1]}]=1
done <"$out/log"
# The compiler's words on each, without the lines of the checks that passed.
grep -v -e '^\[[0-9]*/[0-9]*\] ' -e '^ninja: Entering directory' "$out/log" || true
named=0
for ((i = 0; i < ${#sources[@]}; ++i)); do
    if [ -n "${failed[${stamps[i]}]:-}" ]; then
        echo "${sources[i]}: does not compile"
        named=1
    fi
done
if [ "$named" = 0 ]; then
    echo "$build: the syntax check's run failed (exit code $rc)"
fi
exit 1
