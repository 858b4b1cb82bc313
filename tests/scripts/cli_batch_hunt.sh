#!/usr/bin/env bash
# vorn-cli hunt: counts that depend neither on the number of workers nor on
# the split into shards, the saved loops, the progress bar only on a
# terminal, and the refusals.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/cli_test_lib.sh"
cd "$tmp" || exit 1

# flat: the report in $tmp/out as one object of its only N, with the range
# of its shard, as the checks below read it.
flat() {
    jq -c '.by_segments[0] + {first: .first, end: .end, shard: .shard}' "$tmp/out" >"$tmp/flat" &&
        mv "$tmp/flat" "$tmp/out"
}

# The counts for 1 worker and for 4, in text and in JSON.
hunt="hunt --segments 12 --loops 301 --seed 42"
run $hunt --jobs 1
cp "$tmp/out" one.txt
[ "$(wc -l <one.txt)" -eq 1 ] || fail "hunt printed $(wc -l <one.txt) lines"
run $hunt --jobs 4
cmp -s one.txt "$tmp/out" || fail "--jobs 4 counts otherwise: $(cat "$tmp/out") vs $(cat one.txt)"
run $hunt --jobs 3 --json
flat
cp "$tmp/out" whole.json
jq -e '.loops == 301 and .first == 0 and .end == 301 and .shard == [1, 1]
       and .closed <= .loops and .valid <= .closed and .square_free <= .valid
       and .valid > 0 and .closed > .valid
       and ([.histogram[][1]] | add) == .valid' whole.json >/dev/null ||
    fail "hunt --json is not consistent: $(cat whole.json)"
# The text line says the same.
for key in loops closed valid square_free squares_min squares_median squares_max; do
    text=$(tr ' ' '\n' <one.txt | sed -n "s/^$key=//p")
    [ "$text" = "$(jq -r ".$key" whole.json)" ] || fail "$key: text $text, JSON $(jq -r ".$key" whole.json)"
done
histogram=$(jq -r '[.histogram[] | "\(.[0]):\(.[1])"] | join(",")' whole.json)
[ "$(tr ' ' '\n' <one.txt | sed -n 's/^histogram=//p')" = "$histogram" ] || fail "histograms differ"
# Min, median (the lower one) and max from the histogram.
jq -e '[.histogram[] | .[1] as $n | range($n) as $i | .[0]] as $all
       | .squares_min == $all[0] and .squares_max == $all[-1]
       and .squares_median == $all[(($all | length) + 1) / 2 - 1 | floor]' whole.json >/dev/null ||
    fail "min, median or max does not follow from the histogram"

# Shards add up to the whole: two, and three of a count that does not
# divide, each range following the one before.
for m in 2 3; do
    : >shards.json
    for i in $(seq 1 "$m"); do
        run $hunt --jobs 2 --shard "$i/$m" --json
        flat
        cat "$tmp/out" >>shards.json
    done
    jq -s -e --slurpfile whole whole.json '
        ($whole[0]) as $w
        | (map(.loops) | add) == $w.loops and (map(.closed) | add) == $w.closed
        and (map(.valid) | add) == $w.valid and (map(.square_free) | add) == $w.square_free
        and .[0].first == 0 and .[-1].end == 301
        and ([range(1; length) as $k | .[$k].first == .[$k - 1].end] | all)
        and ([.[].histogram[]] | group_by(.[0]) | map([.[0][0], (map(.[1]) | add)])) == $w.histogram
        ' shards.json >/dev/null || fail "$m shards do not add up: $(cat shards.json)"
done

# More shards than loops: some shards are empty, and all still add up.
total=0
for i in 1 2 3 4 5; do
    run hunt --segments 6 --loops 3 --seed 9 --jobs 2 --shard "$i/5" --json
    flat
    total=$((total + $(jq .loops "$tmp/out")))
done
[ "$total" -eq 3 ] || fail "5 shards of 3 loops ran $total loops"
# The last index of the largest hunt, without overflow in the ranges.
max=18446744073709551615
run hunt --segments 4 --loops $max --seed 1 --shard $max/$max --json
# (jq reads numbers as doubles: the text is compared.)
grep -qF '"first":18446744073709551614,"end":18446744073709551615,' "$tmp/out" &&
    [ "$(jq '.by_segments[0].loops' "$tmp/out")" = 1 ] ||
    fail "the last shard of the largest hunt: $(cat "$tmp/out")"

