#!/usr/bin/env bash
# vorn-cli render: SVG and PNG pictures of a loop as the document window
# draws it, the same bytes for the same input, and the refusals.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/cli_test_lib.sh"
FIXTURES="${VORN_SOURCE_DIR:?}/tests/fixtures"
cd "$tmp" || exit 1

has_line() {
    grep -qF -- "$2" "$1" || fail "$1 lacks: $2"
}

lines_of() { grep -c "<line " "$1"; }

# pixel <png> <x> <y>: the colour as ImageMagick names it, srgb(r,g,b).
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# The 2 x 2 square at the default unit of 50 and a margin of one unit: the
# origin at (50, 150), y up. Square 1 is the tilted one, (1,0) (2,1) (1,2) (0,1).
run_silent render --lengths 2,2,-2,-2 --square 1 -o square.svg
xmllint --noout square.svg || fail "square.svg is not well-formed XML"
has_line square.svg 'width="201" height="201"'
for l in '50" y1="150" x2="150" y2="150"' '150" y1="150" x2="150" y2="50"' \
    '150" y1="50" x2="50" y2="50"' '50" y1="50" x2="50" y2="150"'; do
    has_line square.svg "<line x1=\"$l stroke=\"#000000\"/>"
done
for l in '100" y1="150" x2="150" y2="100"' '150" y1="100" x2="100" y2="50"' \
    '100" y1="50" x2="50" y2="100"' '50" y1="100" x2="100" y2="150"'; do
    has_line square.svg "<line x1=\"$l stroke=\"#0000ff\" stroke-dasharray=\"18 6\"/>"
done
[ "$(lines_of square.svg)" -eq 8 ] || fail "square.svg has $(lines_of square.svg) lines"

# The same picture from the loop file, byte for byte, and again and again.
run_silent write --lengths 2,2,-2,-2 -o square.qv
run_silent render square.qv --square 1 -o again.svg
cmp -s square.svg again.svg || fail "render of the file differs from render of --lengths"

# The PNG: blue at the square's four corners, black on the loop away from
# them, white in the margin; the same bytes at every run.
run_silent render --lengths 2,2,-2,-2 --square 1 -o square.png
file square.png | grep -q "PNG image data, 201 x 201" || fail "square.png: $(file square.png)"
for corner in "100 150" "150 100" "100 50" "50 100"; do
    set -- $corner
    [ "$(pixel square.png "$1" "$2")" = "srgb(0,0,255)" ] ||
        fail "square.png at ($1, $2) is $(pixel square.png "$1" "$2")"
done
[ "$(pixel square.png 60 150)" = "srgb(0,0,0)" ] || fail "the loop is not black at (60, 150)"
[ "$(pixel square.png 5 5)" = "srgb(255,255,255)" ] || fail "the margin is not white"
run_silent render --lengths 2,2,-2,-2 --square 1 -o again.png
cmp -s square.png again.png || fail "two renders of one loop gave two PNG files"
# The dash: 18 pixels on, 6 off, from each corner: (100,150) + 20 steps
# along the diagonal is in a gap.
[ "$(pixel square.png 120 130)" = "srgb(255,255,255)" ] ||
    fail "no gap in the dashed square at (120, 130): $(pixel square.png 120 130)"

# Segments that run into the loop are dashed red; the open chain 2,2,-1,-3
# hits with its fourth segment (the closing adds two more).
run_silent render --lengths 2,2,-1,-3 -o hit.svg
grep -c 'stroke="#ff0000" stroke-dasharray="18 6"' hit.svg | grep -qx 1 ||
    fail "hit.svg: not exactly one red dashed segment"

