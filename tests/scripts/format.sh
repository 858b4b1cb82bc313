#!/usr/bin/env bash
# Every tracked C++ file is formatted as the root .clang-format says: the
# files that clang-format would change are named (clang-format -i fixes them).
set -u
src="${VORN_SOURCE_DIR:?}"
command -v clang-format >/dev/null || { echo "FAIL: clang-format is missing" >&2; exit 1; }
cd "$src" || exit 1
[ -f .clang-format ] || { echo "FAIL: no .clang-format in $src" >&2; exit 1; }
# Tracked C++ files (every C++ file of the tree outside a checkout).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files -- '*.cpp' '*.h')
else
    files=$(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
        sed 's|^\./||')
fi
[ -n "$files" ] || { echo "FAIL: no C++ files found in $src" >&2; exit 1; }
# One run over every file; each change it would make is reported as
# FILE:LINE:COLUMN, so the files are named by the report.
report=$(printf '%s\n' "$files" | xargs -r -d '\n' clang-format --style=file --dry-run 2>&1)
status=$?
unformatted=$(printf '%s\n' "$report" | sed -n -E 's/^(.+):[0-9]+:[0-9]+: (warning|error): .*/\1/p' |
    sort -u)
if [ -n "$unformatted" ]; then
    echo "FAIL: not formatted with .clang-format (clang-format -i FILE):" >&2
    printf '  %s\n' $unformatted >&2
    exit 1
fi
[ "$status" -eq 0 ] || { echo "FAIL: clang-format failed: $report" >&2; exit 1; }
echo "format: $(printf '%s\n' "$files" | wc -l) files as .clang-format says"
