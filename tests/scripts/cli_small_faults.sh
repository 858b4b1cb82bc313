#!/usr/bin/env bash
# vorn-cli: numbers where counts, indexes, seeds or seconds are expected are
# refused when negative (never read as huge unsigned values), whatever the
# option; --log is the option only where the parser takes it as one.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/cli_test_lib.sh"
cd "$tmp" || exit 1

# exit code | message on stderr | command line
while IFS='|' read -r code pattern args; do
    [ -n "$code" ] || continue
    # shellcheck disable=SC2086
    expect_error "$code" "$pattern" $args
done <<'TABLE'
2|--square: '-1' is negative: give a whole number from 0 to|render --lengths 2,2,-2,-2 --square -1 -o x.svg
2|--square: '-1' is negative|render --lengths 2,2,-2,-2 --square=-1 -o x.svg
2|--square: '-0' is negative|render --lengths 2,2,-2,-2 --square -0 -o x.svg
2|--square: '1x' is not a whole number|render --lengths 2,2,-2,-2 --square 1x -o x.svg
2|--square: '99999999999999999999' is above 18446744073709551615|render --lengths 2,2,-2,-2 --square 99999999999999999999 -o x.svg
2|--unit: '-5' is negative: give a whole number from 1 to 1000|render --lengths 2,2,-2,-2 --unit -5 -o x.svg
2|--unit: 0 is below 1|render --lengths 2,2,-2,-2 --unit 0 -o x.svg
2|--max-squares: '-1' is negative|info --lengths 2,2,-2,-2 --max-squares -1
2|--threads: '-1' is negative|info --lengths 2,2,-2,-2 --threads -1
2|--max-squares: '-3' is negative|squares --lengths 2,2,-2,-2 --max-squares -3
2|--max-squares: 0 is below 1|squares --lengths 2,2,-2,-2 --max-squares 0
2|--max-squares: '-1' is negative|render --lengths 2,2,-2,-2 --max-squares -1 -o x.svg
2|--max-squares: '-1' is negative|random 8 --seed 1 --max-squares -1
2|--timeout: '-1' is negative: give a number of seconds above 0|info --lengths 2,2,-2,-2 --timeout -1
2|--timeout: '-0.5' is negative|squares --lengths 2,2,-2,-2 --timeout -0.5
2|--timeout: 0 is not above 0 seconds|info --lengths 2,2,-2,-2 --timeout 0
2|--timeout: 'nan' is not a number of seconds|info --lengths 2,2,-2,-2 --timeout nan
2|--timeout: 'inf' is not a number of seconds|info --lengths 2,2,-2,-2 --timeout inf
2|--timeout: 1e9 is more than a year of seconds|info --lengths 2,2,-2,-2 --timeout 1e9
2|--max-squares: '-1' is negative|hunt --segments 8 --loops 10 --seed 1 --max-squares -1
2|--timeout: '-2' is negative|hunt --segments 8 --loops 10 --seed 1 --timeout -2
2|--seed: '-1' is negative: give a whole number from 0 to 4294967295|random 8 --seed -1
2|--seed: 4294967296 is above 4294967295|random 8 --seed 4294967296
2|--seed: '-7' is negative|hunt --segments 8 --loops 10 --seed -7
2|--jobs: '-1' is negative: give a whole number from 1 to 1024|hunt --segments 8 --loops 10 --seed 1 --jobs -1
2|--jobs: 0 is below 1|hunt --segments 8 --loops 10 --seed 1 --jobs 0
2|--jobs: 1025 is above 1024|hunt --segments 8 --loops 10 --seed 1 --jobs 1025
2|--loops: '-5' is not a whole number|hunt --segments 8 --loops -5 --seed 1
2|--shard: '-1' is not a whole number|hunt --segments 8 --loops 10 --seed 1 --shard -1/2
2|--segments: '-8' holds a negative number|hunt --segments -8 --loops 10 --seed 1
2|N: -1 is below 4|random -- -1
TABLE

# A file named --log after "--" is a file, not the option: no log.
expect_error_line 1 "vorn-cli: Error: LoadLacet Failed 2" info -- --log
[ ! -e vorn-cli.log ] || fail "a file named --log after -- turned the log on"
expect_error 2 "excludes" info --lengths 1,1,-1,-1 -- --log
[ ! -e vorn-cli.log ] || fail "--log after -- turned the log on"
# The option itself, before the command, turns it on.
expect_out "" --log write --lengths 1,1,-1,-1 -o a.qv
[ -s vorn-cli.log ] || fail "--log wrote no log"

finish
