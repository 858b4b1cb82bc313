#!/usr/bin/env bash
# Builds the test configuration (AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings as errors) into build-test/ and runs the whole suite through CTest.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/ensure-packages.sh
# VORN_JOBS bounds the parallel builds and tests (several checkouts at once).
jobs="${VORN_JOBS:-$(nproc)}"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE=ON -DVORN_WERROR=ON \
    -DVORN_TESTS=ON >/dev/null
cmake --build build-test -j "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 600 "$@"
# The fuzz targets (the same tree built with -DVORN_FUZZ=ON: clang, libFuzzer
# and the sanitizers, in build-fuzz/), a few seconds each from their seed
# corpora: any crash fails the run. scripts/fuzz.sh runs them for longer.
FUZZ_FRESH=1 ./scripts/fuzz.sh "${VORN_FUZZ_SECONDS:-5}"
