#!/usr/bin/env bash
# vorn-cli hunt's record holders (--keep-fewest, --keep-most, the best ratio),
# the same whatever the workers and shards; hunt-merge against the unsharded
# hunt and its refusals; ranges of N; plots; a folder that goes away midway.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/cli_test_lib.sh"
cd "$tmp" || exit 1

# The report's parts that do not depend on how the hunt was split.
body() { jq -S '{hunt, complete, by_segments}' "$1"; }

# --- Records: the same for 1 worker and for 4 ---------------------------------
plan="--method polyomino --segments 40 --loops 120 --keep-fewest 5 --keep-most 3"
hunt="hunt $plan --seed 5"
run $hunt --jobs 1 --out one --report one.json
run $hunt --jobs 4 --out four --json
cp "$tmp/out" four.json
cmp -s <(body one.json) <(body four.json) || fail "--jobs 4 reports otherwise than --jobs 1"
jq -e '.by_segments[0] as $s | ($s.fewest | length) == 5 and ($s.most | length) == 3
       and ([$s.fewest[].squares] == ([$s.fewest[].squares] | sort))
       and ([$s.most[].squares] == ([$s.most[].squares] | sort | reverse))
       and $s.fewest[0].squares == $s.squares_min and $s.most[0].squares == $s.squares_max
       and $s.max_ratio.squares > 0 and $s.valid == 120' one.json >/dev/null ||
    fail "the records do not follow from the counts: $(cat one.json)"
# The folder holds the record holders named in the report, and nothing else.
named=$(jq -r '.by_segments[] | (.fewest[], .most[], .max_ratio) | .file' one.json | sort -u)
[ "$(ls one | sort)" = "$named" ] || fail "one/ holds $(ls one | tr '\n' ' '), the report names $named"
[ "$(ls four | sort)" = "$named" ] || fail "four/ holds $(ls four | tr '\n' ' ')"
# Each file is the loop that its record describes.
jq -r '.by_segments[] | (.fewest[], .most[]) | "\(.file) \(.squares)"' one.json |
    while read -r file squares; do
        [[ $file =~ ^(fewest|most)-40-[0-9]+\.qv$ ]] || fail "record file $file"
        "$CLI" info "one/$file" --json >"$tmp/rec" || fail "info one/$file"
        jq -e ".valid and .square_count == $squares and (.auto_added | any | not)" "$tmp/rec" >/dev/null ||
            fail "one/$file: $(cat "$tmp/rec"), expected $squares squares"
    done
# The text lines carry the records too.
run $hunt --jobs 2
grep -q " fewest=[0-9]*:[0-9]*,.* most=[0-9]*:[0-9]*,.* max_ratio=[0-9]*/[0-9]*:[0-9]* " "$tmp/out" ||
    fail "the text line lacks its records: $(cat "$tmp/out")"

# --- Shards merged: the unsharded report ----------------------------------------
for i in 1 2 3; do
    run $hunt --jobs 2 --shard "$i/3" --out "shard$i" --report "shard$i.json"
done
run hunt-merge shard1.json shard2.json shard3.json -o merged.json --out merged
cmp -s <(body merged.json | jq 'del(.by_segments[] | (.fewest[], .most[], .max_ratio) | .file)') \
    <(body one.json | jq 'del(.by_segments[] | (.fewest[], .most[], .max_ratio) | .file)') ||
    fail "the merged report differs from the unsharded one"
jq -e '.merged_from == 3 and .shard == [1, 1] and .first == 0 and .end == 120' merged.json >/dev/null ||
    fail "the merged report's range: $(jq -c '{shard, first, end, merged_from}' merged.json)"
[ "$(ls merged | sort)" = "$named" ] || fail "merged/ holds $(ls merged | tr '\n' ' ')"
for f in $named; do
    cmp -s "one/$f" "merged/$f" || fail "merged/$f differs from one/$f"
done
# In any order, the same report.
run hunt-merge shard3.json shard1.json shard2.json --json
cmp -s <(jq -S 'del(.by_segments[] | (.fewest[], .most[], .max_ratio) | .file)' "$tmp/out") \
    <(jq -S 'del(.by_segments[] | (.fewest[], .most[], .max_ratio) | .file)' merged.json) ||
    fail "the order of the shards changed the merged report"

# Refusals, one line each.
run hunt $plan --seed 6 --shard 2/3 --report other.json
run $hunt --shard 2/4 --report four2.json
echo '{"hunt": 1}' >bad.json
echo 'not json' >text.json
expect_error 2 "other.json is of another hunt than shard1.json" hunt-merge shard1.json other.json shard3.json
expect_error 2 "1 shard is missing: 2/3" hunt-merge shard1.json shard3.json
expect_error 2 "2 shards are missing: 1/3, 3/3" hunt-merge shard2.json
expect_error 2 "shard 1/3 is given twice: shard1.json and shard1.json" hunt-merge shard1.json shard1.json shard2.json shard3.json
expect_error 2 "four2.json is shard 2/4, but shard1.json is one of 3 shards" hunt-merge shard1.json four2.json
expect_error 2 "bad.json: not a hunt report" hunt-merge bad.json
expect_error 2 "text.json is not a hunt report: not JSON" hunt-merge text.json
expect_error 1 "cannot read missing.json" hunt-merge missing.json
expect_error 2 "reports is required" hunt-merge
# A report whose record is not the loop its seed gives is caught when the
# record holders are drawn again.
jq -c '.by_segments[0].fewest[0].seed = .by_segments[0].most[0].seed' shard1.json >forged.json
expect_error 2 "drawn again from its seed has" hunt-merge forged.json shard2.json shard3.json --out forged

