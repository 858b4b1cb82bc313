#!/usr/bin/env bash
# The layers as the build keeps them apart: with the very flags that a layer's
# sources are compiled with, a header of each layer compiles where the
# layer's arrows reach it and is not found anywhere else. No quoted include
# climbs out of its folder ("../"), the one way around the include folders.
set -u
build="${VORN_BUILD_DIR:?}"
src="${VORN_SOURCE_DIR:?}"
commands="$build/compile_commands.json"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
command -v jq >/dev/null || { echo "FAIL: jq is missing" >&2; exit 1; }
[ -f "$commands" ] || { echo "FAIL: no $commands" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# One header of each layer.
declare -A header=(
    [platform]=platform/win32.h
    [core]=platform/core/host.h
    [headless]=platform/headless/HeadlessSession.h
    [qt]=platform/qt/QtSession.h
    [diag]=diag/CLOG_Main.h
    [files]=files/ReplaceFile.h
    [squares]=squares/CarreFunctions.h
    [loop]=loop/Lacet.h
    [render]=render/Picture.h
    [hunt]=hunt/HuntReport.h
    [resources]=resources/Resources.h
    [app]=app/Main.h
    [cli]=cli/SquareStream.h
)
# Each target (by the folder of its objects) and the layers its sources see:
# its own and every layer its arrows reach. The programs start their host
# through its session header, without the core. A target marked "?" is
# checked when the build has it (the Python module is an option).
targets=(
    "platform/CMakeFiles/vorn_platform.dir|platform core"
    "platform/CMakeFiles/vorn_platform_headless.dir|headless platform core"
    "platform/CMakeFiles/vorn_platform_qt.dir|qt platform core"
    "diag/CMakeFiles/vorn_diag.dir|diag platform"
    "files/CMakeFiles/vorn_files.dir|files diag platform"
    "squares/CMakeFiles/vorn_squares.dir|squares"
    "loop/CMakeFiles/vorn_loop.dir|loop squares files diag platform"
    "render/CMakeFiles/vorn_render.dir|render loop squares files diag platform"
    "hunt/CMakeFiles/vorn_hunt.dir|hunt loop squares files diag platform"
    "resources/CMakeFiles/vorn_resources.dir|resources platform"
    "app/CMakeFiles/vorn_app.dir|app render resources loop squares files diag platform"
    "app/CMakeFiles/vorn.dir|qt app render resources loop squares files diag platform"
    "cli/CMakeFiles/vorn_cli.dir|cli hunt render loop squares files diag headless platform"
    "cli/CMakeFiles/vorn-cli.dir|cli hunt render loop squares files diag headless platform"
    "?python/CMakeFiles/vorn_python.dir|loop squares files diag headless platform"
)

for entry in "${targets[@]}"; do
    objects=${entry%%|*}
    sees=" ${entry#*|} "
    optional=0
    if [ "${objects:0:1}" = "?" ]; then
        objects=${objects:1}
        optional=1
    fi
    # The first compile command of the target, its output and input replaced
    # by a check of the probe's syntax alone.
    line=$(jq -r --arg o " -o $objects/" \
        'first(.[] | select(.command | contains($o)) | [.directory, .command] | @tsv)' "$commands")
    if [ -z "$line" ]; then
        [ "$optional" = 1 ] || fail "no compile command for $objects"
        continue
    fi
    dir=${line%%$'\t'*}
    cmd=$(printf '%s' "${line#*$'\t'}" | sed -E 's/ -o [^ ]+ -c [^ ]+$//')
    for layer in "${!header[@]}"; do
        h=${header[$layer]}
        probe="$tmp/probe.cpp"
        printf '#include "%s"\n' "$h" >"$probe"
        # The command line as CMake wrote it, quotes included.
        if (cd "$dir" && eval "$cmd -fsyntax-only $probe") >"$tmp/err" 2>&1; then
            [[ "$sees" == *" $layer "* ]] || fail "$objects reaches $h"
        elif [[ "$sees" == *" $layer "* ]]; then
            fail "$objects does not compile $h: $(head -3 "$tmp/err")"
        elif ! grep -q "$h: No such file or directory" "$tmp/err"; then
            fail "$objects fails on $h for another reason: $(head -3 "$tmp/err")"
        fi
    done
done

# Tracked C++ files (every C++ file of the tree outside a checkout).
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git -C "$src" ls-files -- '*.cpp' '*.h')
else
    files=$(cd "$src" && find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) \
        -print | sed 's|^\./||')
fi
climbing=$(cd "$src" && printf '%s\n' "$files" | xargs -r grep -l -E '^\s*#\s*include\s*"([^"]*/)?\.\./' --)
[ -z "$climbing" ] || fail "includes that climb out of their folder: $climbing"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "layers: every header where its arrows reach, and nowhere else"
