#!/bin/sh
# The Debian package as Debian's own tools see it, unpacked in a scratch folder and played there.
#   check_package.sh DEB_BUILD_FOLDER TEST_BUILD_FOLDER
# Fails on any lintian error or warning other than those kept below, on a desktop entry or
# AppStream file that does not validate, on a manual page with a warning, on a missing or
# misplaced file, and when the unpacked zimrona command does not start the game.
set -eu

deb_build=$1
test_build=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
deb=$(ls "$deb_build"/zimrona_*.deb)
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=$((failed + 1))
}
passed=0
pass() {
  echo "ok: $*"
  passed=$((passed + 1))
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
dpkg-deb -x "$deb" "$root"
control=$scratch/control
dpkg-deb -e "$deb" "$control"

# lintian. Kept, each for its reason:
#  initial-upload-closes-no-bugs: the package is not uploaded to Debian, so there is no bug
#    asking for it to close.
lintian_out=$scratch/lintian.txt
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb" \
  >"$lintian_out" 2>&1 && pass "lintian: no error, no warning" ||
  fail "lintian: $(grep -E '^[EW]:' "$lintian_out" || cat "$lintian_out")"

desktop-file-validate "$root/usr/share/applications/zimrona.desktop" &&
  pass "desktop-file-validate" || fail "desktop-file-validate"
grep -qx 'Exec=zimrona --window' "$root/usr/share/applications/zimrona.desktop" &&
  grep -qx 'Terminal=false' "$root/usr/share/applications/zimrona.desktop" &&
  pass "the desktop entry opens the window" || fail "the desktop entry does not open the window"
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.txt" 2>&1 &&
  pass "appstreamcli validate" || fail "appstreamcli validate: $(cat "$scratch/appstream.txt")"
# The installed tree as a software centre reads it: the metadata, its desktop entry and icon.
appstreamcli validate-tree --no-net "$root" >"$scratch/tree.txt" 2>&1 &&
  pass "appstreamcli validate-tree" || fail "appstreamcli validate-tree: $(cat "$scratch/tree.txt")"

# Every manual page, as written and as installed, shows without a warning.
for page in "$source_dir"/docs/man/*.[16] "$root"/usr/share/man/man*/*.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] && pass "man --warnings -l $(basename "$page")" ||
    fail "man --warnings -l $page: $warnings"
done

# The files, in Debian's places for games, with Debian's permissions.
for file in usr/games/zimrona usr/games/zimrona-stories usr/games/zimrona-teacher \
  usr/lib/games/zimrona/zimrona; do
  [ "$(stat -c %a "$root/$file" 2>/dev/null)" = 755 ] && pass "$file 0755" ||
    fail "$file missing or not 0755"
done
for file in usr/share/games/zimrona/stories.dat usr/share/games/zimrona/stories.txt \
  usr/share/man/man6/zimrona.6.gz usr/share/man/man1/zimrona-stories.1.gz \
  usr/share/man/man1/zimrona-teacher.1.gz usr/share/doc/zimrona/copyright \
  usr/share/doc/zimrona/changelog.Debian.gz usr/share/applications/zimrona.desktop \
  usr/share/icons/hicolor/scalable/apps/zimrona.svg usr/share/icons/hicolor/48x48/apps/zimrona.png \
  usr/share/icons/hicolor/256x256/apps/zimrona.png; do
  [ "$(stat -c %a "$root/$file" 2>/dev/null)" = 644 ] && pass "$file 0644" ||
    fail "$file missing or not 0644"
done
cmp -s "$root/usr/share/games/zimrona/stories.dat" "$source_dir/data/stories.dat" &&
  pass "stories.dat is the bundled one" || fail "stories.dat differs from data/stories.dat"
for binary in usr/games/zimrona-stories usr/games/zimrona-teacher usr/lib/games/zimrona/zimrona; do
  if readelf -d "$root/$binary" | grep -qE 'RPATH|RUNPATH'; then
    fail "$binary has an RPATH"
  elif readelf -S "$root/$binary" | grep -q '\.symtab'; then
    fail "$binary is not stripped"
  else
    pass "$binary stripped, no RPATH"
  fi
done
# The control file: the section, the version from the build, what the binaries need.
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-deb -f "$deb" Section)" = games ] && pass "Section: games" || fail "Section is not games"
[ "$("$root/usr/games/zimrona" --version)" = "zimrona (Zimrona) ${version%-*}" ] &&
  pass "zimrona --version agrees with the package ($version)" ||
  fail "zimrona --version does not agree with the package version $version"
zcat "$root/usr/share/man/man6/zimrona.6.gz" | head -1 | grep -qF "\"Zimrona ${version%-*}\"" &&
  grep -qF "<release version=\"${version%-*}\"" "$metainfo" &&
  pass "the manual pages and the metadata name version ${version%-*}" ||
  fail "the manual pages or the metadata name another version than ${version%-*}"
dpkg-deb -f "$deb" Depends | grep -q libncursesw6 && pass "Depends names libncursesw6" ||
  fail "Depends lacks libncursesw6: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q libsdl2-2.0-0 && pass "Depends names libsdl2-2.0-0" ||
  fail "Depends lacks libsdl2-2.0-0 (the window): $(dpkg-deb -f "$deb" Depends)"
[ -n "$(dpkg-deb -f "$deb" Installed-Size)" ] && pass "Installed-Size" || fail "no Installed-Size"
(cd "$root" && md5sum -c --quiet "$control/md5sums") && pass "md5sums" || fail "md5sums"
zcat "$root/usr/share/doc/zimrona/changelog.Debian.gz" | head -1 | grep -qF "zimrona ($version)" &&
  pass "the changelog's first entry is $version" || fail "the changelog does not start at $version"

# The installed tools work from the unpacked tree: the bundled source builds the bundled file.
data=$root/usr/share/games/zimrona
"$root/usr/games/zimrona-stories" build "$data/stories.txt" -o "$scratch/stories.dat" >/dev/null &&
  cmp -s "$scratch/stories.dat" "$data/stories.dat" &&
  pass "the installed stories.txt builds the installed stories.dat" ||
  fail "the installed stories.txt does not build the installed stories.dat"
"$root/usr/games/zimrona-teacher" show "$scratch/teacher.def" --stories "$data/stories.dat" \
  >/dev/null && pass "zimrona-teacher show runs" || fail "zimrona-teacher show fails"

# The unpacked command plays: the settings screen in a pseudo-terminal, then leave.
ZIMRONA_INSTALLED_COMMAND=$root/usr/games/zimrona "$test_build/tests/package/test_installed_game" &&
  pass "the unpacked zimrona shows the settings screen and leaves" ||
  fail "the unpacked zimrona does not play"

echo "package: $passed passed, $failed failed"
[ "$failed" = 0 ]
