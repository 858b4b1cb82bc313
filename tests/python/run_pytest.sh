#!/usr/bin/env bash
# Runs the Python module's tests (pytest) against the module of this build.
#
#   run_pytest.sh PYTHON BUILD_DIR [pytest arguments: test files, options]
#
# A build with the sanitizers gives an extension that needs the
# AddressSanitizer runtime loaded before anything else, which a plain python3
# is not linked with: the runtime is preloaded for the interpreter. Leak
# checking is off for the interpreter's process only: CPython leaves its own
# objects to the end of the process, which LeakSanitizer would report as
# leaks of every test; the library code under the module is leak-checked by
# its own GoogleTest suites. The vorn-cli processes the tests start get the
# options this script was given (leak checking on) and no preload.
set -euo pipefail
python=${1:?the Python interpreter}
build=${2:?the build folder}
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

export VORN_BUILD_DIR="$build"
export VORN_CHILD_ASAN_OPTIONS="${ASAN_OPTIONS:-}"
export PYTHONPATH="$build/python${PYTHONPATH:+:$PYTHONPATH}"
# pytest's cache stays out of the sources and the build.
export PYTHONDONTWRITEBYTECODE=1
if [[ -n "${VORN_ASAN_RUNTIME:-}" ]]; then
    export LD_PRELOAD="$VORN_ASAN_RUNTIME${LD_PRELOAD:+:$LD_PRELOAD}"
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fi
# Matplotlib draws without a display, and keeps its caches in the test's
# own folder rather than the user's home.
export MPLBACKEND=Agg
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
export MPLCONFIGDIR="$cache/matplotlib"
# Test files named relative to where the script was called from still name
# them from the temporary folder the tests run in.
args=()
for arg in "$@"; do
    if [[ $arg != -* && -e $arg ]]; then
        arg=$(realpath "$arg")
    fi
    args+=("$arg")
done
[[ ${#args[@]} -gt 0 ]] || args=("$here")
cd "$cache"
"$python" -m pytest -p no:cacheprovider -q --rootdir="$here" "${args[@]}"
