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
. "$(dirname "$0")/report.sh"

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

# The files, in Debian's places for games (the teachers' tools, which are no games, in /usr/bin),
# with Debian's permissions.
for file in usr/games/zimrona usr/bin/zimrona-stories usr/bin/zimrona-teacher \
  usr/lib/games/zimrona/zimrona; do
  [ "$(stat -c %a "$root/$file" 2>/dev/null)" = 755 ] && pass "$file 0755" ||
    fail "$file missing or not 0755"
done
for file in usr/share/games/zimrona/stories.dat usr/share/games/zimrona/stories.txt \
  usr/share/man/man6/zimrona.6.gz usr/share/man/man1/zimrona-stories.1.gz \
  usr/share/man/man1/zimrona-teacher.1.gz usr/share/doc/zimrona/copyright \
  usr/share/doc/zimrona/changelog.Debian.gz usr/share/doc/zimrona/README.md \
  usr/share/doc/zimrona/teachers.he.md usr/share/doc/zimrona/teachers.he.html \
  usr/share/applications/zimrona.desktop \
  usr/share/icons/hicolor/scalable/apps/zimrona.svg usr/share/icons/hicolor/48x48/apps/zimrona.png \
  usr/share/icons/hicolor/256x256/apps/zimrona.png; do
  [ "$(stat -c %a "$root/$file" 2>/dev/null)" = 644 ] && pass "$file 0644" ||
    fail "$file missing or not 0644"
done
cmp -s "$root/usr/share/games/zimrona/stories.dat" "$source_dir/data/stories.dat" &&
  pass "stories.dat is the bundled one" || fail "stories.dat differs from data/stories.dat"
for binary in usr/bin/zimrona-stories usr/bin/zimrona-teacher usr/lib/games/zimrona/zimrona; do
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
"$root/usr/bin/zimrona-stories" build "$data/stories.txt" -o "$scratch/stories.dat" >/dev/null &&
  cmp -s "$scratch/stories.dat" "$data/stories.dat" &&
  pass "the installed stories.txt builds the installed stories.dat" ||
  fail "the installed stories.txt does not build the installed stories.dat"
"$root/usr/bin/zimrona-teacher" show "$scratch/teacher.def" --stories "$data/stories.dat" \
  >/dev/null && pass "zimrona-teacher show runs" || fail "zimrona-teacher show fails"

# Nothing in the school's folder: it is the administrator's, made by postinst and emptied only by
# a purge; the package's documents as the guide names them.
[ ! -e "$root/etc" ] && pass "the package ships nothing in /etc" || fail "the package ships /etc"
grep -q '^if \[ "$1" = configure \]' "$control/postinst" &&
  grep -q '^if \[ "$1" = purge \]' "$control/postrm" && [ ! -e "$control/conffiles" ] &&
  pass "postinst makes /etc/zimrona, postrm empties it on purge" ||
  fail "the maintainer scripts do not look after /etc/zimrona"
cmp -s "$root/usr/share/doc/zimrona/teachers.he.md" "$source_dir/docs/teachers.he.md" &&
  grep -q '<html lang="he" dir="rtl">' "$root/usr/share/doc/zimrona/teachers.he.html" &&
  grep -q '<h2>' "$root/usr/share/doc/zimrona/teachers.he.html" &&
  pass "the Hebrew guide as Markdown and as a right-to-left page" ||
  fail "the Hebrew guide is missing from the documents, or its page does not read right to left"
grep -qx 'Name\[he\]=.*' "$root/usr/share/applications/zimrona.desktop" &&
  grep -qx 'Comment\[he\]=.*' "$root/usr/share/applications/zimrona.desktop" &&
  grep -qx 'Categories=Game;KidsGame;' "$root/usr/share/applications/zimrona.desktop" &&
  pass "the desktop entry: a Hebrew name and comment, one main category" ||
  fail "the desktop entry lacks Name[he] or Comment[he], or has other categories than Game"
grep -q '<summary xml:lang="he">' "$metainfo" && grep -q '<p xml:lang="he">' "$metainfo" &&
  pass "the AppStream file: a Hebrew summary and description" ||
  fail "the AppStream file lacks a Hebrew summary or description"

# make install and make uninstall, into a scratch prefix from the package's build folder (whose
# manifest no real installation uses): uninstall leaves not one file behind.
prefix=$scratch/prefix
if cmake --install "$deb_build" --prefix "$prefix" >"$scratch/install.txt" 2>&1 &&
  [ -x "$prefix/games/zimrona" ] && [ -s "$prefix/share/doc/zimrona/teachers.he.html" ] &&
  cmake --build "$deb_build" --target uninstall >"$scratch/uninstall.txt" 2>&1; then
  left=$(find "$prefix" ! -type d)
  [ -z "$left" ] && [ ! -e "$prefix/share/games/zimrona" ] && [ ! -e "$prefix/lib/games/zimrona" ] &&
    pass "make uninstall takes away all that make install put in place" ||
    fail "make uninstall left: $left"
else
  fail "make install or make uninstall failed: $(cat "$scratch/install.txt" "$scratch/uninstall.txt" 2>/dev/null)"
fi

# The unpacked command plays: the settings screen in a pseudo-terminal, then leave.
# It plays the bundled stories from a folder without stories.dat, unless a school's folder has
# stories of its own: the install test below may be filling /etc/zimrona at this moment in
# another build, so this waits for it (a shared lock beside its own).
# (Opened for reading: a lock file of another account's in /tmp cannot be opened to write.)
lock=/tmp/zimrona-package-test.lock
[ -e "$lock" ] || : >"$lock"
exec 9<"$lock"
flock -s -w 1800 9 || fail "waited 30 minutes for $lock"
if [ -e /etc/zimrona/stories.dat ]; then
  echo "skipped: the unpacked zimrona plays /etc/zimrona/stories.dat of this machine"
else
  ZIMRONA_INSTALLED_COMMAND=$root/usr/games/zimrona "$test_build/tests/package/test_installed_game" \
    --gtest_filter=InstalledGame.ShowsTheSettingsScreenAndLeavesOnYes &&
  pass "the unpacked zimrona shows the settings screen and leaves" ||
  fail "the unpacked zimrona does not play"
fi
exec 9>&-

report package
