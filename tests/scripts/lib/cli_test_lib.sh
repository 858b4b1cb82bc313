# Shared by the vorn-cli script tests: sourced, never run on its own (it sits
# below tests/scripts so that CTest does not take it for a test).
#
# Sets CLI (the vorn-cli under test), failures (the count so far) and tmp (a
# fresh folder, removed on exit; each call's stdout and stderr land in
# $tmp/out and $tmp/err). The caller decides whether to cd into $tmp.
CLI="${VORN_BUILD_DIR:?}/cli/vorn-cli"
failures=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# cli_ok <args...>: runs vorn-cli and counts a failure unless it exited 0.
cli_ok() {
    "$CLI" "$@" >"$tmp/out" 2>"$tmp/err"
    local rc=$?
    [ "$rc" -eq 0 ] || fail "$* exited $rc: $(cat "$tmp/err")"
}

# run <args...>: exit 0, nothing on stderr; stdout in $tmp/out.
run() {
    cli_ok "$@"
    [ ! -s "$tmp/err" ] || fail "$*: unexpected stderr $(cat "$tmp/err")"
}

# run_silent <args...>: exit 0, nothing on stdout or stderr.
run_silent() {
    cli_ok "$@"
    [ ! -s "$tmp/out" ] || fail "$*: unexpected stdout $(cat "$tmp/out")"
    [ ! -s "$tmp/err" ] || fail "$*: unexpected stderr $(cat "$tmp/err")"
}

# expect_out <expected stdout> <args...>: exit 0, exact stdout, empty stderr.
expect_out() {
    local expected=$1
    shift
    cli_ok "$@"
    [ "$(cat "$tmp/out")" = "$expected" ] || fail "$*: got
$(cat "$tmp/out")
expected
$expected"
    [ ! -s "$tmp/err" ] || fail "$*: unexpected stderr $(cat "$tmp/err")"
}

# cli_refused <code> <args...>: runs vorn-cli and counts a failure unless it
# exited with that code and printed nothing on stdout.
cli_refused() {
    local code=$1
    shift
    "$CLI" "$@" >"$tmp/out" 2>"$tmp/err"
    local rc=$?
    [ "$rc" -eq "$code" ] || fail "$* exited $rc, expected $code"
    [ ! -s "$tmp/out" ] || fail "$*: unexpected stdout $(cat "$tmp/out")"
}

# expect_error <code> <stderr pattern> <args...>: that exit code, nothing on
# stdout, exactly one line on stderr matching the pattern.
expect_error() {
    local code=$1 pattern=$2
    shift 2
    cli_refused "$code" "$@"
    [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "$*: expected one stderr line, got: $(cat "$tmp/err")"
    grep -q -- "$pattern" "$tmp/err" || fail "$*: stderr '$(cat "$tmp/err")' lacks '$pattern'"
}

# expect_error_line <code> <exact stderr> <args...>: that exit code, nothing
# on stdout, and stderr exactly as given.
expect_error_line() {
    local code=$1 line=$2
    shift 2
    cli_refused "$code" "$@"
    [ "$(cat "$tmp/err")" = "$line" ] || fail "$*: stderr '$(cat "$tmp/err")', expected '$line'"
}

# finish [message]: exits 1 after the count if anything failed, else prints
# the message if one is given.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failure(s)" >&2
        exit 1
    fi
    [ $# -eq 0 ] || echo "$1"
}
