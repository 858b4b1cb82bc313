#!/usr/bin/env bash
# `cmake --install` of this build into a throwaway prefix: every file lands
# where the desktop, the file manager, man(1), software centres and the shells
# look for it, nothing else is installed, the desktop entry, the MIME file and
# the AppStream metadata pass their validators and agree with each other, *.qv
# maps to the loop type, the license and changelog are in Debian's forms, the
# README shows the pictures that the programs make, and the installed vorn-cli
# runs and the Python module imports (below /usr where Debian's python3 looks
# for the system's packages, below another prefix where it looks for local
# ones).
set -u

build=${VORN_BUILD_DIR:?VORN_BUILD_DIR must name the build folder}
src=${VORN_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
for tool in cmake desktop-file-validate xmllint update-mime-database file groff appstreamcli \
            dpkg-parsechangelog gzip compare; do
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

# The program's desktop name: the one desktop entry of the sources is named
# after it.
entries=("$src"/packaging/*.desktop)
[[ ${#entries[@]} -eq 1 && -f ${entries[0]} ]] || fail "not one desktop entry in packaging/: ${entries[*]}"
app_id=$(basename "${entries[0]}" .desktop)
[[ $app_id =~ ^[a-z]+(\.[A-Za-z][A-Za-z0-9]*)+$ ]] || fail "the desktop entry's name '$app_id' is not reverse-DNS"

# The expected tree, from the committed icon images rather than a list kept
# here, so that a new size in the icon group must also be installed. The
# prefix ends in /usr, so the zsh completion goes where Debian's zsh looks for
# the system's own.
share=usr/share
expected=(usr/bin/vorn usr/bin/vorn-cli
          $share/applications/$app_id.desktop
          $share/metainfo/$app_id.metainfo.xml
          $share/mime/packages/vorn.xml
          $share/man/man1/vorn.1.gz $share/man/man1/vorn-cli.1.gz
          $share/doc/vorn/copyright $share/doc/vorn/changelog.gz
          $share/bash-completion/completions/vorn-cli
          $share/zsh/vendor-completions/_vorn-cli)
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
# The Python module, when the build has it: the package vorn where Debian's
# python3 looks below /usr, and the documents of its own package.
ext=""
if [[ -f "$build/python/vorn/__init__.py" ]]; then
    ext=$(basename "$(ls "$build"/python/vorn/_vorn*.so)")
    for f in __init__.py __init__.pyi py.typed "$ext"; do
        expected+=("usr/lib/python3/dist-packages/vorn/$f")
    done
    expected+=("$share/doc/python3-vorn/copyright" "$share/doc/python3-vorn/changelog.gz")
fi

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

# The desktop entry: desktop-file-validate has nothing to say about it, not
# even a hint.
desktop="$prefix/share/applications/$app_id.desktop"
if [[ -f "$desktop" ]]; then
    if ! desktop-file-validate "$desktop" >"$work/dfv" 2>&1; then
        fail "desktop-file-validate refuses the entry: $(cat "$work/dfv")"
    fi
    [[ -s "$work/dfv" ]] && fail "desktop-file-validate: $(cat "$work/dfv")"
    key() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$desktop"; }
    [[ "$(key Exec)" == "vorn --no-trace %f" ]] || fail "Exec is '$(key Exec)'"
    [[ "$(key Type)" == "Application" ]] || fail "Type is '$(key Type)'"
    [[ -n "$(key Name)" ]] || fail "no Name"
    [[ -n "$(key Comment)" ]] || fail "no Comment"
    icon=$(key Icon)
    [[ -n "$icon" && -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ]] ||
        fail "Icon '$icon' names no installed hicolor icon"
    # One main category of the menus, Education or Science, and at least one
    # additional category below it.
    IFS=';' read -r -a cats <<<"$(key Categories)"
    mains=()
    for c in "${cats[@]}"; do
        case $c in
            AudioVideo | Audio | Video | Development | Education | Game | Graphics | Network | Office | \
                Science | Settings | System | Utility) mains+=("$c") ;;
        esac
    done
    [[ ${#mains[@]} -eq 1 && ${mains[0]} =~ ^(Education|Science)$ ]] ||
        fail "Categories '$(key Categories)' name the main categories '${mains[*]}'"
    [[ ${#cats[@]} -ge 2 ]] || fail "Categories '$(key Categories)' have no additional category"
    # The window manager ties the editor's windows (WM_CLASS "vorn") to the entry.
    [[ "$(key StartupWMClass)" == vorn ]] || fail "StartupWMClass is '$(key StartupWMClass)'"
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

# The manual pages, installed compressed without a name or time stamp (gzip
# -n: the same page gives the same bytes): the version of this build, no groff
# warnings, and every command that vorn-cli offers is described.
mkdir -p "$work/man"
for page in vorn vorn-cli; do
    gz="$prefix/share/man/man1/$page.1.gz"
    [[ -f "$gz" ]] || continue
    f="$work/man/$page.1"
    gzip -dc "$gz" >"$f" 2>"$work/gzip" || fail "$page.1.gz does not decompress: $(cat "$work/gzip")"
    [[ "$(od -An -tx1 -j3 -N5 "$gz" | tr -d ' \n')" == 0000000000 ]] ||
        fail "$page.1.gz carries a file name or a time stamp"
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
    sed -n '/^\.SH COMMANDS/,/^\.SH /p' "$work/man/vorn-cli.1" | grep -q -E "^\.BI? $c( |\$)" ||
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
        grep -q -F -w -- "${o//-/\\-}" "$work/man/$page.1" || fail "$page.1 does not describe $o"
    done
done

# The license: LICENSE at the top of the sources is the MIT license of the
# Vorn developers, and the installed copyright file says the same in Debian's
# machine-readable form, with the very text of LICENSE.
copyright="$prefix/share/doc/vorn/copyright"
license="$src/LICENSE"
[[ "$(head -n 1 "$license")" == "MIT License" ]] || fail "LICENSE does not start with 'MIT License'"
grep -q -x -F 'Copyright (c) 2026 The Vorn developers' "$license" || fail "LICENSE lacks the copyright line"
if [[ -f "$copyright" ]]; then
    [[ "$(head -n 1 "$copyright")" == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
        fail "the copyright file is not in the machine-readable format: $(head -n 1 "$copyright")"
    # The paragraph of every file, then the license's own paragraph.
    awk 'BEGIN {RS = ""} /(^|\n)Files: \*\n/' "$copyright" >"$work/files-para"
    grep -q -x 'Copyright: 2026 The Vorn developers' "$work/files-para" || fail "no 'Copyright: 2026 The Vorn developers' for Files: *"
    grep -q -x 'License: MIT' "$work/files-para" || fail "Files: * is not under 'License: MIT'"
    awk 'BEGIN {RS = ""; ORS = "\n"} /^License: MIT\n/' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$work/license-text"
    sed -n '/^Permission/,$p' "$license" >"$work/license-want"
    [[ -s "$work/license-want" ]] || fail "LICENSE has no permission text"
    diff -u "$work/license-want" "$work/license-text" >"$work/license.diff" ||
        fail "the copyright file's MIT text differs from LICENSE: $(cat "$work/license.diff")"
fi

# The changelog: Debian's form, which dpkg reads, with the version of this
# build as its newest entry.
changelog="$prefix/share/doc/vorn/changelog.gz"
if [[ -f "$changelog" ]]; then
    gzip -dc "$changelog" >"$work/changelog" || fail "changelog.gz does not decompress"
    cl_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>"$work/dpc") ||
        fail "dpkg-parsechangelog cannot read the changelog: $(cat "$work/dpc")"
    [[ "$cl_version" == "$version" ]] || fail "the changelog's newest entry is $cl_version, the build is $version: add an entry to packaging/changelog"
    [[ "$(od -An -tx1 -j3 -N5 "$changelog" | tr -d ' \n')" == 0000000000 ]] ||
        fail "changelog.gz carries a file name or a time stamp"
fi

# The AppStream metadata: valid for appstreamcli (no error and no warning; its
# informational and pedantic notes are fine), and telling the software centres
# what the desktop entry, the MIME file and the pictures of the sources say.
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
if [[ -f "$metainfo" ]]; then
    if ! appstreamcli validate --no-net "$metainfo" >"$work/asv" 2>&1; then
        fail "appstreamcli validate refuses the metadata: $(cat "$work/asv")"
    fi
    grep -E '^ *[EW]: ' "$work/asv" && fail "appstreamcli validate warns: $(cat "$work/asv")"
    appstreamcli validate-tree --no-net "$prefix/.." >"$work/asvt" 2>&1 ||
        fail "appstreamcli validate-tree refuses the installed tree: $(cat "$work/asvt")"
    xp() { xmllint --xpath "$1" "$metainfo" 2>/dev/null; }
    [[ "$(xp 'string(/component/@type)')" == desktop-application ]] || fail "the component is not a desktop-application"
    [[ "$(xp 'string(/component/id)')" == "$app_id" ]] || fail "the metadata's id is '$(xp 'string(/component/id)')', not $app_id"
    [[ "$(xp 'string(/component/launchable[@type="desktop-id"])')" == "$app_id.desktop" ]] ||
        fail "the metadata launches '$(xp 'string(/component/launchable)')', not $app_id.desktop"
    [[ "$(xp 'string(/component/name)')" == "$(key Name)" ]] || fail "the metadata's name is not the entry's '$(key Name)'"
    [[ "$(xp 'string(/component/project_license)')" == MIT ]] || fail "project_license is '$(xp 'string(/component/project_license)')'"
    for lang in en fr; do
        if [[ $lang == en ]]; then sel='not(@xml:lang)'; else sel="@xml:lang='$lang'"; fi
        [[ -n "$(xp "string(/component/summary[$sel])")" ]] || fail "no summary in $lang"
        [[ "$(xp "count(/component/description/p[$sel])")" -ge 1 ]] || fail "no description in $lang"
    done
    [[ "$(xp 'count(/component/description/p[not(@xml:lang)])')" == "$(xp "count(/component/description/p[@xml:lang='fr'])")" ]] ||
        fail "the description has not as many French paragraphs as English ones"
    # The same categories and file type as the desktop entry.
    meta_cats=$(xp '/component/categories/category/text()' | tr '\n' ';')
    [[ "$meta_cats" == "$(key Categories)" ]] || fail "the metadata's categories '$meta_cats' are not the entry's '$(key Categories)'"
    [[ "$(xp 'string(/component/provides/mediatype)');" == "$mime_in_entry" ]] ||
        fail "the metadata provides '$(xp 'string(/component/provides/mediatype)')', the entry '$mime_in_entry'"
    # The releases: the newest is this build's version.
    [[ "$(xp 'string(/component/releases/release[1]/@version)')" == "$version" ]] ||
        fail "the newest release is '$(xp 'string(/component/releases/release[1]/@version)')', the build is $version"
    [[ "$(xp 'string(/component/releases/release[1]/@date)')" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || fail "the newest release has no date"
    # The screenshot is a picture of the sources, published at the same path
    # below the home page, of the size the metadata says.
    url=$(xp 'string(/component/screenshots/screenshot[@type="default"]/image)')
    home=$(xp 'string(/component/url[@type="homepage"])')
    [[ -n "$home" && "$url" == "$home"* ]] || fail "the screenshot '$url' is not below the home page '$home'"
    shot="$src/packaging/${url#"$home"}"
    if [[ -f "$shot" ]]; then
        want="PNG image data, $(xp 'string(/component/screenshots/screenshot/image/@width)') x $(xp 'string(/component/screenshots/screenshot/image/@height)'),"
        [[ "$(file -b "$shot")" == "$want"* ]] || fail "$shot is $(file -b "$shot"), the metadata says $want"
    else
        fail "the screenshot $url is not in the sources (packaging/${url#"$home"})"
    fi
fi

# The README: the license said, the editor's screenshot at the top, and beside
# the render example the very picture that example draws.
readme="$src/README.md"
grep -q -E '\bMIT\b.*\[`?LICENSE`?\]\(LICENSE\)|\[`?LICENSE`?\]\(LICENSE\).*\bMIT\b' "$readme" || fail "the README does not say the license (MIT, LICENSE)"
first_image=$(grep -o -m 1 -E '!\[[^]]*\]\([^)]+\)' "$readme" | sed 's/.*(\(.*\))/\1/')
[[ -n "${shot:-}" && "$first_image" == "packaging/${url#"$home"}" ]] ||
    fail "the README's first picture is '$first_image', not the metadata's screenshot"
head -n 12 "$readme" | grep -q -F "]($first_image)" || fail "the screenshot is not at the top of the README"
# The render example and its picture: the render line that writes the
# picture's name, after the example line that writes the loop file it reads,
# run in an empty folder, draws that picture pixel for pixel.
render_pic=$(grep -o -E '!\[[^]]*\]\(packaging/screenshots/[^)]*\)' "$readme" | sed 's/.*(\(.*\))/\1/' |
             grep -v -x -F "$first_image" | head -n 1)
if [[ -z "$render_pic" ]]; then
    fail "the README shows no picture made by vorn-cli render"
else
    pic_name=$(basename "$render_pic")
    mkdir -p "$work/readme"
    sed -n 's/^    \$ \(vorn-cli .*\)$/\1/p' "$readme" >"$work/readme/all"
    render_line=$(grep -m 1 -E "^vorn-cli render .*-o $pic_name\$" "$work/readme/all")
    if [[ -z "$render_line" ]]; then
        fail "no 'vorn-cli render ... -o $pic_name' example in the README"
    else
        input=$(tr ' ' '\n' <<<"$render_line" | grep -m 1 -E '\.qv$')
        : >"$work/readme/run"
        [[ -n "$input" ]] && grep -m 1 -E -- "-o $input\$" "$work/readme/all" >>"$work/readme/run"
        echo "$render_line" >>"$work/readme/run"
        (cd "$work/readme" && PATH="$prefix/bin:$PATH" bash -e "$work/readme/run" >/dev/null 2>"$work/readme/err") ||
            fail "the README's example fails: $(cat "$work/readme/run" "$work/readme/err")"
        diff_pixels=$(compare -metric AE "$work/readme/$pic_name" "$src/$render_pic" null: 2>&1)
        [[ "$diff_pixels" == 0 ]] ||
            fail "$render_pic is not what its example draws ($diff_pixels pixels differ): run scripts/screenshots.sh"
    fi
fi

# The module imports from its installed place and answers as the build's.
if [[ -n "$ext" ]]; then
    site="$prefix/lib/python3/dist-packages"
    so="$site/vorn/$ext"
    [[ "$(stat -c %a "$so" 2>/dev/null)" == 644 ]] || fail "the installed extension's mode is $(stat -c %a "$so" 2>/dev/null), not 644"
    pyenv=(env -u LD_PRELOAD)
    preload=$(ldd "$so" | awk '$1 ~ /^libasan\.so/ && $3 ~ /^\// {print $3}')
    if [[ -n "$preload" ]]; then
        # A module built with the sanitizers (see tests/python/run_pytest.sh).
        cxx=$(ldd "$so" | awk '$1 ~ /^libstdc\+\+\.so/ && $3 ~ /^\// {print $3}')
        pyenv=(env LD_PRELOAD="$preload:$cxx" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
    fi
    line='import vorn; print(vorn.__file__); print(vorn.squares([3, 3, -3, -3]).tolist())'
    out=$(cd "$work" && "${pyenv[@]}" PYTHONPATH="$site" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c "$line" 2>&1)
    [[ "$out" == "$site/vorn/__init__.py
[[0, 3, 6, 9], [1, 4, 7, 10], [2, 5, 8, 11]]" ]] || fail "the installed module printed '$out'"
    # Below a prefix of the administrator's own, python3.X's dist-packages.
    pyver=$(/usr/bin/python3 -c 'import sys; print(f"{sys.version_info[0]}.{sys.version_info[1]}")')
    if cmake --install "$build" --prefix "$work/local" --component python >"$work/local.log" 2>&1; then
        (cd "$work/local" && find . -type f | LC_ALL=C sort) >"$work/local.got"
        { printf "./lib/python$pyver/dist-packages/vorn/%s\n" __init__.py __init__.pyi py.typed "$ext"
          printf './share/doc/python3-vorn/%s\n' copyright changelog.gz; } | LC_ALL=C sort >"$work/local.want"
        diff -u "$work/local.want" "$work/local.got" >/dev/null ||
            fail "the module below /usr/local-like prefixes: $(cat "$work/local.got")"
    else
        fail "cmake --install --component python failed: $(cat "$work/local.log")"
    fi
fi

# Both programs run from their installed place.
out=$("$prefix/bin/vorn-cli" --version 2>&1)
[[ "$out" == "vorn-cli $version" ]] || fail "installed vorn-cli --version printed '$out'"
out=$("$prefix/bin/vorn" --version 2>&1)
[[ "$out" == "vorn $version" ]] || fail "installed vorn --version printed '$out'"

if [[ $failures -ne 0 ]]; then
    echo "packaging_install: $failures failure(s)" >&2
    exit 1
fi
echo "packaging_install: ${#expected[@]} files in place; entry, MIME type, AppStream metadata, manual pages, license and changelog accepted"
