#!/usr/bin/env bash
# vorn-cli random: the editor's walk, reproducible from its seed, its loop as
# info prints it, saved through the editor's own saving; and its bad input.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/cli_test_lib.sh"
cd "$tmp" || exit 1

field() { sed -n "s/^$1: //p" "$2"; }

# check_walk <n> <info output>: n user segments, each of a length from -5 to
# 5 and never 0, followed only by closing segments.
check_walk() {
    local n=$1 file=$2
    local segments closing
    segments=$(field segments "$file")
    closing=$(field "closing segments" "$file")
    [ $((segments - closing)) -eq "$n" ] || fail "random $n: $segments segments, $closing closing"
    local k=0 length
    for length in $(field lengths "$file"); do
        if [ "$k" -lt "$n" ]; then
            { [ "$length" -ge -5 ] && [ "$length" -le 5 ] && [ "$length" -ne 0 ]; } ||
                fail "random $n: segment $k has the length $length"
        fi
        k=$((k + 1))
    done
    [ "$k" -eq "$segments" ] || fail "random $n: $k lengths for $segments segments"
}

# Same seed, same loop; the walk's checks hold for short and long loops.
for case in "4 1" "5 7" "12 2024" "40 99" "120 4294967295"; do
    set -- $case
    n=$1 seed=$2
    run random "$n" --seed "$seed"
    cp "$tmp/out" first
    [ "$(sed -n 1p first)" = "seed: $seed" ] || fail "random $n: first line $(sed -n 1p first)"
    check_walk "$n" first
    run random "$n" --seed "$seed"
    cmp -s first "$tmp/out" || fail "random $n --seed $seed gave two loops"
done

# The lines after the seed are exactly what info prints for the walk's own
# segments: the same closing, points, hits and squares.
run random 30 --seed 5
sed 1d "$tmp/out" >random.txt
lengths=$(field lengths random.txt | cut -d' ' -f1-30 | tr ' ' ',')
run info --lengths "$lengths"
cmp -s random.txt "$tmp/out" || fail "random differs from info of its own lengths"

# Without a seed the clock decides, and the seed printed gives the loop again.
run random 10
cp "$tmp/out" clock.txt
seed=$(field seed clock.txt)
run random 10 --seed "$seed"
cmp -s clock.txt "$tmp/out" || fail "the printed seed $seed does not give the loop again"

# JSON: the seed, then info's object.
run random 30 --seed 5 --json
jq -e '.seed == 5 and (.lengths | length) == (.auto_added | length)' "$tmp/out" >/dev/null ||
    fail "random --json: $(cat "$tmp/out")"
[ "$(jq -r '.lengths | map(tostring) | join(" ")' "$tmp/out")" = "$(field lengths random.txt)" ] ||
    fail "random --json and the text give other lengths"

# -o saves the loop as it stands, closing segments included: loading the
# file gives the same loop.
run random 16 --seed 11 -o saved.qv
sed 1d "$tmp/out" >printed.txt
[ -s saved.qv ] || fail "random -o wrote nothing"
[ "$(stat -c %s saved.qv)" -eq "$(field segments printed.txt)" ] ||
    fail "saved.qv holds $(stat -c %s saved.qv) bytes"
run info saved.qv
[ "$(field lengths "$tmp/out")" = "$(field lengths printed.txt)" ] ||
    fail "saved.qv loads as $(field lengths "$tmp/out")"

# Bad input: one line, exit 2 for values and files, 1 for usage.
touch plain
expect_error 2 "N: 3 is below 4" random 3
expect_error 2 "N: -1 is below 4" random -- -1
expect_error 2 "N: 'x' is not a whole number" random x
expect_error 2 "N: 301 is above 300" random 301
expect_error 2 "seed" random 5 --seed -1
expect_error 2 "seed" random 5 --seed 4294967296
expect_error 2 "SaveLacet Failed" random 5 --seed 1 -o plain/x.qv
expect_error 2 "SaveLacet Failed" random 5 --seed 1 -o /proc/vorn/x.qv
expect_error 1 "N is required" random
"$CLI" random --help >"$tmp/out" 2>&1 || fail "random --help failed"
grep -q -- "--seed" "$tmp/out" || fail "random --help lacks --seed"

finish
