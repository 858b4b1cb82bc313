#!/usr/bin/env bash
# The real editor under a virtual X server: open a loop file given on the
# command line, show its first square with F5 (blue dashed pixels on the
# screen), lengthen the active segment with the Right key, save with Ctrl+S,
# and check the bytes on disk. Screenshots are kept in the build folder as
# artefacts.
set -euo pipefail

build="${VORN_BUILD_DIR:?VORN_BUILD_DIR is not set}"
src="${VORN_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
vorn="$build/app/vorn"
if [[ ! -x "$vorn" ]]; then
    echo "vorn_editor: $vorn has not been built" >&2
    exit 1
fi
for tool in Xvfb xdotool import; do
    if ! command -v "$tool" >/dev/null; then
        echo "vorn_editor: $tool is missing (see scripts/debian-packages.txt)" >&2
        exit 1
    fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The 2 x 2 square: 2, 2, -2, -2 (bit 7 is the sign).
file="$work/carré 2.qv"
printf '\x02\x02\x82\x82' >"$file"
shot="$build/vorn_editor.png"
squareShot="$build/vorn_editor_square.png"
rm -f "$shot" "$squareShot"

export VORN_FILE="$file" VORN_BIN="$vorn" VORN_SHOT="$shot" VORN_SQUARE_SHOT="$squareShot"
"$src/scripts/with-display.sh" -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    export QT_QPA_PLATFORM=xcb
    cd "$(dirname "$VORN_FILE")"
    "$VORN_BIN" "$VORN_FILE" >vorn.out 2>vorn.err &
    pid=$!
    stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    trap stop EXIT
    win=""
    for _ in $(seq 1 100); do
        win="$(xdotool search --onlyvisible --name "^Vorn" 2>/dev/null | head -n 1 || true)"
        [[ -n "$win" ]] && break
        kill -0 "$pid" 2>/dev/null || { echo "vorn exited early" >&2; cat vorn.err >&2; exit 1; }
        sleep 0.1
    done
    [[ -n "$win" ]] || { echo "no Vorn window appeared" >&2; exit 1; }
    sleep 2.5
    xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
    sleep 0.5
    xdotool key F5
    # The square is painted when the editor gets to it: look a few times.
    for _ in $(seq 1 20); do
        sleep 0.25
        import -window root "$VORN_SQUARE_SHOT" || continue
        (( $(convert "$VORN_SQUARE_SHOT" txt:- | grep -ci "#0000FF" || true) >= 40 )) && break
    done
    xdotool key Right
    sleep 0.5
    xdotool key ctrl+s
    for _ in $(seq 1 50); do
        [[ "$(od -An -tx1 "$VORN_FILE" | tr -d " \n")" == "03028282" ]] && break
        sleep 0.1
    done
    import -window root "$VORN_SHOT" || true
    # Started from a terminal, the editor writes its trace there.
    grep -q "Ligne::Ligne" vorn.out || { echo "no trace on standard output" >&2; exit 1; }
'

"$src/scripts/with-display.sh" -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    export QT_QPA_PLATFORM=xcb
    cd "$(dirname "$VORN_FILE")"
    stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }

    # --no-trace (as the desktop entry starts it): no trace at all; and a
    # file of a two-letter name opens like any other (its load is in the log).
    cp "$VORN_FILE" ab
    rm -f vorn.log
    "$VORN_BIN" --no-trace ab >quiet.out 2>quiet.err &
    pid=$!
    trap stop EXIT
    win=""
    for _ in $(seq 1 100); do
        win="$(xdotool search --onlyvisible --name "^Vorn" 2>/dev/null | head -n 1 || true)"
        [[ -n "$win" ]] && break
        kill -0 "$pid" 2>/dev/null || { echo "vorn --no-trace exited early" >&2; cat quiet.err >&2; exit 1; }
        sleep 0.1
    done
    sleep 2.5
    xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
    sleep 0.5
    # A save starts the next log entry, which puts the one of the load on disk.
    xdotool key ctrl+s
    for _ in $(seq 1 50); do
        grep -qs "GetData" vorn.log && break
        sleep 0.1
    done
    grep -qs "GetData" vorn.log || { echo "vorn --no-trace ab did not load ab" >&2; exit 1; }
    sleep 0.5
    [[ ! -s quiet.out ]] || { echo "--no-trace still traced: $(head -c 200 quiet.out)" >&2; exit 1; }
'

# The square on display is drawn dashed in pure blue.
blue=0
if [[ -f "$squareShot" ]]; then
    blue="$(convert "$squareShot" txt:- | grep -ci '#0000FF' || true)"
fi
if (( blue < 40 )); then
    echo "vorn_editor: only $blue blue pixels after F5; the square was not drawn" >&2
    exit 1
fi

got="$(od -An -tx1 "$file" | tr -d ' \n')"
if [[ "$got" != "03028282" ]]; then
    echo "vorn_editor: the saved file holds '$got', expected '03028282'" >&2
    exit 1
fi
echo "vorn_editor: $blue blue square pixels; saved 3, 2, -2, -2; screenshots in $build"
