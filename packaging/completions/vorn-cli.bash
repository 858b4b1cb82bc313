# bash completion for vorn-cli: its commands, their options, and file names of
# the kind each option or argument takes (loop files *.qv, pictures, folders).
#
# Nothing is listed here: the commands and options are read from the help of
# the very program being completed (`vorn-cli --help`, `vorn-cli COMMAND
# --help`) each time, so the completion always offers what that program takes.

# The entries of one section ("Subcommands", "Options", "Positionals") of a
# help text read on standard input, one line each: the names ("-o,--output"),
# the type of the value ("FILE"; empty for a flag) and the description,
# separated by the unit separator (\037), which no help text holds and which,
# unlike a tab, `read` does not merge when a field is empty. An entry starts two blanks in; its description follows two or
# more blanks after the names or on the deeper indented lines below.
_vorn_cli_entries() {
    LC_ALL=C awk -v section="$1:" '
        function flush() {
            if (names != "") print names "\037" type "\037" desc
            names = ""; type = ""; desc = ""
        }
        $0 == section { on = 1; next }
        on && /^[^ ]/ { flush(); on = 0 }
        on && /^  [^ ]/ {
            flush()
            line = substr($0, 3)
            head = line; text = ""
            if (match(line, /   */)) {
                head = substr(line, 1, RSTART - 1)
                text = substr(line, RSTART + RLENGTH)
            }
            n = split(head, word, " ")
            names = word[1]
            # A value type is written in capitals (TEXT, UINT, INT:INT, I/M);
            # "Excludes:" and "Needs:" that may follow are not one.
            if (n >= 2 && word[2] ~ /^[A-Z][A-Z0-9_:\/]*$/) type = word[2]
            desc = text
            next
        }
        on && /^   +[^ ]/ {
            text = $0; sub(/^ +/, "", text)
            desc = desc (desc == "" ? "" : " ") text
        }
        END { flush() }'
}

# The program that is being completed, as typed (a leading ~/ expanded).
_vorn_cli_program() {
    local prog=${COMP_WORDS[0]}
    [[ $prog == "~/"* ]] && prog=$HOME/${prog#"~/"}
    printf '%s\n' "$prog"
}

# Completes a value of TYPE described by DESC: folders for DIR, files with the
# extensions the description names ("(.qv)", ".svg or .png") and folders to
# reach them, any file for FILE, nothing for numbers and lengths.
_vorn_cli_value() {
    local type=$1 desc=$2 cur=$3 ext
    local -a exts
    if [[ $type == DIR ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return 0
    fi
    mapfile -t exts < <(grep -o -E '(^|[ (])\.[a-z][a-z0-9]*' <<<"$desc" | sed 's/^[ (]//' | sort -u)
    if [[ ${#exts[@]} -gt 0 ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=()
        for ext in "${exts[@]}"; do
            mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -X "!*$ext" -- "$cur")
        done
        mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -d -- "$cur")
        return 0
    fi
    if [[ $type == FILE ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return 0
    fi
    COMPREPLY=()
    return 1
}

_vorn_cli() {
    # As bash passes them: the word before the cursor and the one before it.
    # "--output=pic" reaches here as "--output" "=" "pic".
    local cur=$2 prev=$3
    if [[ $prev == "=" ]] && ((COMP_CWORD >= 2)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    local prog top
    prog=$(_vorn_cli_program)
    top=$("$prog" --help 2>/dev/null) || return 0
    local commands global
    commands=$(_vorn_cli_entries Subcommands <<<"$top" | cut -d $'\037' -f1)
    global=$(_vorn_cli_entries Options <<<"$top")

    # The command is the first word that names one; the words before it are
    # the program's own options.
    local cmd="" word
    local -i i
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if grep -q -x -F -- "$word" <<<"$commands"; then
            cmd=$word
            break
        fi
    done

    local options cmd_help=""
    if [[ -z $cmd ]]; then
        options=$global
    else
        cmd_help=$("$prog" "$cmd" --help 2>/dev/null)
        options=$(_vorn_cli_entries Options <<<"$cmd_help")
    fi

    # The value of an option that takes one.
    if [[ $prev == -* ]]; then
        local names type desc
        while IFS=$'\037' read -r names type desc; do
            if [[ ",$names," == *",$prev,"* && -n $type ]]; then
                _vorn_cli_value "$type" "$desc" "$cur"
                return 0
            fi
        done <<<"$options"
    fi

    local option_names
    option_names=$(cut -d $'\037' -f1 <<<"$options" | tr ',' '\n')
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$option_names" -- "$cur")
        return 0
    fi
    if [[ -z $cmd ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
        return 0
    fi
    # The command's argument (a loop file for most), else its options.
    local positional
    positional=$(_vorn_cli_entries Positionals <<<"$cmd_help" | head -n 1)
    if [[ -n $positional ]]; then
        local names type desc
        IFS=$'\037' read -r names type desc <<<"$positional"
        _vorn_cli_value "$type" "$desc" "$cur" && return 0
    fi
    mapfile -t COMPREPLY < <(compgen -W "$option_names" -- "$cur")
    return 0
}

complete -F _vorn_cli vorn-cli