# Other seeds, other loops.
run hunt --segments 12 --loops 301 --seed 43 --jobs 2
cmp -s one.txt "$tmp/out" && fail "seeds 42 and 43 gave the same counts"

# Without a seed, the clock's seed is printed and gives the same counts.
run hunt --segments 8 --loops 50 --jobs 2
seed=$(tr ' ' '\n' <"$tmp/out" | sed -n 's/^seed=//p')
cp "$tmp/out" clock.txt
run hunt --segments 8 --loops 50 --jobs 2 --seed "$seed"
cmp -s clock.txt "$tmp/out" || fail "the printed seed $seed does not give the counts again"

# Saved loops: one file per square-free valid loop (none has turned up so
# far), each valid and without a square when loaded again; made folder.
run hunt --segments 10 --loops 400 --seed 7 --jobs 4 --out found/deep --json
flat
[ -d found/deep ] || fail "--out did not make its folder"
saved=$(find found/deep -type f | wc -l)
expected=$(jq '.square_free - .unsaved' "$tmp/out")
[ "$saved" -eq "$expected" ] || fail "$saved loop files for $expected square-free loops"
for f in found/deep/*.qv; do
    [ -e "$f" ] || continue
    [[ $(basename "$f") =~ ^[0-9]+\.qv$ ]] || fail "$f is not named after its index"
    run info "$f" --json
    jq -e '.valid and .square_count == 0' "$tmp/out" >/dev/null || fail "$f: $(cat "$tmp/out")"
done
[ -z "$(find found -name '.*')" ] || fail "hidden files left in the folder"

# The progress bar goes to a terminal only, never to standard output.
run hunt --segments 8 --loops 200 --seed 1 --jobs 2
[ ! -s "$tmp/err" ] || fail "progress written to a standard error that is no terminal"
script -qec "'$CLI' hunt --segments 8 --loops 200 --seed 1 --jobs 2 >'$tmp/tty.out'" \
    /dev/null >tty.log 2>&1 || fail "hunt on a terminal failed: $(cat tty.log)"
grep -q "loops/s" tty.log || fail "no progress bar on a terminal: $(cat tty.log)"
grep -q "left" tty.log || fail "the progress bar gives no time left"
cmp -s tty.out "$tmp/out" || fail "standard output differs on a terminal: $(cat tty.out)"

# Refusals: one line each.
touch plain
expect_error 2 "--segments: 3 is below 4" hunt --segments 3 --loops 10 --seed 1
expect_error 2 "--segments: 521 is above 520" hunt --segments 521 --loops 10 --seed 1
expect_error 2 "--shard: 3/2: the shard I must be from 1 to M" hunt --segments 8 --loops 10 --seed 1 --shard 3/2
expect_error 2 "--shard: 0 is below 1" hunt --segments 8 --loops 10 --seed 1 --shard 0/2
expect_error 2 "--shard: '2' is not of the form I/M" hunt --segments 8 --loops 10 --seed 1 --shard 2
expect_error 2 "--shard: 'x' is not a whole number" hunt --segments 8 --loops 10 --seed 1 --shard x/2
expect_error 2 "--shard requires --seed" hunt --segments 8 --loops 10 --shard 1/2
expect_error 2 "--loops: 0 is below 1" hunt --segments 8 --loops 0 --seed 1
expect_error 2 "--loops: '-5' is not a whole number" hunt --segments 8 --loops -5 --seed 1
expect_error 2 "--loops: '99999999999999999999' is too big" hunt --segments 8 --loops 99999999999999999999
expect_error 2 "--jobs" hunt --segments 8 --loops 10 --seed 1 --jobs 0
expect_error 1 "--out: cannot make the folder plain/sub: Not a directory" \
    hunt --segments 8 --loops 10 --seed 1 --out plain/sub
expect_error 1 "--out: cannot" hunt --segments 8 --loops 10 --seed 1 --out /proc/vorn-hunt
expect_error 1 "--out: cannot write in the folder /proc/self" \
    hunt --segments 8 --loops 10 --seed 1 --out /proc/self
expect_error 2 "would be too long" hunt --segments 8 --loops 10 --seed 1 --out "$(printf 'd%.0s' $(seq 1 255))"
expect_error 2 "--loops is required" hunt --segments 8
"$CLI" hunt --help >"$tmp/out" 2>&1 || fail "hunt --help failed"
grep -q -- "--shard" "$tmp/out" || fail "hunt --help lacks --shard"

finish
