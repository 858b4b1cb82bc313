#!/usr/bin/env bash
# vorn-cli and loop files: write, info and squares on .qv files, the boxes of
# failed loads and saves on standard error, and the log only with --log.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/cli_test_lib.sh"
FIXTURES="${VORN_SOURCE_DIR:?}/tests/fixtures"
cd "$tmp" || exit 1

hex() { od -An -tx1 "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# The worked examples, written and read back.
expect_out "" write --lengths 2,1,-1,1,-1,-2 -o six.qv
[ "$(hex six.qv)" = "02 01 81 01 81 82" ] || fail "six.qv holds $(hex six.qv)"
cmp -s six.qv "$FIXTURES/worked_six.qv" || fail "six.qv differs from the fixture"
expect_out "" write --lengths 1,1,-1,-1 --output square.qv
[ "$(hex square.qv)" = "01 01 81 81" ] || fail "square.qv holds $(hex square.qv)"
cmp -s square.qv "$FIXTURES/unit_square.qv" || fail "square.qv differs from the fixture"

expect_out "segments: 6
closing segments: 0
lengths: 2 1 -1 1 -1 -2
end: 0 0
closed: yes
valid: yes
lattice points: 9
hits:
squares: 4" info six.qv
expect_out "0 0 1 0 1 1 0 1" squares "$FIXTURES/unit_square.qv"
expect_out '{"lengths":[1,1,-1,-1],"auto_added":[false,false,false,false],"end":[0,0],"closed":true,"valid":true,"points":5,"hits":[],"square_count":1,"complete":true}' \
    info "$FIXTURES/unit_square.qv" --json

# 0x00 and 0x80 load as 1, 0x7F as 127, 0xFF as -127, 0x81 as -1; the open
# chain is closed by the update as in the editor.
lengths=$("$CLI" info "$FIXTURES/special_bytes.qv" | sed -n 's/^lengths: //p' | cut -d' ' -f1-5)
[ "$lengths" = "1 1 127 -127 -1" ] || fail "special_bytes.qv loads as $lengths"

# Rewriting keeps nothing of the old file; a refused save keeps all of it.
expect_out "" write --lengths 3 -o six.qv
[ "$(hex six.qv)" = "03" ] || fail "rewritten six.qv holds $(hex six.qv)"
expect_out "" write --lengths 0,-127,127 -o edge.qv
[ "$(hex edge.qv)" = "01 ff 7f" ] || fail "edge.qv holds $(hex edge.qv)"
expect_error_line 2 "vorn-cli: Error: SaveLacet Failed: segment 1 has the length 128, a file holds -127 to 127" \
    write --lengths 1,128 -o six.qv
expect_error_line 2 "vorn-cli: Error: SaveLacet Failed: segment 0 has the length -128, a file holds -127 to 127" \
    write --lengths -128 -o six.qv
[ "$(hex six.qv)" = "03" ] || fail "a refused save changed six.qv: $(hex six.qv)"
expect_error_line 1 "vorn-cli: Error: SaveLacet Failed 3" write --lengths 1,1 -o "$tmp/no/such/folder.qv"
expect_error_line 2 "vorn-cli: Error: SaveLacet Failed: the path is too long" \
    write --lengths 1,1 -o "$tmp/$(printf 'x%.0s' $(seq 1 300)).qv"
expect_error_line 2 "vorn-cli: --lengths: '2x' is not a whole number" write --lengths 2x -o bad.qv
[ ! -e bad.qv ] || fail "a bad list of lengths wrote bad.qv"

# Through a link the file the link names is written, and the link stays;
# a dangling link gets its file made.
mkdir real
expect_out "" write --lengths 1,1,-1,-1 -o real/a.qv
ln -s real/a.qv link.qv
ln -s real/b.qv dangling.qv
expect_out "" write --lengths 2,1,-2,-1 -o link.qv
[ -L link.qv ] || fail "write -o through a link replaced the link"
[ "$(hex real/a.qv)" = "02 01 82 81" ] || fail "real/a.qv holds $(hex real/a.qv)"
expect_out "" write --lengths 3,1,-3,-1 -o dangling.qv
[ -L dangling.qv ] || fail "write -o through a dangling link replaced the link"
[ "$(hex real/b.qv)" = "03 01 83 81" ] || fail "real/b.qv holds $(hex real/b.qv)"

# A replaced file keeps its mode; one that nobody may write is refused.
chmod 600 real/a.qv
expect_out "" write --lengths 1,1,-1,-1 -o real/a.qv
[ "$(stat -c %a real/a.qv)" = 600 ] || fail "a 0600 file became $(stat -c %a real/a.qv)"
chmod 444 real/a.qv
expect_error_line 1 "vorn-cli: Error: SaveLacet Failed 5" write --lengths 2,2,-2,-2 -o real/a.qv
[ "$(hex real/a.qv)" = "01 01 81 81" ] || fail "a refused save changed real/a.qv"
[ "$(stat -c %a real/a.qv)" = 444 ] || fail "a refused save changed the mode of real/a.qv"
chmod 600 real/a.qv

# Sizes are checked before anything is built: a file over 16 MiB, and one
# whose lengths make more than 2^25 lattice points (here 2 MiB, more than
# the editor opens but within what vorn-cli reads).
truncate -s 16777217 big.qv
expect_error_line 2 "vorn-cli: Error: LoadLacet Failed: the file has 16777217 bytes, more than the 16777216 segments (16 MiB) a loop file may have here" \
    info big.qv
head -c 2097152 /dev/zero | tr '\0' '\177' >many.qv
expect_error_line 2 "vorn-cli: Error: LoadLacet Failed: the loop would have 266338305 lattice points, more than the 33554432 (2^25) a loop may have" \
    info many.qv
rm -f big.qv many.qv

# A random loop whose closing segment is longer than a byte holds (150 for
# this seed) is saved without its closing segments, and opens to the same
# loop.
cli_ok random 400 --seed 3 -o r3.qv
made=$(sed -n 's/^lengths: //p' "$tmp/out")
[ "$(stat -c %s r3.qv)" -eq 400 ] || fail "r3.qv holds $(stat -c %s r3.qv) bytes, not the 400 of the walk"
cli_ok info r3.qv
[ "$(sed -n 's/^lengths: //p' "$tmp/out")" = "$made" ] || fail "r3.qv opens to another loop"
[ -n "$made" ] && [ "${made##* }" = 150 ] || fail "seed 3 no longer closes with 150: ${made##* }"

# Loads that fail: the box's caption and text; exit 1 when the file cannot
# be read, 2 when what it holds (or its name) cannot be used.
: >empty.qv
expect_error_line 2 "vorn-cli: Error: The File es empty." info empty.qv
expect_error_line 1 "vorn-cli: Error: LoadLacet Failed 2" info missing.qv
expect_error_line 1 "vorn-cli: Error: LoadLacet Failed 3" squares no/such/folder.qv
expect_error_line 1 "vorn-cli: Error: LoadLacet Failed 5" info "$tmp"
expect_error_line 2 "vorn-cli: Error: LoadLacet Failed: the path is too long" \
    info "$tmp/$(printf 'y%.0s' $(seq 1 300)).qv"

# Usage errors are bad input: exit 2.
"$CLI" info >/dev/null 2>&1
[ $? -eq 2 ] || fail "info without any loop did not exit 2"
"$CLI" info six.qv --lengths 1,1 >/dev/null 2>&1
[ $? -eq 2 ] || fail "a file and --lengths together did not exit 2"
"$CLI" write --lengths 1,1 >/dev/null 2>&1
[ $? -eq 2 ] || fail "write without -o did not exit 2"

# No log file unless asked for; with --log, vorn-cli.log in the current folder.
[ ! -e vorn-cli.log ] || fail "vorn-cli wrote a log without --log"
expect_out "" --log write --lengths 1,1,-1,-1 -o logged.qv
[ -s vorn-cli.log ] || fail "--log wrote no vorn-cli.log"
grep -q "SetData 	 | SetData" vorn-cli.log || fail "the log lacks the SetData entry"
grep -q $'\r' vorn-cli.log && fail "the log has carriage returns"
echo "yesterday" >vorn-cli.log
expect_out "" write --lengths 1,1,-1,-1 -o logged.qv
[ "$(cat vorn-cli.log)" = "yesterday" ] || fail "a run without --log touched vorn-cli.log"

# A log name that is a link is never followed: the run works without its
# log, says why once, and the file the link names is untouched.
echo "my notes" >notes
rm -f vorn-cli.log
ln -s notes vorn-cli.log
cli_ok --log write --lengths 1,1,-1,-1 -o linked.qv
[ "$(cat notes)" = "my notes" ] || fail "--log wrote through the link vorn-cli.log"
[ "$(cat "$tmp/err")" = "vorn-cli: no log file in this run: vorn-cli.log is a symbolic link, which the log never follows" ] ||
    fail "--log through a link said: $(cat "$tmp/err")"
[ "$(hex linked.qv)" = "01 01 81 81" ] || fail "the run without its log wrote $(hex linked.qv)"
[ -L vorn-cli.log ] || fail "the link vorn-cli.log was replaced"
rm vorn-cli.log

# Leftovers: a save leaves no new file behind.
leftovers=$(find . -name '.~*' | wc -l)
[ "$leftovers" -eq 0 ] || fail "$leftovers unfinished save file(s) left"

finish "all vorn-cli loop file checks passed"
