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

# Threads change nothing but the time: the same seed, the same loop, after
# the same attempts, also where the threads start (most attempts of a loop
# of 250 segments come after the first few dozen).
for case in "60 3" "250 8"; do
    set -- $case
    run random "$1" --seed "$2" --threads 1
    cp "$tmp/out" one-thread
    for threads in 2 8; do
        run random "$1" --seed "$2" --threads "$threads"
        cmp -s one-thread "$tmp/out" || fail "random $1 --seed $2: --threads $threads differs"
    done
    VORN_THREADS=3 run random "$1" --seed "$2"
    cmp -s one-thread "$tmp/out" || fail "random $1 --seed $2: VORN_THREADS=3 differs"
done

# Polyomino loops: exactly N segments, closed without a closing segment,
# valid, every length one byte of a file holds; the same seed gives the same
# loop, and the file it saves loads as that loop.
for case in "4 1" "6 2" "10 3" "100 4" "2000 5" "2000 6"; do
    set -- $case
    n=$1 seed=$2
    run random "$n" --method polyomino --seed "$seed"
    cp "$tmp/out" poly
    [ "$(field segments poly)" -eq "$n" ] || fail "polyomino $n: $(field segments poly) segments"
    [ "$(field "closing segments" poly)" -eq 0 ] || fail "polyomino $n: closing segments added"
    [ "$(field valid poly)" = yes ] || fail "polyomino $n --seed $seed is not valid"
    for length in $(field lengths poly); do
        [ "${length#-}" -ge 1 ] && [ "${length#-}" -le 127 ] ||
            fail "polyomino $n: a segment of length $length"
    done
    run random "$n" --method polyomino --seed "$seed" -o poly.qv
    cmp -s poly "$tmp/out" || fail "polyomino $n --seed $seed gave two loops"
    run info poly.qv
    [ "$(field lengths "$tmp/out")" = "$(field lengths poly)" ] || fail "poly.qv loads otherwise"
done
run random 100 --method polyomino --seed 5
cp "$tmp/out" poly5
run random 100 --method polyomino --seed 6
cmp -s poly5 "$tmp/out" && fail "seeds 5 and 6 gave the same polyomino loop"
run random 100 --method walk --seed 5
cmp -s poly5 "$tmp/out" && fail "--method walk gave the polyomino loop"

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
expect_error 2 "N: 521 is above 520" random 521
expect_error 2 "N: 7 is odd" random 7 --method polyomino
expect_error 2 "N: 4194306 is above 4194304" random 4194306 --method polyomino
expect_error 2 "--method: x not in" random 8 --method x
expect_error 2 "--threads" random 8 --threads 0
expect_error 2 "--threads" random 8 --threads -1
VORN_THREADS=x expect_error 2 "VORN_THREADS=x: not a whole number" random 8
expect_error 2 "seed" random 5 --seed -1
expect_error 2 "seed" random 5 --seed 4294967296
expect_error 1 "SaveLacet Failed" random 5 --seed 1 -o plain/x.qv
expect_error 1 "SaveLacet Failed" random 5 --seed 1 -o /proc/vorn/x.qv
expect_error 2 "N is required" random
"$CLI" random --help >"$tmp/out" 2>&1 || fail "random --help failed"
grep -q -- "--seed" "$tmp/out" || fail "random --help lacks --seed"

finish
