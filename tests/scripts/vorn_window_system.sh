#!/usr/bin/env bash
# The real editor's window system under a virtual X server of 1280 x 1024:
# the frame's first size (at least 900 x 700), its icon (_NET_WM_ICON), the
# menus from the keyboard (Alt+N opens "Fenêtres"; "v" tiles the documents
# side by side, Enter on "Cascade" cascades them: the grey of the MDI client
# shows again), Alt alone selecting the bar, and a maximised document's title
# on the frame with its buttons on the bar. Screenshots
# are kept in the build folder as artefacts.
set -euo pipefail

build="${VORN_BUILD_DIR:?VORN_BUILD_DIR is not set}"
vorn="$build/app/vorn"
if [[ ! -x "$vorn" ]]; then
    echo "vorn_window_system: $vorn has not been built" >&2
    exit 1
fi
for tool in Xvfb xdotool xprop import convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "vorn_window_system: $tool is missing (see scripts/debian-packages.txt)" >&2
        exit 1
    fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
src=${VORN_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
export LSAN_OPTIONS="suppressions=$src/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export VORN_BIN="$vorn" VORN_WORK="$work" VORN_SHOTS="$build/vorn_window_system"

cat >"$work/inner.sh" <<'INNER'
set -euo pipefail
export QT_QPA_PLATFORM=xcb
cd "$VORN_WORK"
"$VORN_BIN" >vorn.out 2>vorn.err &
pid=$!
stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
trap stop EXIT
fail() {
    echo "vorn_window_system: $*" >&2
    echo "--- stderr" >&2; cat vorn.err >&2
    exit 1
}
win=""
for _ in $(seq 1 200); do
    win="$(xdotool search --onlyvisible --name '^Vorn$' 2>/dev/null | head -n 1 || true)"
    [[ -n "$win" ]] && break
    kill -0 "$pid" 2>/dev/null || fail "vorn exited early"
    sleep 0.1
done
[[ -n "$win" ]] || fail "no Vorn window appeared"
sleep 1

# The first size: three quarters of the screen, at least 900 x 700.
eval "$(xdotool getwindowgeometry --shell "$win")"
(( WIDTH >= 900 && HEIGHT >= 700 )) || fail "the frame is ${WIDTH} x ${HEIGHT}"
echo "frame ${WIDTH} x ${HEIGHT}"

# The frame's icon, for the desktop's task switcher and title bars.
icon="$(xprop -id "$win" _NET_WM_ICON 2>/dev/null | head -c 200 || true)"
[[ "$icon" == *"_NET_WM_ICON(CARDINAL) = "* ]] || fail "no _NET_WM_ICON on the frame: $icon"

# Grey pixels of the MDI client's background in a screenshot of the frame.
grey() {
    import -window "$win" "$1" 2>/dev/null || return 1
    convert "$1" txt:- | grep -ci "#808080" || true
}

xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3
# Six documents: cascaded, they leave the client's grey in two staircases.
for _ in 1 2 3 4 5 6; do
    xdotool key ctrl+n
    sleep 0.4
done
# Alt+N opens "Fenêtres"; "v" is the mnemonic of "Mosaïque &verticale".
xdotool key alt+n
sleep 0.5
xdotool key v
sleep 1
tiled="$(grey "$VORN_SHOTS-tiled.png")"
# Alt+N again, and Enter on its first item, "&Cascade".
xdotool key alt+n
sleep 0.5
import -window root "$VORN_SHOTS-menu.png" 2>/dev/null || true
xdotool key Return
sleep 1
cascaded="$(grey "$VORN_SHOTS-cascaded.png")"
echo "grey pixels: tiled $tiled, cascaded $cascaded"
(( cascaded > tiled + 8000 )) || fail "Enter on Cascade did not cascade (grey $tiled, then $cascaded)"

# A double click on the active document's title bar maximises it: the frame's
# title takes the document's, and its buttons sit at the ends of the bar.
xdotool mousemove --window "$win" 500 140 click --repeat 2 --delay 80 1
maxed=""
for _ in $(seq 1 30); do
    maxed="$(xdotool search --name '^Vorn - \[Nouveau 6\]$' 2>/dev/null | head -n 1 || true)"
    [[ -n "$maxed" ]] && break
    sleep 0.1
done
import -window "$win" "$VORN_SHOTS-maximised.png" 2>/dev/null || true
[[ -n "$maxed" ]] || fail "the maximised document's title is not on the frame"

# Its close button, at the right end of the bar: the next document takes the
# maximised state and the title; then its restore button gives "Vorn" back.
titled() {
    for _ in $(seq 1 30); do
        [[ -n "$(xdotool search --name "$1" 2>/dev/null | head -n 1 || true)" ]] && return 0
        sleep 0.1
    done
    return 1
}
xdotool mousemove --window "$win" $((WIDTH - 11)) 10 click 1
titled '^Vorn - \[Nouveau 5\]$' || fail "closing the maximised document left no maximised title"
xdotool mousemove --window "$win" $((WIDTH - 35)) 10 click 1
titled '^Vorn$' || fail "restoring did not give the frame its own title back"

# Alt alone selects the bar: Right to "Options", Down opens it, Enter
# chooses "Unitées", whose dialog opens.
xdotool key alt
sleep 0.3
xdotool key Right Right Right Right Down Return
titled '^Units$' || fail "Alt, Right, Down and Enter did not open the units dialog"
echo "vorn_window_system: ${WIDTH} x ${HEIGHT}, _NET_WM_ICON set, Alt+N then v tiles and Enter cascades, maximised title merged, closed and restored from the bar; Alt alone drives the bar"
INNER

timeout 120 "$src/scripts/with-display.sh" -s "-screen 0 1280x1024x24" bash "$work/inner.sh"
