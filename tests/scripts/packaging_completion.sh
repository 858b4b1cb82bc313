#!/usr/bin/env bash
# The shell completions of vorn-cli, installed with this build into a private
# prefix: the bash one is sourced here and asked, as bash asks it, for the
# completions of a table of command lines; the zsh one is asked the same
# lines in an interactive zsh on a pseudo-terminal. The commands and options
# they must offer are read from the installed program's own help, so a new
# command or option that the completion does not offer fails here; the file
# names come from a folder of loop files, pictures, other files and a folder.
set -u

build=${VORN_BUILD_DIR:?VORN_BUILD_DIR must name the build folder}
src=${VORN_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
for tool in cmake zsh; do
    if ! command -v "$tool" >/dev/null; then
        echo "packaging_completion: $tool is not installed" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$work/usr" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "packaging_completion: cmake --install failed" >&2
    exit 1
fi
bash_file="$work/usr/share/bash-completion/completions/vorn-cli"
zsh_dir="$work/usr/share/zsh/vendor-completions"
[[ -f "$bash_file" ]] || { echo "packaging_completion: no bash completion installed" >&2; exit 1; }
[[ -f "$zsh_dir/_vorn-cli" ]] || { echo "packaging_completion: no zsh completion installed" >&2; exit 1; }
export PATH="$work/usr/bin:$PATH"

# The two completions read the help with the same program.
extract() { sed -n '/^_vorn[-_]cli_entries() {$/,/^}$/p' "$1" | tail -n +2; }
[[ -n "$(extract "$bash_file")" && "$(extract "$bash_file")" == "$(extract "$zsh_dir/_vorn-cli")" ]] ||
    fail "the bash and zsh completions read the help differently"

# What the program itself says: its commands, and the option names of each
# entry of an Options section (the "-o,--output" before the value's type).
commands=$(vorn-cli --help | awk '/^Subcommands:/ {on = 1; next} on && /^[^ ]/ {on = 0} on && /^  [a-z]/ {print $1}' | sort)
options_of() {
    vorn-cli "$@" --help | awk '/^Options:/ {on = 1; next} on && /^[^ ]/ {on = 0} on && /^  -/ {print $1}' |
        tr ',' '\n' | sort
}
for c in info squares write random render hunt; do
    grep -q -x "$c" <<<"$commands" || fail "vorn-cli --help does not list $c: $commands"
done

# The folder whose names are completed.
files="$work/files"
mkdir -p "$files/sub" "$files/prises de vue"
touch "$files/a.qv" "$files/b c.qv" "$files/notes.txt" "$files/pic.png" "$files/pic.svg"
qv=$'a.qv\nb c.qv\nprises de vue\nsub'
pictures=$'pic.png\npic.svg\nprises de vue\nsub'
folders=$'prises de vue\nsub'

# The table: a command line (the word being completed last, after the
# cursor's blank) and the completions it must offer, exactly.
lines=()
wants=()
case_() { lines+=("$1"); wants+=("$(sort <<<"$2" | sed '/^$/d')"); }
case_ "vorn-cli " "$commands"
case_ "vorn-cli r" "$(grep '^r' <<<"$commands")"
case_ "vorn-cli -" "$(options_of)"
case_ "vorn-cli --log " "$commands"
for c in $commands; do
    case_ "vorn-cli $c -" "$(options_of "$c")"
done
case_ "vorn-cli render --" "$(options_of render | grep '^--')"
case_ "vorn-cli info " "$qv"
case_ "vorn-cli squares a" "a.qv"
case_ "vorn-cli info --lengths " ""
case_ "vorn-cli render a.qv -o " "$pictures"
case_ "vorn-cli render a.qv --output=" "$pictures"
case_ "vorn-cli render a.qv --output=pic.s" "pic.svg"
case_ "vorn-cli hunt --out " "$folders"
case_ "vorn-cli random 8 --seed " ""
case_ "vorn-cli random 8 -o " "$qv"
case_ "vorn-cli write --lengths 1,1 -o " "$qv"

# bash: the completion is registered for vorn-cli, and for each line the
# words are split as bash splits them (COMP_WORDBREAKS makes "=" a word).
(
    # shellcheck source=/dev/null
    source "$bash_file"
    complete -p vorn-cli 2>/dev/null | grep -q -- '-F _vorn_cli vorn-cli$' ||
        echo "FAIL: bash: the completion is not registered for vorn-cli: $(complete -p vorn-cli 2>&1)" >&2
    cd "$files" || exit 1
    for i in "${!lines[@]}"; do
        line=${lines[$i]}
        read -r -a COMP_WORDS <<<"${line//=/ = }"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        cur=${COMP_WORDS[COMP_CWORD]}
        [[ $cur == "=" ]] && cur=""
        COMPREPLY=()
        _vorn_cli vorn-cli "$cur" "${COMP_WORDS[COMP_CWORD - 1]}"
        got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort -u)
        if [[ "$got" != "${wants[$i]}" ]]; then
            echo "FAIL: bash: '$line' offers [${got//$'\n'/, }], not [${wants[$i]//$'\n'/, }]" >&2
        fi
    done
) 2>"$work/bash.fail"
if [[ -s "$work/bash.fail" ]]; then
    cat "$work/bash.fail" >&2
    failures=$((failures + $(grep -c '^FAIL' "$work/bash.fail")))
fi

# zsh: the same lines, typed and completed with Tab. File names come as zsh
# inserts them, quoted ("b\ c.qv"), folders maybe with their slash.
if timeout 120 zsh -f "$src/tests/scripts/lib/zsh_complete.zsh" "$zsh_dir" "$work/usr/bin" "$files" "${lines[@]}" \
        >"$work/zsh.out" 2>"$work/zsh.err"; then
    for i in "${!lines[@]}"; do
        got=$(awk -v line="> ${lines[$i]}" '$0 == line {on = 1; next} /^> / {on = 0} on' "$work/zsh.out" |
              sed 's:/$::; s/\\\(.\)/\1/g' | sort -u)
        [[ "$got" == "${wants[$i]}" ]] ||
            fail "zsh: '${lines[$i]}' offers [${got//$'\n'/, }], not [${wants[$i]//$'\n'/, }]"
    done
else
    fail "zsh could not complete the lines: $(cat "$work/zsh.err")"
fi

if [[ $failures -ne 0 ]]; then
    echo "packaging_completion: $failures failure(s)" >&2
    exit 1
fi
echo "packaging_completion: ${#lines[@]} command lines completed alike by bash and zsh, as the program's help says"
