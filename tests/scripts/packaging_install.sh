#!/usr/bin/env bash
# `cmake --install` of this build into a throwaway prefix: every file lands
# where the desktop, the file manager and man(1) look for it, nothing else is
# installed, the desktop entry and the MIME file pass their validators, *.qv
# maps to the loop type, and the installed vorn-cli runs.
set -u

build=${VORN_BUILD_DIR:?VORN_BUILD_DIR must name the build folder}
src=${VORN_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
for tool in cmake desktop-file-validate xmllint update-mime-database file groff; do
    if ! command -v "$tool" >/dev/null; then
        echo "packaging_install: $tool is not installed" >&2
        exit 1
    fi
done
for exe in app/vorn cli/vorn-cli; do
    if [[ ! -x "$build/$exe" ]]; then
        echo "packaging_install: $build/$exe is missing" >&2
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

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake" 2>/dev/null)
[[ -n "$version" ]] || fail "no package version in $build/CPackConfig.cmake"

prefix="$work/usr"
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "packaging_install: cmake --install failed" >&2
    exit 1
fi

# The expected tree, from the committed icon images rather than a list kept
# here, so that a new size in the icon group must also be installed.
share=usr/share
expected=(usr/bin/vorn usr/bin/vorn-cli
          $share/applications/vorn.desktop
          $share/mime/packages/vorn.xml
          $share/man/man1/vorn.1 $share/man/man1/vorn-cli.1)
sizes=()
for png in "$src"/resources/icons/png/vorn-*.png; do
    name=$(basename "$png")
    [[ $name =~ ^vorn-([0-9]+)\.png$ ]] || continue
    sizes+=("${BASH_REMATCH[1]}")
done
[[ ${#sizes[@]} -gt 0 ]] || fail "no icon images found in the sources"
for n in "${sizes[@]}"; do
    expected+=("$share/icons/hicolor/${n}x${n}/apps/vorn.png")
done
[[ -f "$src/resources/icons/vorn.svg" ]] && expected+=("$share/icons/hicolor/scalable/apps/vorn.svg")

(cd "$work" && find usr -type f -o -type l | LC_ALL=C sort) >"$work/got"
printf '%s\n' "${expected[@]}" | LC_ALL=C sort >"$work/want"
if ! diff -u "$work/want" "$work/got" >"$work/tree.diff"; then
    fail "installed tree differs from the expected one (- missing, + unexpected):
$(tail -n +3 "$work/tree.diff" | grep '^[-+]')"
fi

for exe in vorn vorn-cli; do
    [[ -x "$prefix/bin/$exe" ]] || fail "bin/$exe is not executable"
    file -b "$prefix/bin/$exe" | grep -q '^ELF' || fail "bin/$exe is not an ELF program"
done

# Each hicolor size folder holds an image of exactly that size, the very image
# the executable embeds.
for n in "${sizes[@]}"; do
    f="$prefix/share/icons/hicolor/${n}x${n}/apps/vorn.png"
    [[ -f "$f" ]] || continue
    file -b "$f" | grep -q "^PNG image data, $n x $n," || fail "${n}x${n}/apps/vorn.png is $(file -b "$f")"
    cmp -s "$f" "$src/resources/icons/png/vorn-$n.png" || fail "${n}x${n}/apps/vorn.png is not vorn-$n.png"
done

# The desktop entry.
desktop="$prefix/share/applications/vorn.desktop"
if [[ -f "$desktop" ]]; then
    if ! desktop-file-validate "$desktop" >"$work/dfv" 2>&1; then
        fail "desktop-file-validate refuses the entry: $(cat "$work/dfv")"
    fi
    grep -E -v ': hint: ' "$work/dfv" | grep -q . && fail "desktop-file-validate warns: $(cat "$work/dfv")"
    key() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$desktop"; }
    [[ "$(key Exec)" == "vorn %f" ]] || fail "Exec is '$(key Exec)'"
    [[ "$(key Type)" == "Application" ]] || fail "Type is '$(key Type)'"
    [[ -n "$(key Name)" ]] || fail "no Name"
    [[ -n "$(key Comment)" ]] || fail "no Comment"
    icon=$(key Icon)
    [[ -n "$icon" && -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ]] ||
        fail "Icon '$icon' names no installed hicolor icon"
    cats=";$(key Categories)"
    [[ $cats == *";Education;"* && $cats == *";Science;"* ]] || fail "Categories are '$(key Categories)'"
    mime_in_entry=$(key MimeType)
    [[ "$mime_in_entry" == "application/x-vorn-loop;" ]] || fail "MimeType is '$mime_in_entry'"
    # The program the entry starts is the one installed beside it.
    [[ -x "$prefix/bin/$(key Exec | cut -d' ' -f1)" ]] || fail "Exec names no installed program"
fi

# The MIME file: well-formed, accepted by update-mime-database without a word
# of complaint, and *.qv (any case of the name) maps to the type.
mimexml="$prefix/share/mime/packages/vorn.xml"
if [[ -f "$mimexml" ]]; then
    xmllint --noout "$mimexml" 2>"$work/xmllint" || fail "xmllint: $(cat "$work/xmllint")"
    mkdir -p "$work/mime/packages"
    cp "$mimexml" "$work/mime/packages/"
    # The database is looked for where the search path says; naming the
    # temporary folder there keeps the tool from a note that is no fault.
    if ! XDG_DATA_DIRS="$work" XDG_DATA_HOME="$work" update-mime-database "$work/mime" >"$work/umd" 2>&1; then
        fail "update-mime-database failed: $(cat "$work/umd")"
    fi
    [[ -s "$work/umd" ]] && fail "update-mime-database complains: $(cat "$work/umd")"
    grep -q '^[0-9]*:application/x-vorn-loop:\*\.qv$' "$work/mime/globs2" 2>/dev/null ||
        fail "globs2 does not map *.qv to application/x-vorn-loop: $(cat "$work/mime/globs2" 2>/dev/null)"
    [[ -f "$work/mime/application/x-vorn-loop.xml" ]] || fail "no application/x-vorn-loop.xml in the database"
    # A loop file has no signature, so the type must not claim any magic.
    [[ -s "$work/mime/magic" ]] && grep -q 'x-vorn-loop' "$work/mime/magic" && fail "the type has magic"
fi

# The manual pages: the version of this build, no groff warnings, and every
# command that vorn-cli offers is described.
for page in vorn vorn-cli; do
    f="$prefix/share/man/man1/$page.1"
    [[ -f "$f" ]] || continue
    grep -q "^\.TH $(tr a-z A-Z <<<"$page") 1 .*\"Vorn $version\"" "$f" || fail "$page.1 does not carry version $version"
    if ! groff -man -Tutf8 -ww -z "$f" 2>"$work/groff"; then
        fail "groff fails on $page.1"
    fi
    [[ -s "$work/groff" ]] && fail "groff warns on $page.1: $(cat "$work/groff")"
    grep -q "^\.SH NAME" "$f" || fail "$page.1 has no NAME section"
done
clihelp=$("$prefix/bin/vorn-cli" --help 2>&1) || fail "installed vorn-cli --help failed"
commands=$(awk '/^Subcommands:/ {on=1; next} on && /^  [a-z]/ {print $1}' <<<"$clihelp")
[[ -n "$commands" ]] || fail "vorn-cli --help lists no commands"
for c in $commands; do
    sed -n '/^\.SH COMMANDS/,/^\.SH /p' "$prefix/share/man/man1/vorn-cli.1" | grep -q -E "^\.BI? $c( |\$)" ||
        fail "vorn-cli.1 does not describe the command $c"
done

# Every option that either program's help offers is in its manual page.
for page in vorn vorn-cli; do
    help=$("$prefix/bin/$page" --help 2>&1) || fail "installed $page --help failed"
    if [[ $page == vorn-cli ]]; then
        for c in $commands; do
            help+=$'\n'$("$prefix/bin/$page" "$c" --help 2>&1) || fail "installed vorn-cli $c --help failed"
        done
    fi
    options=$(grep -o -E '(^|[ ,])--?[a-z][a-z-]*' <<<"$help" | tr -d ' ,' | sort -u)
    [[ -n "$options" ]] || fail "$page --help lists no options"
    for o in $options; do
        # roff writes each dash of an option as \-.
        grep -q -F -w -- "${o//-/\\-}" "$prefix/share/man/man1/$page.1" || fail "$page.1 does not describe $o"
    done
done

# Both programs run from their installed place.
out=$("$prefix/bin/vorn-cli" --version 2>&1)
[[ "$out" == "vorn-cli $version" ]] || fail "installed vorn-cli --version printed '$out'"
out=$("$prefix/bin/vorn" --version 2>&1)
[[ "$out" == "vorn $version" ]] || fail "installed vorn --version printed '$out'"

if [[ $failures -ne 0 ]]; then
    echo "packaging_install: $failures failure(s)" >&2
    exit 1
fi
echo "packaging_install: ${#expected[@]} files in place, entry, MIME type and manual pages accepted"
