#!/usr/bin/env bash
# vorn-cli: answers cut by --max-squares, --timeout, Ctrl+C or SIGTERM say
# so (a line on stderr, "complete" and "stopped_by" in JSON, exit code 3 or
# 128 + the signal), come promptly, and leave no progress line behind; a
# hunt whose worker dies stops at once and fails.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/cli_test_lib.sh"
cd "$tmp" || exit 1

# A walk of 3,500 segments of 100 to 127 units in random directions, led
# back to its start by segments of at most 127 (closed, so nothing is added
# to it): 404,737 points spread over a box of thousands of units a side,
# crossing themselves everywhere. Its search tries most of its 7.9e10 pairs
# of points and lists millions of squares: seconds even on many cores, far
# more than any test waits for. (A thin loop, a zigzag along a line, is
# searched in a fraction of a second: the search rules out the pairs whose
# corners leave the loop's neighbourhood.)
python3 - >zig.qv <<'PY'
import random, sys
r = random.Random(1)
lengths = [r.randint(100, 127) * (1 if r.random() < 0.5 else -1) for _ in range(3500)]
x, y = sum(lengths[0::2]), sum(lengths[1::2])
n = max(2, -(-max(abs(x), abs(y)) // 127))
def parts(total):
    q, rem = divmod(abs(total), n)
    out = [q + 1] * rem + [q] * (n - rem)
    assert all(1 <= p <= 127 for p in out)
    return [-p if total > 0 else p for p in out]
for h, v in zip(parts(x), parts(y)):
    lengths += [h, v]
sys.stdout.buffer.write(bytes(l if l > 0 else 0x80 | -l for l in lengths))
PY
# Its lattice points and pairs of distinct points, counted here.
read -r zig_points zig_pairs < <(python3 - <<'PY'
import sys
data = open("zig.qv", "rb").read()
x = y = 0
seen = {(0, 0)}
count = 1
for k, b in enumerate(data):
    l = -(b & 0x7f) if b & 0x80 else b
    dx, dy = ((1 if l > 0 else -1), 0) if k % 2 == 0 else (0, (1 if l > 0 else -1))
    for _ in range(abs(l)):
        x += dx
        y += dy
        seen.add((x, y))
        count += 1
m = len(seen)
print(count, m * (m - 1) // 2)
PY
)
[ "$zig_points" = 404737 ] || fail "the walk has $zig_points points"

now() { date +%s%N; }
# exits <code> <args...>: runs vorn-cli, counts a failure unless it exited
# with that code; stdout and stderr in $tmp/out and $tmp/err.
exits() {
    local code=$1
    shift
    "$CLI" "$@" >"$tmp/out" 2>"$tmp/err"
    local rc=$?
    [ "$rc" -eq "$code" ] || fail "$* exited $rc, expected $code: $(head -c 300 "$tmp/err")"
}
# ms_since <start>: milliseconds since a now().
ms_since() { echo $((($(now) - $1) / 1000000)); }

# --- The limit on the list -------------------------------------------------
# The 3 x 3 square's list has 3 + 2 + ... squares; --max-squares 2 keeps the
# first two of them, in order.
"$CLI" squares --lengths 3,3,-3,-3 >full.txt || fail "squares of the 3 x 3 square failed"
all=$(wc -l <full.txt)
[ "$all" -gt 2 ] || fail "the 3 x 3 square has only $all squares"
exits 3 squares --lengths 3,3,-3,-3 --max-squares 2
[ "$(cat "$tmp/out")" = "$(head -n 2 full.txt)" ] || fail "--max-squares 2 gave $(cat "$tmp/out")"
[ "$(cat "$tmp/err")" = "vorn-cli: incomplete: the list of squares stopped at its limit of 2 (--max-squares); given are the first 2 squares of the list" ] ||
    fail "--max-squares 2 said: $(cat "$tmp/err")"
exits 3 info --lengths 3,3,-3,-3 --max-squares 2 --json
jq -e '.complete == false and .stopped_by == "limit" and .square_count == 2' "$tmp/out" >/dev/null ||
    fail "info --max-squares 2 --json: $(cat "$tmp/out")"
# As many as there are: complete.
expect_out "$(cat full.txt)" squares --lengths 3,3,-3,-3 --max-squares "$all"
run info --lengths 3,3,-3,-3 --json
jq -e '.complete == true and (has("stopped_by") | not)' "$tmp/out" >/dev/null ||
    fail "a complete list: $(cat "$tmp/out")"
# render and random say it the same way.
exits 3 render --lengths 3,3,-3,-3 --max-squares 1 --all-squares -o cut.svg
grep -q "limit of 1" "$tmp/err" || fail "render --max-squares: $(cat "$tmp/err")"
[ -s cut.svg ] || fail "render --max-squares drew nothing"
exits 3 random 40 --seed 3 --max-squares 1 --json
jq -e '.complete == false and .stopped_by == "limit"' "$tmp/out" >/dev/null ||
    fail "random --max-squares 1: $(cat "$tmp/out")"

# --- --timeout ---------------------------------------------------------------
start=$(now)
exits 3 info zig.qv --timeout 1 --json
took=$(ms_since "$start")
jq -e '.complete == false and .stopped_by == "timeout" and .points == '"$zig_points"'' "$tmp/out" >/dev/null ||
    fail "--timeout 1: $(tail -c 300 "$tmp/out")"
[ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "--timeout 1: stderr $(cat "$tmp/err")"
grep -q "^vorn-cli: incomplete: the search stopped at --timeout 1 after [0-9]* of $zig_pairs pairs" "$tmp/err" ||
    fail "--timeout 1 said: $(cat "$tmp/err")"
[ "$took" -lt 20000 ] || fail "--timeout 1 took $took ms"

# --- Signals during a search -------------------------------------------------
# signal_search <signal> <code>: the search stops, what is known is printed
# as incomplete, promptly, with the code.
signal_search() {
    local sig=$1 code=$2
    "$CLI" info zig.qv >"$tmp/out" 2>"$tmp/err" &
    local pid=$!
    sleep 2
    local start
    start=$(now)
    kill "-$sig" "$pid"
    wait "$pid"
    local rc=$? took
    took=$(ms_since "$start")
    [ "$rc" -eq "$code" ] || fail "SIG$sig to a search: exit $rc, expected $code"
    [ "$took" -lt 3000 ] || fail "SIG$sig to a search: $took ms to stop"
    grep -q "^lattice points: $zig_points$" "$tmp/out" || fail "SIG$sig: no report: $(cat "$tmp/out")"
    [ "$(cat "$tmp/err" | wc -l)" -eq 1 ] &&
        grep -q "^vorn-cli: interrupted by SIG$sig: the search stopped after [0-9]* of $zig_pairs pairs" "$tmp/err" ||
        fail "SIG$sig to a search said: $(cat "$tmp/err")"
}
signal_search INT 130
signal_search TERM 143

# --- Progress on a terminal ----------------------------------------------------
# term_run <log> <command...>: runs vorn-cli with its standard error on a
# terminal (its answer goes to $tmp/tty.out) in the background, and leaves
# its pid in $tmp/pid once it has started.
term_run() {
    local log=$1
    shift
    rm -f pid
    script -qec "sh -c 'echo \$\$ >\"$tmp/pid\"; exec \"$CLI\" $* >\"$tmp/tty.out\"'" /dev/null \
        >"$log" 2>&1 &
    term=$!
    for _ in $(seq 1 100); do
        [ -s pid ] && break
        sleep 0.05
    done
}
# cleared <log>: the last progress line was cleared: after its last "left"
# (and the bar's own end of line) comes the return and clear of Finish.
cleared() {
    local log
    log=$(cat "$1")
    [[ $log == *"pairs/s"*left* ]] || return 1
    [[ ${log##*left} == $'\e[K\r\e[K'* ]]
}
term_run tty-timeout.log info zig.qv --timeout 3 --json
wait "$term"
grep -q "pairs/s" tty-timeout.log || fail "no progress line on a terminal: $(head -c 300 tty-timeout.log)"
cleared tty-timeout.log || fail "the progress line was not cleared at --timeout"
term_run tty-int.log info zig.qv
sleep 2.5
kill -INT "$(cat pid)"
wait "$term"
cleared tty-int.log || fail "the progress line was not cleared at Ctrl+C"
grep -q "interrupted by SIGINT" tty-int.log || fail "no interrupt line on the terminal"
# A short search shows nothing, not even on a terminal.
script -qec "'$CLI' info --lengths 40,40,-40,-40" /dev/null >tty-short.log 2>&1
grep -q "pairs" tty-short.log && fail "a short search showed its progress"

# --- Hunts -----------------------------------------------------------------------
hunt="hunt --segments 60 --loops 100000000 --seed 1"
# signal_hunt <signal> <code>
signal_hunt() {
    local sig=$1 code=$2
    "$CLI" $hunt --jobs 2 --json >"$tmp/out" 2>"$tmp/err" &
    local pid=$!
    sleep 1.5
    local start
    start=$(now)
    kill "-$sig" "$pid"
    wait "$pid"
    local rc=$? took
    took=$(ms_since "$start")
    [ "$rc" -eq "$code" ] || fail "SIG$sig to a hunt: exit $rc, expected $code"
    [ "$took" -lt 3000 ] || fail "SIG$sig to a hunt: $took ms to stop"
    jq -e '.complete == false and .stopped_by == "interrupt" and (.by_segments[0] |
           .loops > 0 and .loops < 100000000 and ([.histogram[][1]] | add // 0) == .valid - .cut)' \
        "$tmp/out" >/dev/null || fail "SIG$sig to a hunt printed: $(cat "$tmp/out")"
    grep -q "^vorn-cli: interrupted by SIG$sig: the hunt stopped after [0-9]* of 100000000 loops$" "$tmp/err" ||
        fail "SIG$sig to a hunt said: $(cat "$tmp/err")"
    [ -z "$(pgrep -P "$pid")" ] || fail "workers outlived the hunt"
}
signal_hunt INT 130
signal_hunt TERM 143

exits 3 $hunt --jobs 2 --timeout 1 --json
jq -e '.complete == false and .stopped_by == "timeout" and .by_segments[0].loops > 0' "$tmp/out" >/dev/null ||
    fail "hunt --timeout: $(cat "$tmp/out")"
grep -q "incomplete: the hunt stopped at --timeout after" "$tmp/err" || fail "hunt --timeout said: $(cat "$tmp/err")"
# Loops whose lists stop at --max-squares are cut: outside the histogram.
exits 3 hunt --segments 12 --loops 60 --seed 42 --max-squares 1 --json
jq -e '.complete == false and .stopped_by == "limit" and (.by_segments[0] | .cut > 0 and .loops == 60
       and ([.histogram[][1]] | add // 0) == .valid - .cut and ([.histogram[][0]] | max // 0) <= 1)' \
    "$tmp/out" >/dev/null || fail "hunt --max-squares 1: $(cat "$tmp/out")"
grep -q "incomplete: the squares of [0-9]* valid loops stopped at the limit" "$tmp/err" ||
    fail "hunt --max-squares 1 said: $(cat "$tmp/err")"
run hunt --segments 8 --loops 20 --seed 1 --json
jq -e '.complete == true and .by_segments[0].loops == 20' "$tmp/out" >/dev/null || fail "a whole hunt: $(cat "$tmp/out")"

# A worker killed outright: the others stop at once, nothing is printed as
# if complete, exit 1 naming the failure.
"$CLI" $hunt --jobs 3 --json >"$tmp/out" 2>"$tmp/err" &
pid=$!
sleep 1.5
workers=$(pgrep -P "$pid")
[ "$(echo "$workers" | wc -w)" -eq 3 ] || fail "the hunt has workers '$workers'"
start=$(now)
kill -KILL "$(echo "$workers" | head -n 1)"
wait "$pid"
rc=$?
took=$(ms_since "$start")
[ "$rc" -eq 1 ] || fail "a killed worker: exit $rc"
[ "$took" -lt 3000 ] || fail "a killed worker: $took ms to stop the hunt"
[ ! -s "$tmp/out" ] || fail "a failed hunt printed $(cat "$tmp/out")"
[ "$(cat "$tmp/err")" = "vorn-cli: a worker process was ended by signal 9 (Killed)" ] ||
    fail "a killed worker said: $(cat "$tmp/err")"

# The hunt's progress bar on a terminal, cleared at Ctrl+C.
term_run tty-hunt.log $hunt --jobs 2
sleep 1.5
kill -INT "$(cat pid)"
wait "$term"
log=$(cat tty-hunt.log)
[[ $log == *"loops/s"* ]] || fail "no hunt progress on a terminal"
[[ ${log##*left} == $'\e[K\r\e[K'* ]] || fail "the hunt's progress bar was not cleared at Ctrl+C"

finish