# The kept square, dotted over the others as the editor draws it: RGB(0, 150,
# 150) over the same square, green over another one.
run_silent render --lengths 2,2,-2,-2 --square 1 --kept 1 -o kept.svg
[ "$(grep -c 'stroke="#009696" stroke-dasharray="3 3"' kept.svg)" -eq 4 ] ||
    fail "kept.svg: the kept square is not four teal dotted lines"
run_silent render --lengths 2,2,-2,-2 --square 0 --kept 1 -o kept.svg
[ "$(grep -c 'stroke="#00ff00" stroke-dasharray="3 3"' kept.svg)" -eq 4 ] ||
    fail "kept.svg: the kept square is not four green dotted lines"
[ "$(tail -n 3 kept.svg | head -n 1 | grep -c '#00ff00')" -eq 1 ] ||
    fail "kept.svg: the kept square is not drawn last"
run_silent render --lengths 2,2,-2,-2 --square 0 --kept 1 -o kept.png
[ "$(pixel kept.png 100 150)" = "srgb(0,255,0)" ] ||
    fail "kept.png: no green at the kept square's corner: $(pixel kept.png 100 150)"
[ "$(pixel kept.png 103 147)" = "srgb(255,255,255)" ] ||
    fail "kept.png: no gap in the dotted line at (103, 147): $(pixel kept.png 103 147)"
expect_error 2 "--kept 2: the loop has 2 squares, numbered from 0 to 1" \
    render --lengths 2,2,-2,-2 --kept 2 -o x.svg
expect_error 2 "not valid" render --lengths 2,2,-1,-3 --kept 0 -o x.svg

# Every square, and the lattice points marked.
run_silent render --lengths 2,2,-2,-2 --all-squares --points -o all.svg
[ "$(grep -c 'stroke="#0000ff"' all.svg)" -eq 8 ] || fail "--all-squares drew no 8 blue lines"
[ "$(grep -c '<rect x=' all.svg)" -eq 9 ] || fail "--points: not 8 points and the background"

# The whole loop lies inside the picture, whatever its coordinates: a random
# loop that runs left and down of the origin.
"$CLI" random 60 --seed 3 -o walk.qv >/dev/null || fail "random 60 failed"
run_silent render walk.qv --unit 7 -o walk.svg
read -r w h < <(sed -n 's/.*<svg [^>]*width="\([0-9]*\)" height="\([0-9]*\)".*/\1 \2/p' walk.svg)
sed -n 's/.*x1="\(-*[0-9]*\)" y1="\(-*[0-9]*\)" x2="\(-*[0-9]*\)" y2="\(-*[0-9]*\)".*/\1 \2 \3 \4/p' \
    walk.svg | awk -v w="$w" -v h="$h" '
        { for (i = 1; i <= 4; i += 2) if ($i < 7 || $i > w - 8 || $(i+1) < 7 || $(i+1) > h - 8) bad++ }
        END { exit bad > 0 }' || fail "walk.svg has lines outside its margin"
run_silent render walk.qv --unit 7 --points -o walk.png
file walk.png | grep -q "PNG image data, $w x $h" || fail "walk.png is not $w x $h: $(file walk.png)"

# An existing picture is replaced whole; a failed render keeps it.
run_silent render --lengths 1,1,-1,-1 -o square.svg
[ "$(lines_of square.svg)" -eq 4 ] || fail "square.svg was not replaced"
cp square.svg kept.svg
expect_error 2 "--square 1: the loop has 1 square" render --lengths 1,1,-1,-1 --square 1 -o square.svg
cmp -s square.svg kept.svg || fail "a refused render changed square.svg"
leftovers=$(find . -name '.~*' | wc -l)
[ "$leftovers" -eq 0 ] || fail "$leftovers unfinished picture file(s) left"

# Through a link the picture the link names is written; a private picture
# stays private; one that nobody may write is refused and kept.
mkdir pictures
ln -s pictures/p.svg linked.svg
run_silent render --lengths 1,1,-1,-1 -o linked.svg
[ -L linked.svg ] || fail "render -o through a link replaced the link"
cmp -s pictures/p.svg square.svg || fail "pictures/p.svg is not the picture"
chmod 600 pictures/p.svg
run_silent render --lengths 2,2,-2,-2 -o linked.svg
[ "$(stat -c %a pictures/p.svg)" = 600 ] || fail "a 0600 picture became $(stat -c %a pictures/p.svg)"
chmod 444 pictures/p.svg
cp pictures/p.svg kept.svg
expect_error 1 "cannot write linked.svg: access denied (error 5)" render --lengths 1,1,-1,-1 -o linked.svg
cmp -s pictures/p.svg kept.svg || fail "a refused render changed a read-only picture"
leftovers=$(find . -name '.~*' | wc -l)
[ "$leftovers" -eq 0 ] || fail "$leftovers unfinished picture file(s) left"

# The missing corners: small crosses, purple inside and orange outside, over
# the loop and under the squares; the same bytes at every run. The L of
# lengths 3,1,-1,1,-2,-2 misses (1,1) inside and four corners outside, two of
# them beyond its box, which the picture takes in (y from -1 to 3).
run_silent render --lengths 3,1,-1,1,-2,-2 --corners -o corners.svg
xmllint --noout corners.svg || fail "corners.svg is not well-formed XML"
has_line corners.svg 'width="251" height="301"'
[ "$(grep -c 'stroke="#c000c0"' corners.svg)" -eq 2 ] || fail "corners.svg: not one purple cross"
[ "$(grep -c 'stroke="#ff8c00"' corners.svg)" -eq 8 ] || fail "corners.svg: not four orange crosses"
has_line corners.svg '<line x1="95" y1="145" x2="106" y2="156" stroke="#c000c0"/>'
run_silent render --lengths 3,1,-1,1,-2,-2 --corners -o corners.png
run_silent render --lengths 3,1,-1,1,-2,-2 --corners -o again.png
cmp -s corners.png again.png || fail "two renders with --corners gave two PNG files"
[ "$(pixel corners.png 100 150)" = "srgb(192,0,192)" ] ||
    fail "corners.png: the inside cross is not purple at (100, 150): $(pixel corners.png 100 150)"
[ "$(pixel corners.png 150 250)" = "srgb(255,140,0)" ] ||
    fail "corners.png: the cross below the loop is not orange at (150, 250)"
[ "$(pixel corners.png 103 150)" = "srgb(255,255,255)" ] || fail "corners.png: the cross is not an x"
run_silent render --lengths 3,1,-1,1,-2,-2 --corners --all-squares -o both.svg
[ "$(tail -n 3 both.svg | head -n 1 | grep -c '#0000ff')" -eq 1 ] ||
    fail "both.svg: the squares are not drawn over the corners"
expect_error 2 "not valid" render --lengths 2,2,-1,-3 --corners -o x.svg

# Refusals: one line each.
touch plain
expect_error 1 "LoadLacet Failed 2" render missing.qv -o x.svg
expect_error 1 "cannot write plain/x.svg: no such folder (error 3)" render --lengths 1,1,-1,-1 -o plain/x.svg
expect_error 1 "cannot write /proc/vorn/x.png" render --lengths 1,1,-1,-1 -o /proc/vorn/x.png
expect_error 2 "does not end in .svg or .png" render --lengths 1,1,-1,-1 -o x.jpg
expect_error 2 "more than 8192 on a side" render --lengths 1000,1000,-1000,-1000 -o x.png
expect_error 2 "would be 9021 x 22 pixels" render --lengths 9000,1,-9000,-1 --unit 1 -o x.svg
expect_error 2 "unit" render --lengths 1,1,-1,-1 --unit 0 -o x.svg
expect_error 2 "unit" render --lengths 1,1,-1,-1 --unit 1001 -o x.svg
expect_error 2 "--square 2: the loop has 2 squares, numbered from 0 to 1" \
    render --lengths 2,2,-2,-2 --square 2 -o x.svg
expect_error 2 "not valid" render --lengths 2,2,-1,-3 --square 0 -o x.svg
expect_error 2 "excludes" render --lengths 2,2,-2,-2 --square 0 --all-squares -o x.svg
expect_error 2 "output is required" render --lengths 2,2,-2,-2
expect_error 2 "--lengths or a loop file FILE.qv is required" render -o x.svg
[ ! -e x.svg ] && [ ! -e x.png ] || fail "a refused render wrote a picture"
"$CLI" render --help >"$tmp/out" 2>&1 || fail "render --help failed"
grep -q -- "--all-squares" "$tmp/out" || fail "render --help lacks --all-squares"
# The unit-square fixture draws too.
run_silent render "$FIXTURES/unit_square.qv" --square 0 -o unit.png

finish
