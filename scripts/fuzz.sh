#!/usr/bin/env bash
# Builds the fuzz targets (the main build with -DVORN_FUZZ=ON: clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs each for as long as asked, in parallel, on a working
# copy of its seed corpus.
#
#   scripts/fuzz.sh [seconds per target] [target...]
#
# Defaults: 60 seconds, every target. New inputs go to
# build-fuzz/work/<target>/ (fuzz/corpus/ holds only the seeds); a crash
# leaves its input in build-fuzz/artifacts/<target>/ and makes the script
# fail. VORN_JOBS bounds the build's parallel jobs; FUZZ_JOBS sets the
# processes per target (1 by default); FUZZ_FLAGS adds libFuzzer flags;
# FUZZ_FRESH=1 starts from the seeds alone (test.sh does). Each target's
# figures (executions, time) are printed at the end.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_loadlacet fuzz_update fuzz_editor)
fi
build="${FUZZ_BUILD_DIR:-build-fuzz}"
jobs="${FUZZ_JOBS:-1}"

mkdir -p "$build"
# The fuzz targets are an option of the main build, configured in a folder of
# their own; a folder configured from another source tree starts afresh (its
# corpora and artefacts stay).
cache="$build/CMakeCache.txt"
if [ -f "$cache" ] && ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$(pwd -P)" "$cache"; then
    rm -rf "$cache" "$build/CMakeFiles"
fi
if ! { CC="${CC:-clang}" CXX="${CXX:-clang++}" cmake -S . -B "$build" -G Ninja -DVORN_FUZZ=ON \
    -DVORN_TESTS=OFF -DVORN_BENCH=OFF -DVORN_PYTHON=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
    cmake --build "$build" -j "${VORN_JOBS:-$(nproc)}" --target "${targets[@]}"; } >"$build/build.log" 2>&1; then
    tail -n 40 "$build/build.log" >&2
    echo "fuzz targets: the build failed, see $build/build.log" >&2
    exit 1
fi

# The longest input of each target: the editor reads one action per few
# bytes, the others one segment per byte.
max_len() {
    case "$1" in
        fuzz_editor) echo 512 ;;
        fuzz_update) echo 256 ;;
        *) echo 1024 ;;
    esac
}

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
pids=()
for t in "${targets[@]}"; do
    work="$build/work/$t"
    art="$build/artifacts/$t"
    if [ "${FUZZ_FRESH:-0}" = 1 ]; then
        rm -rf "$work"
    fi
    mkdir -p "$work" "$art"
    cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
    parallel=()
    if [ "$jobs" -gt 1 ]; then
        # Each job then writes its own fuzz-<n>.log beside the artefacts.
        parallel=(-jobs="$jobs" -workers="$jobs")
    fi
    (
        cd "$art" &&
            "../../fuzz/$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=30 \
                -rss_limit_mb=4096 -print_final_stats=1 "${parallel[@]}" \
                ${FUZZ_FLAGS:-} "../../work/$t" "../../../fuzz/corpus/$t" >"../$t.log" 2>&1
    ) &
    pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
    if ! wait "${pids[$i]}"; then
        echo "${targets[$i]}: FAILED, see $build/artifacts/${targets[$i]}.log" >&2
        grep -E "ERROR|broken|SUMMARY" "$build/artifacts/${targets[$i]}.log" | head -5 >&2
        status=1
    fi
done
for t in "${targets[@]}"; do
    log="$build/artifacts/$t.log"
    runs="$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -1)"
    echo "$t: ${runs:-?} executions in ${seconds} s"
done
exit $status
