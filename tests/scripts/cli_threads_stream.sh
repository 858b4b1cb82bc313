#!/usr/bin/env bash
# vorn-cli info and squares: --threads and VORN_THREADS never change a byte of
# the output, and the streamed squares are the list, in its order, in both
# text and JSON.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/cli_test_lib.sh"
if [ ! -x "$CLI" ]; then
    echo "FAIL: no vorn-cli at $CLI" >&2
    exit 1
fi

# A spiral of a few thousand points and many squares, with negative
# coordinates: two turns each way, then home across itself.
spiral="4,4,-8,-8,12,12,-16,-16,20,20,-24,-24,28,28,-32,-32,36,36,-40,-40,44,44,-48,-48,52,52"
spiral="$spiral,-56,-56,60,60,-64,-64,68,68,-72,-72,76,76,-80,-80,84,84,-88,-88,92,92,-96,-96"

for command in "info" "info --json" "squares" "squares --json"; do
    # shellcheck disable=SC2086
    "$CLI" $command --threads 1 --lengths "$spiral" >"$tmp/one" 2>"$tmp/err" ||
        fail "$command --threads 1 exited $?: $(cat "$tmp/err")"
    for threads in 2 8 256; do
        # shellcheck disable=SC2086
        "$CLI" $command --threads "$threads" --lengths "$spiral" >"$tmp/many" 2>"$tmp/err" ||
            fail "$command --threads $threads exited $?: $(cat "$tmp/err")"
        cmp -s "$tmp/one" "$tmp/many" || fail "$command: --threads $threads differs from --threads 1"
    done
    # shellcheck disable=SC2086
    VORN_THREADS=8 "$CLI" $command --lengths "$spiral" >"$tmp/many" 2>"$tmp/err" ||
        fail "VORN_THREADS=8 $command exited $?: $(cat "$tmp/err")"
    cmp -s "$tmp/one" "$tmp/many" || fail "$command: VORN_THREADS=8 differs from --threads 1"
done

# The text lines, the JSON array and a literal search of the same points
# agree square for square.
"$CLI" squares --lengths "$spiral" >"$tmp/lines" || fail "squares exited $?"
"$CLI" squares --json --lengths "$spiral" >"$tmp/json" || fail "squares --json exited $?"
if command -v python3 >/dev/null; then
    python3 - "$tmp/lines" "$tmp/json" <<'PY' || fail "the streamed squares are not the list"
import json, sys
lines = [list(map(int, l.split())) for l in open(sys.argv[1])]
j = json.load(open(sys.argv[2]))
assert j["squares"] == lines, "text and JSON differ"
assert j["square_count"] == len(lines)
# The points as the update lists them (closing segments included), then the literal pair search: first
# position of A, then of B; each square once.
points, x, y = [(0, 0)], 0, 0
for k, n in enumerate(j["lengths"]):
    step = 1 if n > 0 else -1
    for _ in range(abs(n)):
        if k % 2 == 0:
            x += step
        else:
            y += step
        points.append((x, y))
first = {}
for i, p in enumerate(points):
    first.setdefault(p, i)
order = sorted(first, key=first.get)
rank = {p: r for r, p in enumerate(order)}
expected = []
for a in order:
    for b in order:
        if rank[b] <= rank[a]:
            continue
        rx, ry = -(b[1] - a[1]), b[0] - a[0]
        c, d = (b[0] + rx, b[1] + ry), (a[0] + rx, a[1] + ry)
        if c in rank and d in rank and rank[c] > rank[a] and rank[d] > rank[a]:
            expected.append([a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]])
assert expected == lines, "the squares differ from the literal search: %d against %d" % (len(lines), len(expected))
PY
fi

# Bad counts: exit 2, one line.
expect_error 2 "--threads: 0 is below 1" info --threads 0 --lengths 1,1,-1,-1
expect_error 2 "--threads: 257 is above 256" squares --threads 257 --lengths 1,1,-1,-1
expect_error 2 "threads" squares --threads x --lengths 1,1,-1,-1
VORN_THREADS=lots "$CLI" info --lengths 1,1,-1,-1 >"$tmp/out" 2>"$tmp/err"
rc=$?
[ "$rc" -eq 2 ] || fail "VORN_THREADS=lots exited $rc"
grep -q "VORN_THREADS=lots" "$tmp/err" || fail "VORN_THREADS=lots: $(cat "$tmp/err")"
# --threads wins over the variable, even a bad one.
VORN_THREADS=lots "$CLI" info --threads 2 --lengths 1,1,-1,-1 >"$tmp/out" 2>"$tmp/err" ||
    fail "--threads 2 with VORN_THREADS=lots exited $?"

finish "all thread and streaming checks passed"
