#!/usr/bin/env bash
# Starts the real `vorn` on a virtual X display, clicks into its window,
# checks that the program reacted, closes the window the way a window
# manager's close box does (WM_DELETE_WINDOW), and expects a clean exit with
# code 0. A screenshot is left in the build folder.
#
# The reactions looked for are the segment traces the editor prints on
# standard output: one for the default loop of a new document (Ctrl+N), more
# for the segments that "a" adds after a click into the document.
set -u

build=${VORN_BUILD_DIR:?VORN_BUILD_DIR must name the build folder}
exe=${VORN_SMOKE_PROGRAM:-$build/app/vorn}
if [[ ! -x "$exe" ]]; then
    echo "vorn_smoke: $exe is missing" >&2
    exit 1
fi
for tool in Xvfb xdotool import python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "vorn_smoke: $tool is not installed" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Qt's session bus connection is never freed; suppress only that library.
src=${VORN_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
export LSAN_OPTIONS="suppressions=$src/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export VORN_SMOKE_EXE="$exe" VORN_SMOKE_WORK="$work" VORN_SMOKE_SHOT="$build/vorn_smoke.png"

# Sends WM_DELETE_WINDOW to a window, as the close box of a window manager.
cat >"$work/close.py" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 16)]

d = x.XOpenDisplay(None)
if not d:
    sys.exit("close.py: no display")
win = int(sys.argv[1])
ev = ClientMessage()
ev.type = 33  # ClientMessage
ev.window = win
ev.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
ev.format = 32
ev.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
ev.l[1] = 0  # CurrentTime
if not x.XSendEvent(d, win, 0, 0, ctypes.byref(ev)):
    sys.exit("close.py: XSendEvent failed")
x.XFlush(d)
x.XCloseDisplay(d)
PY

cat >"$work/inner.sh" <<'INNER'
set -u
# A real X display this time, whatever the suite chose for the other tests.
export QT_QPA_PLATFORM=xcb
out="$VORN_SMOKE_WORK/out.txt"
# In the scratch folder: the program writes its log file where it runs.
cd "$VORN_SMOKE_WORK" || exit 1
"$VORN_SMOKE_EXE" >"$out" 2>"$VORN_SMOKE_WORK/err.txt" &
pid=$!

fail() {
    echo "vorn_smoke: $*" >&2
    echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$VORN_SMOKE_WORK/err.txt"
    kill "$pid" 2>/dev/null
    exit 1
}

# The window, by its title, within 20 seconds.
wid=""
for _ in $(seq 1 200); do
    wid=$(xdotool search --onlyvisible --name '^Vorn$' 2>/dev/null | head -n1)
    [[ -n "$wid" ]] && break
    kill -0 "$pid" 2>/dev/null || fail "vorn exited before showing its window"
    sleep 0.1
done
[[ -n "$wid" ]] || fail "no window titled Vorn appeared"

traces() { grep -c 'Ligne::Ligne' "$out"; }

# A new document (Ctrl+N): its default loop prints its segment's trace.
sleep 0.3
xdotool mousemove --window "$wid" 200 200 click 1 || fail "xdotool click failed"
xdotool key ctrl+n || fail "xdotool key failed"
for _ in $(seq 1 100); do
    [[ $(traces) -ge 1 ]] && break
    sleep 0.1
done
[[ $(traces) -ge 1 ]] || fail "Ctrl+N made no document"

# A click into the document, then "a" (add segments after the active one):
# the accelerator acts and the new segments print their traces.
before=$(traces)
xdotool mousemove --window "$wid" 200 200 click 1 || fail "xdotool click failed"
sleep 0.3
xdotool key a || fail "xdotool key failed"
for _ in $(seq 1 100); do
    [[ $(traces) -gt $before ]] && break
    sleep 0.1
done
[[ $(traces) -gt $before ]] || fail "no reaction to the click and the key"
reacted="a document was made and edited"

sleep 0.3
import -window root "$VORN_SMOKE_SHOT" 2>/dev/null || echo "vorn_smoke: no screenshot" >&2

python3 "$VORN_SMOKE_WORK/close.py" "$wid" || fail "could not ask the window to close"
# The edited document asks whether to save it: "Non" (Tab from "Oui", Space).
sleep 1
if kill -0 "$pid" 2>/dev/null; then
    xdotool key Tab
    sleep 0.2
    xdotool key space
fi
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    fail "vorn did not exit within 10 seconds of the close request"
fi
wait "$pid"
rc=$?
[[ $rc -eq 0 ]] || fail "vorn exited with code $rc"
echo "vorn_smoke: $reacted; closed, exit code 0"
INNER

timeout 120 "$src/scripts/with-display.sh" -s "-screen 0 1024x768x24" bash "$work/inner.sh"
