#!/bin/sh
# Installs the Debian packages that the build and the tests need, when they are missing.
# As root it uses apt-get; otherwise sudo when it can be used without a password prompt;
# otherwise it prints the one command to run and fails.
set -eu

PACKAGES="cmake g++ make pkg-config libncurses-dev libsdl2-dev libx11-dev libgtest-dev libgmock-dev \
libbenchmark-dev libvterm-dev cmark-gfm clang libclang-rt-14-dev libhunspell-dev hunspell-he \
dpkg-dev lintian desktop-file-utils appstream man-db librsvg2-bin unifont xvfb xdotool x11-apps \
emscripten chromium chromium-driver imagemagick dbus-x11"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

echo "Installing missing packages:$missing"
if [ "$(id -u)" = 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
else
  echo "Please run as an administrator:" >&2
  echo "  sudo apt-get install$missing" >&2
  exit 1
fi
