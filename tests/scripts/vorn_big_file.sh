#!/usr/bin/env bash
# The real editor under a virtual X server with a loop file of 64 KiB of
# random bytes (65,536 segments): the file opens, Right lengthens the
# selected segment (the first one), Ctrl+S writes the changed byte, and the
# other bytes are as they were; each step within a few seconds, while the
# loop's square search goes on in the background. A screenshot of a failure
# is kept in the build folder.
set -euo pipefail

build="${VORN_BUILD_DIR:?VORN_BUILD_DIR is not set}"
vorn="$build/app/vorn"
if [[ ! -x "$vorn" ]]; then
    echo "vorn_big_file: $vorn has not been built" >&2
    exit 1
fi
for tool in Xvfb xdotool od cmp; do
    if ! command -v "$tool" >/dev/null; then
        echo "vorn_big_file: $tool is missing (see scripts/debian-packages.txt)" >&2
        exit 1
    fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
src=${VORN_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
export LSAN_OPTIONS="suppressions=$src/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# The first segment is 5 long, then 32,767 random bytes (none of the two that
# read as a length of 0: loaded as 1, they would be saved as 1), then the
# same lengths the other way: the loop ends where it starts, so that a
# change of one unit is closed by a segment a file can hold.
file="$work/alea.qv"
head -c 400000 /dev/urandom >"$work/raw"
tr -d '\000\200' <"$work/raw" >"$work/filtered"
{ printf '\x05'; head -c 32767 "$work/filtered"; } >"$work/half"
# Bit 7 is the sign: flipping it turns each length the other way.
tr '\000-\377' '\200-\377\000-\177' <"$work/half" >"$work/back"
cat "$work/half" "$work/back" >"$file"
size="$(stat -c %s "$file")"
if (( size != 65536 )); then
    echo "vorn_big_file: could not make the file ($size bytes)" >&2
    exit 1
fi
cp "$file" "$work/before.qv"

# A screenshot of a failure is kept in the build folder.
rm -f "$build/vorn_big_file.png"
export VORN_FILE="$file" VORN_BIN="$vorn" VORN_WORK="$work" VORN_SHOT="$build/vorn_big_file.png"
cat >"$work/inner.sh" <<'INNER'
set -euo pipefail
export QT_QPA_PLATFORM=xcb
cd "$VORN_WORK"
start=$(date +%s%N)
elapsed() { echo "$(( ($(date +%s%N) - start) / 1000000 )) ms"; }
"$VORN_BIN" "$VORN_FILE" >vorn.out 2>vorn.err &
pid=$!
stop() { kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; }
trap stop EXIT
fail() {
    echo "vorn_big_file: $*" >&2
    echo "--- stderr" >&2; tail -n 20 vorn.err >&2
    exit 1
}
# Within a few seconds (the sanitizers' build on a busy machine given its
# margin): `within SECONDS COMMAND...` tries the command ten times a second.
within() {
    local limit=$1
    shift
    for _ in $(seq 1 $((limit * 10))); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || fail "vorn exited early"
        sleep 0.1
    done
    return 1
}
frame() { xdotool search --onlyvisible --name '^Vorn' 2>/dev/null | head -n 1; }
shown() { [[ -n "$(frame)" ]]; }
within 20 shown || fail "no Vorn window appeared"
win="$(frame)"
# Every segment of the file was made (each prints its trace line), and no
# progress window is left: the document is open.
segments() { (( $(grep -c '^Ligne::Ligne(Lacet\*, Ligne\*, Ligne\*, int)$' vorn.out || true) >= 65536 )); }
within 30 segments || fail "the file's segments were not all made"
# Then its first painting makes the segment windows, under the progress
# window if it lasts past a second: open once no progress window has been
# seen for two seconds.
quiet=0
for _ in $(seq 1 400); do
    if [[ -n "$(xdotool search --name '^Ouverture du lacet$' 2>/dev/null | head -n 1)" ]]; then
        quiet=0
    else
        quiet=$((quiet + 1))
    fi
    (( quiet >= 20 )) && break
    kill -0 "$pid" 2>/dev/null || fail "vorn exited early"
    sleep 0.1
done
(( quiet >= 20 )) || fail "the opening did not end"
opened=$(elapsed)

xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
sleep 0.3
xdotool key Right
sleep 0.2
xdotool key ctrl+s
saved() { [[ "$(od -An -tx1 -N1 "$VORN_FILE" | tr -d ' \n')" == "06" ]]; }
if ! within 20 saved; then
    import -window root "$VORN_SHOT" 2>/dev/null || true
    fail "Ctrl+S did not write the changed first byte (it is$(od -An -tx1 -N1 "$VORN_FILE"))"
fi
echo "vorn_big_file: opened after ${opened}, the changed byte saved after $(elapsed)"
INNER

timeout 150 "$src/scripts/with-display.sh" -s "-screen 0 1280x1024x24" bash "$work/inner.sh"

# The rest of the file is as it was (the saved loop may end with the
# segments that close it).
if ! cmp -s <(tail -c +2 "$work/before.qv") <(tail -c +2 "$file" | head -c 65535); then
    echo "vorn_big_file: the saved file changed beyond its first byte" >&2
    exit 1
fi
echo "vorn_big_file: 65,536 segments opened, edited and saved"
