#!/bin/sh
# Hunspell's own source for the web page's spelling, from Debian's source package, into the folder
# given (its src/hunspell is the library). apt-get is used with a list of its own, made from this
# machine's package sources with "deb-src" for "deb", and a cache of its own inside the folder, so
# nothing of the machine's own apt set-up changes. Debian's patches of this package touch only its
# command-line tools and its change log, not the library, so the upstream source is used as it is.
set -eu
dest=$1
work=$dest.apt
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/parts" "$work/cache/archives/partial" "$work/get"
found=0
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*deb\b.*$/Types: deb-src/' "$f" > "$work/parts/$(basename "$f")"
  found=1
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^deb /deb-src /p' "$f" > "$work/parts/$(basename "$f").list"
  found=1
done
[ $found = 1 ] || { echo "hunspell_source.sh: no package sources on this machine" >&2; exit 1; }
apt_options="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$work/parts \
  -o Dir::State::Lists=$work/lists -o Dir::Cache=$work/cache -o APT::Sandbox::User=$(id -un) -qq"
# shellcheck disable=SC2086
apt-get $apt_options update >/dev/null
# shellcheck disable=SC2086
(cd "$work/get" && apt-get $apt_options source --download-only hunspell >/dev/null)
tarball=$(ls "$work"/get/hunspell_*.orig.tar.* | head -n 1)
rm -rf "$dest"
mkdir -p "$dest"
tar -xf "$tarball" -C "$dest" --strip-components=1
test -f "$dest/src/hunspell/hunspell.cxx"
rm -rf "$work"
