#!/usr/bin/env bash
# The real editor under a virtual X server, on a random loop of 40 segments
# from vorn-cli: Right then Ctrl+S changes the file, Ctrl+Z then Ctrl+S
# writes the loaded bytes again; zoomed in with Ctrl + wheel the loop runs
# off the document window, and F7 shows it whole: in the screenshot every
# line and segment window lies inside the document's client area. The
# screenshots are kept in the build folder.
set -euo pipefail

build="${VORN_BUILD_DIR:?VORN_BUILD_DIR is not set}"
src="${VORN_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
vorn="$build/app/vorn"
cli="$build/cli/vorn-cli"
for bin in "$vorn" "$cli"; do
    if [[ ! -x "$bin" ]]; then
        echo "vorn_view_undo: $bin has not been built" >&2
        exit 1
    fi
done
for tool in Xvfb xdotool import convert od; do
    if ! command -v "$tool" >/dev/null; then
        echo "vorn_view_undo: $tool is missing (see scripts/debian-packages.txt)" >&2
        exit 1
    fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
file="$work/walk.qv"
"$cli" random 40 --seed 5 -o "$file" >/dev/null
original="$(od -An -tx1 "$file" | tr -d ' \n')"
zoomShot="$build/vorn_view_zoomed.png"
fitShot="$build/vorn_view_fitted.png"
rm -f "$zoomShot" "$fitShot"

export VORN_FILE="$file" VORN_BIN="$vorn" VORN_ZOOM_SHOT="$zoomShot" VORN_FIT_SHOT="$fitShot"
export VORN_ORIGINAL="$original"
"$src/scripts/with-display.sh" -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    export QT_QPA_PLATFORM=xcb
    cd "$(dirname "$VORN_FILE")"
    "$VORN_BIN" "$VORN_FILE" >vorn.out 2>vorn.err &
    pid=$!
    stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
    trap stop EXIT
    bytes() { od -An -tx1 "$VORN_FILE" | tr -d " \n"; }
    # wait_bytes <want> <same|differ>: the file as the last save left it.
    wait_bytes() {
        for _ in $(seq 1 50); do
            if [[ "$2" == same && "$(bytes)" == "$1" ]] ||
                [[ "$2" == differ && "$(bytes)" != "$1" ]]; then
                return 0
            fi
            sleep 0.1
        done
        echo "vorn_view_undo: the file holds $(bytes), expected $2 $1" >&2
        return 1
    }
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

    # Undo: a key saved changes the file; undone and saved, the file is
    # the one loaded.
    xdotool key Right
    sleep 0.3
    xdotool key ctrl+s
    wait_bytes "$VORN_ORIGINAL" differ
    xdotool key ctrl+z
    sleep 0.3
    xdotool key ctrl+s
    wait_bytes "$VORN_ORIGINAL" same

    # Zoomed in, the loop runs off the window; F7 shows it whole.
    for _ in 1 2 3 4 5 6; do
        xdotool keydown ctrl click 4 keyup ctrl
        sleep 0.2
    done
    sleep 1
    import -window root "$VORN_ZOOM_SHOT"
    xdotool key F7
    sleep 1
    import -window root "$VORN_FIT_SHOT"
'

# The document's client area is the box of its background colour (its
# status bar at the bottom shares it); inside it, the box of the loop's
# lines (black, red) and of the segment windows' grey frames, above the
# status bar. "inside" when neither touches the client area's edges.
# Prints: inside|clipped and the two boxes.
check() {
    convert "$1" txt:- | awk -F'[,: ]+' '
        /^#/ { next }
        { x = $1; y = $2; c = $0; sub(/.*#/, "", c); c = substr(c, 1, 6) }
        c == "F0F0F0" {
            if (!bg || x < bx0) bx0 = x; if (!bg || x > bx1) bx1 = x
            if (!bg || y < by0) by0 = y; if (!bg || y > by1) by1 = y; bg = 1
        }
        c == "000000" || c == "FF0000" || c == "C8C8C8" { px[++n] = x; py[n] = y }
        END {
            # The status bar: the bottom rows of the area, as tall as its text.
            top = by0; bottom = by1 - 22
            for (i = 1; i <= n; i++) {
                if (px[i] < bx0 || px[i] > bx1 || py[i] < by0 || py[i] > bottom) continue
                if (!seen || px[i] < lx0) lx0 = px[i]; if (!seen || px[i] > lx1) lx1 = px[i]
                if (!seen || py[i] < ly0) ly0 = py[i]; if (!seen || py[i] > ly1) ly1 = py[i]
                seen++
            }
            inside = seen > 200 && lx0 > bx0 + 2 && lx1 < bx1 - 2 && ly0 > top + 2 && ly1 < bottom - 2
            printf "%s client %d,%d-%d,%d loop %d,%d-%d,%d pixels %d\n", inside ? "inside" : "clipped",
                bx0, by0, bx1, bottom, lx0, ly0, lx1, ly1, seen
        }'
}

zoomed="$(check "$zoomShot")"
fitted="$(check "$fitShot")"
echo "vorn_view_undo: zoomed: $zoomed"
echo "vorn_view_undo: fitted: $fitted"
if [[ "$zoomed" != clipped* ]]; then
    echo "vorn_view_undo: zoomed in, the loop should run off the window" >&2
    exit 1
fi
if [[ "$fitted" != inside* ]]; then
    echo "vorn_view_undo: after F7 the loop is not inside the document window" >&2
    exit 1
fi
echo "vorn_view_undo: undo restored the saved bytes; F7 showed the loop whole; screenshots in $build"
