#!/usr/bin/env bash
# Makes the pictures that the README and the AppStream metadata show, from the
# programs themselves:
#   packaging/screenshots/editor.png  the editor under a virtual X server, on a
#                                     cross-shaped loop with one of its squares
#   packaging/screenshots/steps.png   `vorn-cli render` of the README's example
# Run it again whenever the editor's look changes; it builds build/ first, as
# ./run.sh does (VORN_BUILD_DIR names another build folder).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./scripts/ensure-packages.sh
build=${VORN_BUILD_DIR:-build}
if [[ -z ${VORN_BUILD_DIR:-} ]]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
    cmake --build build --target vorn vorn-cli
fi
out=packaging/screenshots
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cli=$(realpath "$build/cli/vorn-cli")
vorn=$(realpath "$build/app/vorn")

# The README's render example, as it is written there.
(cd "$work" && "$cli" write --lengths 3,1,-1,2,-2,-3 -o steps.qv &&
    "$cli" render steps.qv --all-squares --points --unit 20 -o steps.png)
cp "$work/steps.png" "$out/steps.png"

# A cross of twelve segments: fourteen squares, tilted ones among them.
"$cli" write --lengths 2,2,2,2,-2,2,-2,-2,-2,-2,2,-2 -o "$work/croix.qv"
export VORN_BIN=$vorn VORN_FILE=$work/croix.qv VORN_SHOT=$work/editor.png
"$PWD/scripts/with-display.sh" -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    export QT_QPA_PLATFORM=xcb
    cd "$(dirname "$VORN_FILE")"
    "$VORN_BIN" "$VORN_FILE" >vorn.out 2>&1 &
    pid=$!
    stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    trap stop EXIT
    win=""
    for _ in $(seq 1 100); do
        win=$(xdotool search --onlyvisible --name "^Vorn" 2>/dev/null | head -n 1 || true)
        [[ -n $win ]] && break
        kill -0 "$pid" 2>/dev/null || { echo "vorn exited early: $(cat vorn.out)" >&2; exit 1; }
        sleep 0.1
    done
    [[ -n $win ]] || { echo "no Vorn window appeared" >&2; exit 1; }
    xdotool windowmove "$win" 0 0 windowsize "$win" 800 600
    sleep 2
    xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
    sleep 0.5
    # One document window filling the frame (Fenêtres, Mosaïque horizontale),
    # the loop fitted to it (F7), then the squares shown (F5) and the
    # seventh, a tilted one, chosen (F3).
    # The menu is opened with the mouse: the editor takes Alt and the arrow
    # keys for itself. Fenêtres is the fourth menu, a place the editor keeps.
    xdotool mousemove --window "$win" 190 8 click 1
    sleep 0.5
    xdotool key h
    sleep 0.5
    xdotool key F7
    sleep 0.5
    xdotool key F5
    for _ in 1 2 3 4 5 6; do
        sleep 0.3
        xdotool key F3
    done
    xdotool mousemove --window "$win" 790 590
    sleep 1
    import -window "$win" "$VORN_SHOT"
'
# The picture is kept only when the steps above took: the document window
# fills the frame (no grey background of the frame at its right) and a square
# is drawn (its dashed pure blue).
bg=$(convert "$work/editor.png" -format '%[hex:p{700,300}]' info:)
blue=$(convert "$work/editor.png" txt:- | grep -ci '#0000FF' || true)
if [[ $bg == 808080* || $blue -lt 100 ]]; then
    cp "$work/editor.png" "$build/editor-failed.png"
    echo "screenshots: the editor's picture is not the one wanted (background $bg at the right," \
         "$blue blue pixels): see $build/editor-failed.png; has the Fenêtres menu moved?" >&2
    exit 1
fi
# No time stamps in the pictures, so that a run that draws the same gives the
# same bytes.
convert "$work/editor.png" -strip "$out/editor.png"
echo "$out/editor.png $out/steps.png"
