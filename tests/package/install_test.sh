#!/bin/sh
# The Debian package installed on this machine as a school's administrator installs it, and played
# as a pupil would play it:
#   install_test.sh DEB_BUILD_FOLDER TEST_BUILD_FOLDER
# As root (CI, make deps): installs the package, fills /etc/zimrona with zimrona-teacher set
# --school and the school's stories, then as an ordinary account (setpriv) in a pseudo-terminal
# checks that the school's stories and choices hold, that the pupil can neither change nor empty
# the school's files, that a folder of the pupil's own with stories.dat plays that folder and that
# --folder wins over both; then that a reinstall and a remove leave /etc/zimrona as it was and what
# a purge leaves (what the guide says). The machine is left as it was: the package removed, and
# /etc/zimrona as it was before. Without root, or with zimrona already installed, it says why and
# checks nothing.
set -eu

deb_build=$1
test_build=$2
deb=$(ls "$deb_build"/zimrona_*.deb)

if [ "$(id -u)" != 0 ]; then
  echo "install test skipped: installing the package needs root"
  exit 0
fi
status_before=$(dpkg-query -W -f='${Status}' zimrona 2>/dev/null || true)
case $status_before in
  "" | *not-installed) ;;
  *)
    echo "install test skipped: zimrona is on this machine ($status_before), and the test would replace it"
    exit 0
    ;;
esac

. "$(dirname "$0")/report.sh"

# One install test at a time on the machine, and none while another build's package check plays
# its unpacked command (which would see this school's folder): they share this lock.
lock=/tmp/zimrona-package-test.lock
[ -e "$lock" ] || : >"$lock"
exec 9<"$lock"
flock -x -w 1800 9 || {
  echo "FAIL: waited 30 minutes for $lock" >&2
  exit 1
}

school=/etc/zimrona
pupil_id=65534
scratch=$(mktemp -d)
chmod 755 "$scratch"
# What /etc/zimrona holds: names, permissions, owners, sizes, times and contents.
snapshot() {
  if [ -e "$school" ]; then
    find "$school" -exec stat -c '%n %F %a %U:%G %s %Y' {} + | sort
    find "$school" -type f -exec md5sum {} + | sort
  else
    echo "no $school"
  fi
}
snapshot >"$scratch/school-before"
[ -e "$school" ] && cp -a "$school" "$scratch/school-kept"

apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -q "$@" \
    >>"$scratch/apt.txt" 2>&1
}
installed() {
  dpkg-query -W -f='${Status}' zimrona 2>/dev/null | grep -q 'install ok installed'
}
# The machine as it was: the package gone, /etc/zimrona as before; whatever ended the test.
restore() {
  if dpkg-query -W zimrona >/dev/null 2>&1; then
    apt_get purge zimrona || dpkg --purge zimrona >/dev/null 2>&1 || true
  fi
  rm -rf "$school"
  [ ! -d "$scratch/school-kept" ] || cp -a "$scratch/school-kept" "$school"
}
finish() {
  code=$?
  trap - EXIT
  restore
  if ! snapshot | cmp -s - "$scratch/school-before"; then
    echo "FAIL: $school is not as it was before the test" >&2
    code=1
  fi
  if dpkg-query -W -f='${Status}' zimrona 2>/dev/null | grep -q 'ok installed'; then
    echo "FAIL: zimrona is still installed" >&2
    code=1
  fi
  rm -rf "$scratch"
  exit "$code"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The package from a folder apt's own account may read, on a school's folder that is empty.
cp "$deb" "$scratch/zimrona.deb"
chmod 644 "$scratch/zimrona.deb"
rm -rf "$school"
apt_get install "$scratch/zimrona.deb" && installed && pass "the package installs" || {
  fail "the package does not install: $(tail -20 "$scratch/apt.txt")"
  exit 1
}
dpkg -L zimrona | sort >"$scratch/files"
[ -d "$school" ] && [ "$(stat -c '%a %U' "$school")" = "755 root" ] && [ -z "$(ls -A "$school")" ] &&
  ! dpkg -S "$school" >/dev/null 2>&1 &&
  pass "postinst made an empty $school, 0755, that dpkg does not own" ||
  fail "$school is not an empty folder of root's outside the package's files"
for file in /usr/games/zimrona /usr/bin/zimrona-stories /usr/bin/zimrona-teacher \
  /usr/share/doc/zimrona/README.md /usr/share/doc/zimrona/teachers.he.md \
  /usr/share/doc/zimrona/teachers.he.html; do
  [ -e "$file" ] || fail "$file is not installed"
done

# Stories with two topics, each with one passage: story_source FILE TITLE1 TITLE2.
story_source() {
  cat >"$1" <<SOURCE
@topic $2
@passage הדבורה
הדבורה עפה מפרח לפרח. היא אוספת צוף.
הדבורים עושות דבש. הן עובדות קשה.
@topic $3
@passage החתול
החתול ישן על הכרית. הכלב רץ בחצר.
הילדים משחקים בכדור. הם צוחקים בקול.
SOURCE
}

# The administrator: the school's stories, its choices (topic 1 taken away) and a file of its own.
story_source "$scratch/school.txt" "הנושא הסגור" "הכיתה שלנו"
/usr/bin/zimrona-stories build "$scratch/school.txt" -o "$school/stories.dat" >/dev/null &&
  /usr/bin/zimrona-teacher set --school --disable topic:1 --disable guesses:5 &&
  [ "$(stat -c '%a %U' "$school/teacher.def")" = "644 root" ] &&
  pass "zimrona-teacher set --school writes $school/teacher.def, 0644, root's" ||
  fail "zimrona-teacher set --school did not write $school/teacher.def, 0644"
echo "the school's own notes" >"$school/notes.txt"
cp -p "$school/teacher.def" "$scratch/teacher.def.school"
snapshot >"$scratch/school-set"

# The pupil: an ordinary account with folders of its own, in a pseudo-terminal, with Debian's path
# for an account (the installed commands, not those of a make install in /usr/local).
pupil=$scratch/pupil
mkdir -p "$pupil/empty" "$pupil/own" "$pupil/other" "$pupil/tmp"
cp "$test_build/tests/package/test_installed_game" "$scratch/"
chmod 755 "$scratch/test_installed_game"
chown -R "$pupil_id:$pupil_id" "$pupil"
as_pupil() {
  (cd "$pupil" && setpriv --reuid="$pupil_id" --regid="$pupil_id" --clear-groups \
    env -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY HOME="$pupil" TMPDIR="$pupil/tmp" \
    PATH=/usr/bin:/bin:/usr/games "$@")
}
# plays COMMAND FOLDER TOPIC MARK: the settings screen opens on TOPIC, with the teacher file's mark
# (1) or without (0).
plays() {
  as_pupil env ZIMRONA_INSTALLED_COMMAND="$1" ZIMRONA_WORKING_FOLDER="$2" \
    ZIMRONA_EXPECT_TOPIC="$3" ZIMRONA_EXPECT_MARK="$4" \
    "$scratch/test_installed_game" --gtest_filter='*OpensOnTheStoriesAndChoicesInForce' \
    >"$scratch/pty.txt" 2>&1 || {
    cat "$scratch/pty.txt"
    return 1
  }
}

[ "$(as_pupil id -u)" = "$pupil_id" ] || fail "setpriv does not make the pupil"
[ "$(as_pupil sh -c 'cd empty && zimrona --where')" = "stories: $school/stories.dat (the school's folder)
teacher file: $school/teacher.def (the school's)" ] &&
  pass "zimrona --where names the school's stories and teacher file" ||
  fail "zimrona --where: $(as_pupil sh -c 'cd empty && zimrona --where' 2>&1)"
plays /usr/games/zimrona "$pupil/empty" "הכיתה שלנו" 1 &&
  pass "the pupil plays the school's stories with the school's choices (topic 1 taken away)" ||
  fail "the school's stories or choices are not in force for the pupil"
[ -z "$(ls -A "$pupil/tmp")" ] && pass "the game's working folder is gone after it" ||
  fail "left in the pupil's TMPDIR: $(ls -A "$pupil/tmp")"

# Everything a pupil might try on the school's files fails and changes nothing.
attempts_failed=true
for attempt in "zimrona-teacher set --school --enable topic:1" \
  "zimrona-teacher set $school/teacher.def --enable topic:1" \
  ": >$school/teacher.def" "rm -f $school/teacher.def" "mv $school/teacher.def $pupil/" \
  "cp /dev/null $school/stories.dat" "zimrona-stories build $scratch/school.txt -o $school/x.dat"; do
  if as_pupil sh -c "$attempt" >"$scratch/attempt.txt" 2>&1; then
    fail "the pupil could: $attempt"
    attempts_failed=false
  fi
done
as_pupil zimrona-teacher set --school --enable topic:1 2>&1 | grep -q "only root may set" ||
  fail "zimrona-teacher set --school does not tell a pupil that only root may"
$attempts_failed && snapshot | cmp -s - "$scratch/school-set" &&
  pass "the pupil cannot change, empty or remove the school's files; they are as they were" ||
  fail "the school's folder changed under the pupil: $(snapshot | diff "$scratch/school-set" - || true)"

# A folder of the pupil's own with stories.dat plays that folder, without the school's choices.
story_source "$pupil/own.txt" "הסיפורים שלי" "נושא נוסף"
as_pupil zimrona-stories build "$pupil/own.txt" -o "$pupil/own/stories.dat" >/dev/null &&
  plays /usr/games/zimrona "$pupil/own" "הסיפורים שלי" 0 &&
  pass "a folder of the pupil's own with stories.dat plays that folder" ||
  fail "the pupil's own folder does not play its own stories"

# --folder wins over the current folder and the school's, with the named folder's teacher file.
story_source "$pupil/other.txt" "התיקייה האחרת" "נושא שני בתיקייה"
as_pupil zimrona-stories build "$pupil/other.txt" -o "$pupil/other/stories.dat" >/dev/null &&
  as_pupil sh -c "cd other && zimrona-teacher set --disable topic:1" &&
  printf '#!/bin/sh\nexec /usr/games/zimrona --folder %s\n' "$pupil/other" >"$pupil/own/play" &&
  chmod 755 "$pupil/own/play" &&
  plays "$pupil/own/play" "$pupil/own" "נושא שני בתיקייה" 1 &&
  pass "--folder wins over the current folder and the school's, with its own teacher file" ||
  fail "--folder does not play the folder it names with its teacher file"

# A reinstall and a remove keep the administrator's files exactly; a purge takes the school's
# teacher file and stories and keeps the rest, as the guide says.
apt_get install --reinstall "$scratch/zimrona.deb" && snapshot | cmp -s - "$scratch/school-set" &&
  pass "a reinstall leaves $school as it was" ||
  fail "a reinstall changed $school: $(snapshot | diff "$scratch/school-set" - || true)"
apt_get remove zimrona && snapshot | cmp -s - "$scratch/school-set" &&
  pass "a remove leaves $school as it was" || fail "a remove changed $school"
apt_get purge zimrona && ! dpkg-query -W zimrona >/dev/null 2>&1 &&
  [ "$(ls -A "$school")" = notes.txt ] && [ "$(cat "$school/notes.txt")" = "the school's own notes" ] &&
  pass "a purge takes teacher.def and stories.dat and keeps the administrator's other file" ||
  fail "after a purge $school holds: $(ls -A "$school" 2>&1)"
left=
while read -r file; do
  [ -d "$file" ] || [ ! -e "$file" ] || left="$left $file"
done <"$scratch/files"
[ -z "$left" ] && pass "the purge removed every file of the package" || fail "left by the purge:$left"

# Purged straight from installed, with only the school's own files there: the folder goes too.
rm -rf "$school"
apt_get install "$scratch/zimrona.deb" && /usr/bin/zimrona-teacher set --school --disable topic:2 &&
  /usr/bin/zimrona-stories build "$scratch/school.txt" -o "$school/stories.dat" >/dev/null &&
  apt_get purge zimrona &&
  [ ! -e "$school" ] && pass "a purge with nothing else of the administrator's removes $school" ||
  fail "a purge left $school: $(ls -A "$school" 2>&1)"

report install
