# Completes command lines in an interactive zsh on a pseudo-terminal, as a
# user pressing Tab does, and prints what the completion offered: for each
# line "> LINE", then the matches, one a line, sorted.
#
#   zsh -f zsh_complete.zsh FPATH_DIR BIN_DIR WORK_DIR LINE...
#
# The shell runs with zsh's completion system from FPATH_DIR first, BIN_DIR
# first in PATH, in WORK_DIR (where the file names are completed). Every match
# a completion function adds goes through compadd, which is wrapped there to
# note the matches it is given (as compadd -O sees them, after matching the
# word under the cursor) before adding them as usual.
emulate -R zsh
zmodload zsh/zpty || { print -u2 "zsh_complete: no zsh/zpty module"; exit 2 }
fdir=$1 bindir=$2 work=$3
shift 3
notes=$(mktemp -d) || exit 2
trap 'zpty -d vc 2>/dev/null; rm -rf -- $notes' EXIT

cat >$notes/setup.zsh <<SETUP
PS1='' RPS1='' PS2=''
bindkey -e
fpath=(${(q)fdir} \$fpath)
autoload -Uz compinit && compinit -u -D
unsetopt auto_list list_ambiguous beep
cd -- ${(q)work}
compadd() {
    local a
    for a in "\$@"; do
        [[ \$a == (-|--) ]] && break
        if [[ \$a == -[OAD]* ]]; then
            builtin compadd "\$@"
            return
        fi
    done
    local -a vc_hits
    builtin compadd -O vc_hits "\$@"
    (( \$#vc_hits )) && print -rl -- \$vc_hits >>${(q)notes}/matches
    builtin compadd "\$@"
}
vc-complete() {
    : >|${(q)notes}/matches
    zle complete-word
    print -r -- done >|${(q)notes}/done
}
zle -N vc-complete
bindkey '^I' vc-complete
print -r -- ready >|${(q)notes}/ready
SETUP

# Waits up to 30 s for the file $1.
await() {
    local i
    for i in {1..300}; do
        [[ -e $1 ]] && return 0
        # Keep the terminal's output drained, so that the shell never blocks.
        while zpty -r -t vc junk 2>/dev/null; do :; done
        sleep 0.1
    done
    return 1
}

PATH=$bindir:$PATH HOME=$notes zpty vc zsh -f -i || { print -u2 "zsh_complete: no shell"; exit 2 }
zpty -w vc "source ${(q)notes}/setup.zsh"
await $notes/ready || { print -u2 "zsh_complete: the shell did not start"; exit 2 }
for line in "$@"; do
    rm -f -- $notes/done
    zpty -w -n vc "$line"$'\t'
    if ! await $notes/done; then
        print -u2 "zsh_complete: no completion for '$line'"
        exit 2
    fi
    print -r -- "> $line"
    sort -u -- $notes/matches
    # Back to an empty line for the next one.
    zpty -w -n vc $'\C-e\C-u'
done
