#!/usr/bin/env bash
# Packages the binaries of this build with CPack, checks the control fields,
# that lintian finds neither an error nor a warning in the package, and that
# the dependencies cover every library the two programs load, then installs
# the package, runs vorn-cli and starts vorn on a loop file from the installed
# place. A build with the Python module makes a second package, python3-vorn,
# checked the same way and imported from the installed place.
#
# The package is always installed into a private root with a copy of the
# machine's package database, which still checks its dependencies against
# what the machine has, and never touches the machine's own installation,
# not even when the test runs as root.
set -u

build=${VORN_BUILD_DIR:?VORN_BUILD_DIR must name the build folder}
src=${VORN_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
for tool in cpack dpkg dpkg-deb readelf ldd lintian xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "packaging_deb: $tool is not installed" >&2
        exit 1
    fi
done
if [[ ! -f "$build/CPackConfig.cmake" ]]; then
    echo "packaging_deb: $build/CPackConfig.cmake is missing" >&2
    exit 1
fi

work=$(mktemp -d)
cleanup() {
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
die() {
    echo "packaging_deb: $*" >&2
    exit 1
}

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[[ -n "$version" ]] || die "no package version in CPackConfig.cmake"
arch=$(dpkg --print-architecture)

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    die "cpack failed"
fi
deb="$work/pkg/vorn_${version}_${arch}.deb"
[[ -f "$deb" ]] || die "cpack made no $(basename "$deb"): $(ls "$work/pkg")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Package)" == vorn ]] || fail "Package is '$(field Package)'"
[[ "$(field Version)" == "$version" ]] || fail "Version is '$(field Version)'"
[[ "$(field Architecture)" == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ "$(field Section)" == science ]] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
# The default maintainer is the one the build was configured with.
maintainer=$(sed -n 's/^VORN_PACKAGE_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
[[ -n "$maintainer" && "$(field Maintainer)" == "$maintainer" ]] ||
    fail "Maintainer is '$(field Maintainer)', the build's VORN_PACKAGE_MAINTAINER '$maintainer'"
[[ "$(field Maintainer)" =~ @(localhost|.*\.localdomain|.*\.local)\>$ ]] && fail "Maintainer '$(field Maintainer)' has no public address"
description=$(field Description)
[[ $(head -n1 <<<"$description") =~ ^[^\ ].+ ]] || fail "no summary line in the description"
[[ $(wc -l <<<"$description") -ge 3 ]] || fail "no long description"
tail -n +2 <<<"$description" | grep -v -q '^ ' && fail "description lines not indented: $description"
depends=$(field Depends)
[[ -n "$depends" ]] || fail "no Depends field"

# Contents: what the installed tree test expects, under /usr.
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
# The desktop entry and the AppStream metadata are named after the program's
# desktop name, the name of the one desktop entry of the sources.
app_id=$(basename "$(ls "$src"/packaging/*.desktop | head -n 1)" .desktop)
for f in ./usr/bin/vorn ./usr/bin/vorn-cli ./usr/share/applications/$app_id.desktop \
         ./usr/share/metainfo/$app_id.metainfo.xml \
         ./usr/share/mime/packages/vorn.xml ./usr/share/man/man1/vorn.1.gz \
         ./usr/share/man/man1/vorn-cli.1.gz ./usr/share/icons/hicolor/48x48/apps/vorn.png \
         ./usr/share/doc/vorn/copyright ./usr/share/doc/vorn/changelog.gz \
         ./usr/share/bash-completion/completions/vorn-cli ./usr/share/zsh/vendor-completions/_vorn-cli; do
    grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
done
grep -v -E '^\./usr/' "$work/contents" | grep -q . && fail "files outside /usr: $(grep -v '^\./usr/' "$work/contents")"

# lintian, as a distribution checks a package: no error (E:) and no warning
# (W:); its informational notes (I:) and the pedantic ones are fine. Its own
# configuration files are not read, so the machine's settings do not change
# the verdict, and it unpacks into the test's folder.
mkdir -p "$work/lintian"
TMPDIR="$work/lintian" lintian --no-cfg --display-info --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>"$work/lintian.err"
lintian_rc=$?
grep -E '^[EW]: ' "$work/lintian.out" >"$work/lintian.bad"
if [[ -s "$work/lintian.bad" ]]; then
    fail "lintian reports errors or warnings:
$(cat "$work/lintian.bad")"
elif [[ $lintian_rc -ne 0 ]]; then
    fail "lintian failed (exit $lintian_rc): $(grep -v 'running with root privileges' "$work/lintian.err")"
fi
# The changelog in the package names this version at its top.
dpkg-deb --fsys-tarfile "$deb" | tar -x -O ./usr/share/doc/vorn/changelog.gz 2>/dev/null | gzip -dc |
    head -n 1 | grep -q -F "vorn ($version) " || fail "the package's changelog.gz does not start with version $version"

# Every library the two programs are linked with comes from a package that
# the package depends on, so a clean machine pulls in all of them.
dpkg-deb -x "$deb" "$work/x"
depnames=" $(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/^ *//; s/ *$//; s/:.*//' | tr '\n' ' ') "
for exe in vorn vorn-cli; do
    bin="$work/x/usr/bin/$exe"
    needed=$(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    [[ -n "$needed" ]] || fail "$exe has no NEEDED entries"
    for so in $needed; do
        path=$(ldd "$bin" | awk -v so="$so" '$1 == so && $3 ~ /^\// {print $3; exit}')
        if [[ -z "$path" ]]; then
            fail "$exe: $so is not found on this machine"
            continue
        fi
        owners=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null ||
                 dpkg -S "*/$so" 2>/dev/null)
        owners=$(sed 's/: .*//; s/:[a-z0-9]*$//' <<<"$owners" | tr ', ' '\n\n' | sed 's/:.*//' | sort -u)
        covered=no
        for p in $owners; do
            [[ $depnames == *" $p "* ]] && covered=yes
        done
        [[ $covered == yes ]] || fail "$exe needs $so (package ${owners:-unknown}), which Depends lacks: $depends"
    done
done

# The Python module's package: its fields, its files under Debian's
# dist-packages, lintian, and its libraries covered by its dependencies.
pydeb=""
if [[ -f "$build/python/vorn/__init__.py" ]]; then
    pydeb="$work/pkg/python3-vorn_${version}_${arch}.deb"
    if [[ ! -f "$pydeb" ]]; then
        fail "cpack made no $(basename "$pydeb"): $(ls "$work/pkg")"
        pydeb=""
    fi
fi
if [[ -n "$pydeb" ]]; then
    pyfield() { dpkg-deb -f "$pydeb" "$1"; }
    [[ "$(pyfield Package)" == python3-vorn ]] || fail "python3-vorn: Package is '$(pyfield Package)'"
    [[ "$(pyfield Version)" == "$version" ]] || fail "python3-vorn: Version is '$(pyfield Version)'"
    [[ "$(pyfield Section)" == python ]] || fail "python3-vorn: Section is '$(pyfield Section)'"
    [[ "$(pyfield Maintainer)" == "$(field Maintainer)" ]] || fail "python3-vorn: Maintainer is '$(pyfield Maintainer)'"
    pydescription=$(pyfield Description)
    [[ $(head -n1 <<<"$pydescription") =~ ^Python\  ]] || fail "python3-vorn: the summary is '$(head -n1 <<<"$pydescription")'"
    [[ "$(head -n1 <<<"$pydescription")" != "$(head -n1 <<<"$description")" ]] ||
        fail "python3-vorn has the summary of vorn"
    pydepends=$(pyfield Depends)
    for need in python3 python3-numpy; do
        grep -q -E "(^|, )$need( |,|$)" <<<"$pydepends" || fail "python3-vorn does not depend on $need: $pydepends"
    done
    dpkg-deb -c "$pydeb" | awk '{print $6}' >"$work/pycontents"
    pydir=./usr/lib/python3/dist-packages/vorn
    ext=$(basename "$(ls "$build"/python/vorn/_vorn*.so)")
    for f in $pydir/__init__.py $pydir/__init__.pyi $pydir/py.typed "$pydir/$ext" \
             ./usr/share/doc/python3-vorn/copyright ./usr/share/doc/python3-vorn/changelog.gz; do
        grep -qxF "$f" "$work/pycontents" || fail "python3-vorn lacks $f"
    done
    dpkg-deb -c "$pydeb" | awk '$1 !~ /^d/ {print $6}' |
        grep -v -E '^\./usr/(lib/python3/dist-packages/vorn|share/doc/python3-vorn)/[^/]+$' >"$work/pyelsewhere"
    [[ -s "$work/pyelsewhere" ]] && fail "python3-vorn has files elsewhere: $(cat "$work/pyelsewhere")"
    grep -q -E '__pycache__|\.pyc$' "$work/pycontents" && fail "python3-vorn ships compiled Python files"
    TMPDIR="$work/lintian" lintian --no-cfg --info --tag-display-limit 0 "$pydeb" >"$work/pylintian.out" 2>"$work/pylintian.err"
    pylintian_rc=$?
    if grep -E '^[EW]: ' "$work/pylintian.out" >"$work/pylintian.bad"; then
        fail "lintian reports errors or warnings in python3-vorn:
$(cat "$work/pylintian.bad")"
    elif [[ $pylintian_rc -ne 0 ]]; then
        fail "lintian failed on python3-vorn (exit $pylintian_rc): $(grep -v 'running with root privileges' "$work/pylintian.err")"
    fi
    dpkg-deb -x "$pydeb" "$work/px"
    pydepnames=" $(tr ',|' '\n\n' <<<"$pydepends" | sed 's/(.*//; s/^ *//; s/ *$//; s/:.*//' | tr '\n' ' ') "
    so="$work/px/${pydir#./}/$ext"
    for lib in $(readelf -d "$so" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path=$(ldd "$so" | awk -v so="$lib" '$1 == so && $3 ~ /^\// {print $3; exit}')
        if [[ -z "$path" ]]; then
            fail "the module: $lib is not found on this machine"
            continue
        fi
        owners=$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null ||
                 dpkg -S "*/$lib" 2>/dev/null)
        owners=$(sed 's/: .*//; s/:[a-z0-9]*$//' <<<"$owners" | tr ', ' '\n\n' | sed 's/:.*//' | sort -u)
        covered=no
        for p in $owners; do
            [[ $pydepnames == *" $p "* ]] && covered=yes
        done
        [[ $covered == yes ]] || fail "the module needs $lib (package ${owners:-unknown}), which python3-vorn's Depends lacks: $pydepends"
    done
fi

# Installation into the private root.
root="$work/root"
admin="$work/dpkg"
mkdir -p "$root" "$admin/updates" "$admin/info" "$admin/triggers"
# A user's own vorn would make this an upgrade in the copied database; its
# entry is left out of the copy, so the real one is never touched.
awk 'BEGIN {RS = ""; ORS = "\n\n"} $0 !~ /(^|\n)Package: (python3-)?vorn\n/' /var/lib/dpkg/status >"$admin/status"
: >"$admin/available"
if ! PATH="$PATH:/usr/sbin:/sbin" dpkg --admindir="$admin" --instdir="$root" --force-not-root \
        --force-script-chrootless --no-triggers -i "$deb" ${pydeb:+"$pydeb"} >"$work/dpkg.log" 2>&1; then
    cat "$work/dpkg.log" >&2
    die "dpkg -i refused the package"
fi

out=$("$root/usr/bin/vorn-cli" --version 2>&1)
[[ "$out" == "vorn-cli $version" ]] || fail "installed vorn-cli --version printed '$out'"
out=$("$root/usr/bin/vorn" --version 2>&1)
[[ "$out" == "vorn $version" ]] || fail "installed vorn --version printed '$out'"
# The stripped, installed program answers as the one of the build does.
out=$("$root/usr/bin/vorn-cli" squares --lengths 2,2,-2,-2 2>&1)
want=$("$build/cli/vorn-cli" squares --lengths 2,2,-2,-2 2>&1)
[[ -n "$out" && "$out" == "$want" ]] || fail "installed vorn-cli squares printed '$out', the build's '$want'"
# Its pictures come from Qt's image code, which needs no display.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/vorn-cli" render --lengths 2,2,-2,-2 \
    --all-squares -o "$work/installed.png" >"$work/render.out" 2>&1 ||
    fail "installed vorn-cli render failed: $(cat "$work/render.out")"
"$build/cli/vorn-cli" render --lengths 2,2,-2,-2 --all-squares -o "$work/built.png" >/dev/null 2>&1
cmp -s "$work/installed.png" "$work/built.png" || fail "installed vorn-cli render draws another picture than the build's"

# The installed module, on PYTHONPATH, answers as the build's does. Debian's
# python3 is the one the package is for. A module built with the sanitizers
# needs their runtime and the C++ runtime loaded first, and leak checking off
# for the interpreter (see tests/python/run_pytest.sh).
if [[ -n "$pydeb" ]]; then
    site="$root/usr/lib/python3/dist-packages"
    so="$site/vorn/$ext"
    preload=$(ldd "$so" | awk '$1 ~ /^libasan\.so/ && $3 ~ /^\// {print $3}')
    pyenv=(env -u LD_PRELOAD)
    if [[ -n "$preload" ]]; then
        cxx=$(ldd "$so" | awk '$1 ~ /^libstdc\+\+\.so/ && $3 ~ /^\// {print $3}')
        pyenv=(env LD_PRELOAD="$preload:$cxx" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
    fi
    line='import vorn; print(vorn.__file__); print(vorn.squares([3, 3, -3, -3]))'
    out=$(cd "$work" && "${pyenv[@]}" PYTHONPATH="$site" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c "$line" 2>&1)
    [[ $(head -n 1 <<<"$out") == "$site/vorn/__init__.py" ]] ||
        fail "the installed module was not the one imported: $out"
    want=$(cd "$work" && "${pyenv[@]}" PYTHONPATH="$build/python" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -c "$line" 2>&1)
    [[ -n "$out" && "$(tail -n +2 <<<"$out")" == "$(tail -n +2 <<<"$want")" ]] ||
        fail "the installed module printed '$out', the build's '$want'"
    find "$root/usr/lib/python3" -name __pycache__ | grep -q . && fail "importing the installed module wrote compiled files"
fi

# The editor starts from the installed place on a loop file and is still
# running a few seconds later: its libraries and the X11 platform plugin
# resolved; and its log lies in the folder it was started from. A loop of four
# segments, one signed byte each.
if command -v Xvfb >/dev/null; then
    mkdir -p "$work/run"
    printf '\x02\x02\x82\x82' >"$work/run/square.qv"
    exe="$root/usr/bin/vorn"
    # While it runs, the class of its frame window is noted: the desktop ties
    # the window to the menu entry by the entry's StartupWMClass.
    (cd "$work/run" && QT_QPA_PLATFORM=xcb ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
        timeout 60 "$src/scripts/with-display.sh" -s "-screen 0 800x600x24" bash -c '
            timeout 4 "$1" "$2" >"$3" 2>&1 &
            pid=$!
            for _ in $(seq 1 30); do
                win=$(xdotool search --onlyvisible --name "^Vorn" 2>/dev/null | head -n 1)
                [[ -n $win ]] && break
                sleep 0.1
            done
            [[ -n $win ]] && xprop -id "$win" WM_CLASS >"$4" 2>&1
            wait "$pid"' _ "$exe" "$work/run/square.qv" "$work/vorn.out" "$work/wmclass")
    rc=$?
    [[ $rc -eq 124 ]] || fail "installed vorn exited with code $rc within 4 seconds: $(tail -n 20 "$work/vorn.out")"
    [[ -s "$work/run/vorn.log" ]] || fail "the editor left no vorn.log in the folder it was started from"
    wmclass=$(sed -n '/^StartupWMClass=/s///p' "$root/usr/share/applications/$app_id.desktop")
    grep -q -F "\"$wmclass\"" "$work/wmclass" 2>/dev/null ||
        fail "the editor's window class ($(cat "$work/wmclass" 2>/dev/null)) is not the entry's StartupWMClass '$wmclass'"
else
    fail "Xvfb is not installed, the installed editor cannot be started"
fi

if [[ $failures -ne 0 ]]; then
    echo "packaging_deb: $failures failure(s)" >&2
    exit 1
fi
echo "packaging_deb: $(basename "$deb")${pydeb:+ and $(basename "$pydeb")} installed into a private root and ran; Depends: $depends"
