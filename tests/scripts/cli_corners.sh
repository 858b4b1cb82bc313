#!/usr/bin/env bash
# vorn-cli corners: the missing corners in text and JSON, inside or outside
# for valid loops only, and the same answer whatever the threads.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/cli_test_lib.sh"
if [ ! -x "$CLI" ]; then
    echo "FAIL: no vorn-cli at $CLI" >&2
    exit 1
fi

expect_out "1 1 4 inside" corners --lengths 2,2,-2,-2
expect_out '{"valid":true,"corners":[{"x":1,"y":1,"count":4,"inside":true}],"inside":1,"outside":0,"components":{"inside":[1],"outside":[]}}' \
    corners --json --lengths 2,2,-2,-2

# An open chain: no inside field, and stderr says why.
"$CLI" corners --json --lengths 3,1 >"$tmp/out" 2>"$tmp/err" || fail "corners on an open chain exited $?"
[ "$(cat "$tmp/out")" = '{"valid":false,"corners":[{"x":2,"y":1,"count":1}]}' ] ||
    fail "corners on an open chain: $(cat "$tmp/out")"
grep -q "not valid" "$tmp/err" || fail "corners on an open chain: stderr $(cat "$tmp/err")"

# Threads do not change a byte.
loop="6,3,-2,2,-4,-5,3,1,-3"
"$CLI" corners --json --threads 1 --lengths "$loop" >"$tmp/one" 2>/dev/null || fail "corners --threads 1"
"$CLI" corners --json --threads 8 --lengths "$loop" >"$tmp/many" 2>/dev/null || fail "corners --threads 8"
cmp -s "$tmp/one" "$tmp/many" || fail "corners: --threads 8 differs from --threads 1"

expect_error 2 "lengths" corners
finish "all corners checks passed"
