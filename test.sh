#!/usr/bin/env bash
# Builds everything, generates the data set and runs every test: first the suite built with
# AddressSanitizer and UBSan, then the release build.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/packages.sh
jobs=$(nproc)
export TORVANE_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# A whole-binary run still going after this has hung: it fails instead of stalling CI.
whole_timeout=20m
failed=()

# One test binary (or one shard of it) shuffled and twice over in one process, from the folder
# ctest runs it in; the fixed seed keeps a failing order repeatable. Its output goes to LOG, its
# exit code to LOG's .rc file.
run_repeated() {
    local binary=$1 log=$2 shards=$3 shard=$4 rc=0
    cd "$(dirname "$binary")"
    # Tests start the memory manager and the picture store afresh and so drop what the test
    # before held; the leak check stays with ctest's runs of one test a process.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
        timeout --kill-after=1m "$whole_timeout" "$binary" --gtest_shuffle --gtest_repeat=2 --gtest_random_seed=1 \
        --gtest_brief=1 >"$log" 2>&1 || rc=$?
    echo "$rc" >"$log.rc"
}

# Every test binary whole in one process (ctest runs each test in a process of its own, which
# hides a test that leans on what ran before it or on state fresh only at process start), the
# binaries side by side. The whole-program tests run the program in a process of its own for each
# case and take most of the time: their binary runs in 32 shards, each shard whole in one process,
# small enough to end well within the timeout on two cores or on a loaded machine (8 shards of
# the sanitizer build took over 20 minutes each with the load at four times the cores).
# A binary named in SKIP is left out.
whole_repeated() {
    local build=$1 skip=${2:-} logs=$PWD/$1/whole-runs t name shards shard log rc
    rm -rf "$logs"
    mkdir -p "$logs"
    for t in "$PWD/$build"/tests/test_* "$PWD/$build"/fuzz/test_*; do
        [[ -f $t && -x $t ]] || continue
        name=$(basename "$t")
        [ "$name" = "$skip" ] && continue
        shards=1
        [ "$name" = test_e2e ] && shards=32
        for ((shard = 0; shard < shards; ++shard)); do
            while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
            run_repeated "$t" "$logs/$name-$shard.log" "$shards" "$shard" &
        done
    done
    wait
    for log in "$logs"/*.log; do
        rc=$(cat "$log.rc" 2>/dev/null || echo "none")
        [ "$rc" = 0 ] && continue
        cat "$log"
        name=$build/$(basename "$log" .log)
        if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
            echo "$name run whole, shuffled and repeated: still running after $whole_timeout"
        else
            echo "$name run whole, shuffled and repeated: failed (exit code $rc)"
        fi
        failed+=("$name")
    done
}

# Every target built with clang as well, at little cost, a warning failing it: the generator and
# the renderer's tests are built and run (its generator must write the g++ build's data set byte
# for byte, its renderer draw the kit's pictures), which compiles the whole game; every other
# source, the tests, benchmarks and fuzz entries, is compiled without its code
# (tools/syntax_check.sh), beside the comparison and the kit's tests, which leave most cores idle.
# The libFuzzer executables build with clang in fuzz/fuzz.sh.
clang_check() {
    local start=$SECONDS log=$PWD/build-clang/test_kit3d.log refused=$PWD/build-clang/syntax-refused source syntax
    CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORVANE_BENCH=ON \
        -DCMAKE_CXX_FLAGS=-Werror -DCMAKE_C_FLAGS=-Werror >/dev/null
    local built=0
    if cmake --build build-clang --target mkdata test_kit3d; then
        built=1
        echo "build-clang: built in $((SECONDS - start)) s"
    else
        failed+=("build-clang: its build")
    fi
    bash tools/syntax_check.sh build-clang "$jobs" mkdata test_kit3d >"$refused" &
    syntax=$!
    if [ "$built" = 1 ]; then
        cmake -DFIRST="$PWD/build/mkdata" -DSECOND="$PWD/build-clang/mkdata" -DDATA="$PWD/data" \
            -DWORK="$PWD/build-clang/mkdata-compilers" -P tests/generator/reproducible.cmake ||
            failed+=("build-clang: the data set of its generator")
        (run_repeated "$PWD/build-clang/tests/test_kit3d" "$log" 1 0)
        if [ "$(cat "$log.rc")" != 0 ]; then
            cat "$log"
            failed+=("build-clang/test_kit3d run whole, shuffled and repeated")
        fi
    fi
    if ! wait "$syntax"; then
        cat "$refused"
        local named=0
        while IFS= read -r source; do
            [[ $source == *": does not compile" ]] || continue
            source=${source%: does not compile}
            failed+=("build-clang: ${source#"$PWD"/} does not compile")
            named=1
        done <"$refused"
        [ "$named" = 1 ] || failed+=("build-clang: the syntax check of every other source")
    fi
    echo "build-clang: the clang check ended in $((SECONDS - start)) s"
}

timed_whole_repeated() {
    local start=$SECONDS
    whole_repeated "$@"
    echo "$1: every test binary run whole, shuffled and repeated in $((SECONDS - start)) s"
}

# The sanitizer build: the whole runs, then ctest's run of every test in a process of its own,
# which adds the leak check at each test's end and the checks that are no gtest case. The
# whole-program tests are left out of its whole runs: what the sanitizer checks there is the
# program each case starts in a process of its own, with the leak check on, as ctest's run does;
# their repeat in one process is the release build's, where it costs a third of the time.
#
# The sanitizer half is built for the processor's fused multiply-add where it has one (x86-64-v3;
# on arm64 the compiler uses it unasked), the release half for plain x86-64: the renderer (built
# optimised in both) draws the pinned frames, and the generator built at two levels writes the data
# set twice, in each half, so a picture or a file that changes with the fused instructions fails.
march="" target="the compiler's default target"
if [ "$(uname -m)" = x86_64 ] && /lib64/ld-linux-x86-64.so.2 --help 2>/dev/null | grep -q 'x86-64-v3 (supported'; then
    march=-march=x86-64-v3 target=x86-64-v3
fi
echo "build-asan: built for $target"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTORVANE_SANITIZE=ON -DTORVANE_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=$march" "-DCMAKE_C_FLAGS=$march" >/dev/null
cmake --build build-asan
timed_whole_repeated build-asan test_e2e
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 600)
# The release build: the whole runs stand for ctest's runs of the same gtest cases (a process a
# test adds nothing there that the sanitizer build's ctest run has not checked, and would cost
# the time of a third run), so ctest runs only the checks that are no gtest case.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
timed_whole_repeated build
clang_check
if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]}"
fi
cd build
ctest --output-on-failure -j "$jobs" --timeout 600 --label-exclude gtest
[ ${#failed[@]} -eq 0 ]
