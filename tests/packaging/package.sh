#!/usr/bin/env bash
# The Debian package of this build, made by cpack from the programs already
# built here (`make package` does the same from the release build): lintian
# finds no error and no warning that is not overridden, the control fields
# are there with Depends worked out from the programs, and unpacked into a
# scratch root the programs run from there without the build tree, the
# desktop entries validate and every man page renders.
# Usage: package.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
source "$src/tests/cli/lib/checks.sh"

# gzip rather than the release's xz: the sanitizer programs are big and this runs in every `make test`.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" \
     -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >cpack.txt 2>&1; then
  cat cpack.txt
  echo "FAIL: cpack made no package"
  exit 1
fi
debs=(pkg/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { ls -R pkg; echo "FAIL: not one .deb"; exit 1; }
deb=${debs[0]}

# lintian, with the overrides the package itself installs. The sanitizer
# build (-O1, address and undefined behaviour sanitizers, libasan and
# libubsan in Depends) raises no error or warning the release build does not,
# so no extra override is needed here.
lintian --fail-on error,warning --display-info "$deb" >lintian.txt 2>&1 ||
  fail "lintian: $(grep -E '^[EW]:' lintian.txt | head -20; tail -3 lintian.txt)"
grep -E '^[EW]:' lintian.txt && fail "lintian reports errors or warnings"

# Control fields: Depends comes from dpkg-shlibdeps, not from a written list.
dpkg-deb -f "$deb" Package Version Section Maintainer Depends Description >control.txt ||
  fail "dpkg-deb -f"
for field in "Package: quendra" "Section: science" "Maintainer: " "libqt6widgets6" "libc6 (>=" "libssl3"; do
  contains control.txt "$field" "control fields"
done
contains control.txt "Version: $("$build/cli/quendra-cli" --version | cut -d' ' -f2)-" "version of the package and of the program"

dpkg -x "$deb" root || fail "dpkg -x"
for file in usr/bin/quendra usr/bin/quendra-cli usr/bin/kaskader \
            usr/share/quendra/help/index.html usr/share/quendra/ReadMe.html \
            usr/share/quendra/qndintro.html usr/share/quendra/Deutsch.lang.txt \
            usr/share/kaskader/kaskad_e.html usr/share/kaskader/kaskad_f.html \
            usr/share/doc/quendra/copyright usr/share/doc/quendra/changelog.Debian.gz \
            usr/share/doc/quendra/examples/clinic.qes usr/share/doc/quendra/examples/clinic.chk \
            usr/share/mime/packages/quendra.xml usr/share/lintian/overrides/quendra \
            usr/share/icons/hicolor/scalable/apps/quendra.svg usr/share/icons/hicolor/48x48/apps/quendra.png \
            usr/share/icons/hicolor/scalable/apps/kaskader.svg usr/share/icons/hicolor/256x256/apps/kaskader.png \
            usr/share/man/man1/quendra.1.gz usr/share/man/man1/quendra-cli.1.gz usr/share/man/man1/kaskader.1.gz; do
  [ -f "root/$file" ] || fail "$file is not in the package"
done

# The programs from the unpacked tree, with nothing pointing at the build.
bin=$work/root/usr/bin
run() { env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen "$@"; }
for program in quendra quendra-cli kaskader; do
  expect 0 "$program --version" -- run "$bin/$program" --version
  grep -qE "^$program [0-9]+\.[0-9]+$" out.txt || fail "$program --version prints '$(cat out.txt)'"
done
expect 0 "make from the installed example" -- \
  run "$bin/quendra-cli" make "$work/root/usr/share/doc/quendra/examples/clinic.qes" out.rec
[ -s out.rec ] || fail "make wrote no out.rec"
expect 0 "info on the new data file" -- run "$bin/quendra-cli" info out.rec
contains out.txt "Records" "info on the new data file"
# The installed language file reads as the build tree's does.
expect 0 "installed language file" -- \
  run "$bin/quendra-cli" text --lang Deutsch --dir "$work/root/usr/share/quendra" 1100
cmp -s out.txt <(run "$build/cli/quendra-cli" text --lang Deutsch --dir "$src/examples" 1100 2>/dev/null) ||
  fail "the installed Deutsch.lang.txt reads otherwise than examples/Deutsch.lang.txt"

# The installed quendra takes its language file from usr/share/quendra and
# keeps its settings in the user's config folder, not beside itself (usr/bin
# is writable here: the tests may run as root). Seen in the files it opens
# until the language is loaded, then it is stopped.
if strace -o /dev/null true 2>/dev/null; then
  home=$work/home
  mkdir -p "$home"
  HOME=$home XDG_CONFIG_HOME=$home/.config strace -f -e trace=openat,newfstatat,statx,access -o trace.txt \
    env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen timeout 120 "$bin/quendra" /LANG=Deutsch >/dev/null 2>&1 &
  tracer=$!
  for _ in $(seq 600); do
    grep -q 'openat(.*Deutsch\.lang\.txt", O_RDONLY' trace.txt 2>/dev/null && break
    kill -0 "$tracer" 2>/dev/null || break
    sleep 0.1
  done
  timer=$(pgrep -P "$tracer" -x timeout)
  [ -n "$timer" ] && kill -TERM "$timer"
  wait "$tracer"
  grep -q "openat(AT_FDCWD, \"$work/root/usr/share/quendra/Deutsch.lang.txt\", O_RDONLY" trace.txt ||
    fail "installed quendra did not read usr/share/quendra/Deutsch.lang.txt: $(grep -i 'lang\.txt' trace.txt | head -3)"
  grep -q "\"$home/.config/Quendra/quendra.ini\"" trace.txt ||
    fail "installed quendra does not look for its settings in the config folder: $(grep 'quendra\.ini' trace.txt | head -3)"
  grep -q "usr/bin/quendra.ini" trace.txt && fail "installed quendra looks for its settings in usr/bin"
  [ -e "$bin/quendra.ini" ] && fail "installed quendra wrote usr/bin/quendra.ini"
else
  echo "strace cannot trace here: where the installed quendra looks for its files is not checked"
fi

for entry in root/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "$(basename "$entry") does not validate"
done
[ -f root/usr/share/applications/quendra.desktop ] && [ -f root/usr/share/applications/kaskader.desktop ] ||
  fail "desktop entries missing"

for page in root/usr/share/man/man1/*.1.gz; do
  name=$(basename "$page" .1.gz)
  MANWIDTH=80 MANPAGER=cat man --warnings -l "$page" >man.txt 2>man-err.txt || fail "man -l $name"
  [ -s man-err.txt ] && fail "man -l $name warns: $(head -5 man-err.txt)"
  grep -q "^NAME" man.txt && grep -q "^ *$name - " man.txt || fail "man page of $name has no NAME line"
  grep -q "^SYNOPSIS" man.txt || fail "man page of $name has no SYNOPSIS"
done

[ "$failures" -eq 0 ] && echo "package: all passed"
exit $((failures > 0))
