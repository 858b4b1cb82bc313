#!/usr/bin/env bash
# Runs a command on a virtual X display of its own:
#
#   scripts/with-display.sh [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENT...]
#
# The X server picks a free display number by itself (-displayfd), so any
# number of these can start at the same moment (tests in parallel, several
# checkouts) without two of them racing for one number, as a number chosen
# beforehand would. The server is stopped when the command ends, also on a
# signal; the command's exit code is the script's.
set -u
server_args=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        -s)
            read -r -a server_args <<<"$2"
            shift 2
            ;;
        -a) shift ;;  # what xvfb-run calls "pick a free number" is always done here
        --)
            shift
            break
            ;;
        *) break ;;
    esac
done
if [[ $# -eq 0 ]]; then
    echo "with-display: no command given" >&2
    exit 2
fi
if ! command -v Xvfb >/dev/null; then
    echo "with-display: Xvfb is not installed" >&2
    exit 1
fi

dir=$(mktemp -d)
xpid=""
cleanup() {
    if [[ -n "$xpid" ]]; then
        kill "$xpid" 2>/dev/null
        wait "$xpid" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkfifo "$dir/display"
Xvfb -displayfd 3 -nolisten tcp "${server_args[@]}" 3>"$dir/display" >"$dir/server.log" 2>&1 &
xpid=$!
if ! read -r -t 30 number <"$dir/display" || [[ ! $number =~ ^[0-9]+$ ]]; then
    echo "with-display: the X server did not start: $(tail -n 5 "$dir/server.log")" >&2
    exit 1
fi
export DISPLAY=":$number"
unset XAUTHORITY
"$@"
exit $?