# --- A range of N -------------------------------------------------------------------
run hunt --method polyomino --segments 20:40:10 --loops 30 --seed 2 --keep-fewest 2 --out range --report range.json
[ "$(wc -l <"$tmp/out")" -eq 3 ] || fail "a range of 3 N printed $(wc -l <"$tmp/out") lines"
jq -e '[.by_segments[].segments] == [20, 30, 40] and .hunt.segments == "20:40:10"
       and ([.by_segments[].loops] | add) == 90' range.json >/dev/null || fail "range report: $(jq -c .hunt range.json)"
for n in 20 30 40; do
    [ "$(ls range | grep -c "^fewest-$n-[0-9]*\.qv$")" -eq 2 ] || fail "range/ lacks the 2 records of N = $n"
done
expect_error 2 "--segments: 21 is odd" hunt --method polyomino --segments 20:30 --loops 3 --seed 1
expect_error 2 "--segments: 20:10: the range ends before it starts" hunt --segments 20:10 --loops 3 --seed 1
expect_error 2 "neither N nor A:B" hunt --segments 4:8:2:1 --loops 3 --seed 1
expect_error 2 "--segments: '4:-8' holds a negative number" hunt --segments 4:-8 --loops 3 --seed 1
expect_error 2 "--segments: 521 is above 520" hunt --segments 400:600:121 --loops 3 --seed 1
expect_error 2 "holds more than 10000 numbers of segments" hunt --method polyomino --segments 4:400000:2 --loops 3 --seed 1
expect_error 2 "--keep-fewest: '-1' is negative" hunt --segments 8 --loops 3 --seed 1 --keep-fewest -1
expect_error 2 "--keep-most: 100001 is above 100000" hunt --segments 8 --loops 3 --seed 1 --keep-most 100001
expect_error 2 "--method: " hunt --method spiral --segments 8 --loops 3 --seed 1

# --- Plots ----------------------------------------------------------------------------
# svg_text <file>: the SVG with its character references read, for grep.
svg_text() { perl -CS -pe 's/&#x([0-9a-fA-F]+);/chr(hex($1))/ge' "$1"; }
run_silent plot one.json -o hist.svg
run_silent plot one.json -o hist2.svg
cmp -s hist.svg hist2.svg || fail "the same report gave two SVG plots"
for text in "squares" "valid loops" "N = 40" "polyomino, 120 loops, seed 5"; do
    svg_text hist.svg | grep -q "$text" || fail "the histogram's SVG lacks '$text'"
done
run_silent plot range.json -o range.svg
for text in "segments N" "squares" "most" "median" "fewest" "against N"; do
    svg_text range.svg | grep -q "$text" || fail "the plot against N lacks '$text'"
done
cmp -s hist.svg range.svg && fail "the histogram and the plot against N are the same picture"
run_silent plot one.json -o hist.png
run_silent plot one.json -o hist2.PNG
cmp -s hist.png hist2.PNG || fail "the same report gave two PNG plots"
[ "$(head -c 8 hist.png | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "hist.png is not a PNG"
expect_error 2 "does not end in .svg or .png" plot one.json -o hist.jpg
expect_error 1 "cannot read nothing.json" plot nothing.json -o x.svg
expect_error 2 "bad.json: not a hunt report" plot bad.json -o x.svg
expect_error 1 "cannot write nofolder/x.svg" plot one.json -o nofolder/x.svg

# --- The folder goes away in the middle: the hunt stops at once, and fails --------------
# Every loop is a record here, so the next one after the move is written (as
# one of the fewest, or as the best ratio so far: whichever comes first).
"$CLI" hunt --method polyomino --segments 60 --loops 100000000 --seed 1 --keep-fewest 100000 \
    --jobs 2 --out gone >"$tmp/out" 2>"$tmp/err" &
pid=$!
sleep 1.5
start=$(date +%s%N)
mv gone moved
wait "$pid"
rc=$?
took=$((($(date +%s%N) - start) / 1000000))
[ "$rc" -eq 1 ] || fail "a hunt whose folder went away exited $rc"
[ "$took" -lt 3000 ] || fail "a hunt whose folder went away took $took ms to stop"
[ ! -s "$tmp/out" ] || fail "a failed hunt printed $(head -c 200 "$tmp/out")"
grep -q -E "^vorn-cli: cannot write gone/(fewest|ratio)-60-[0-9]+\.qv: " "$tmp/err" || fail "the failure said: $(cat "$tmp/err")"
[ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "the failure took more than one line: $(cat "$tmp/err")"

finish
