#!/bin/sh
# The layout check finds what it is there to find: a copy of the sources with a folder cycle, one
# with a terminal header in a game room, and one with a file opened past the platform each fail it.
# Usage: check_layout_catches.sh [SOURCE_ROOT]
set -eu
root=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
check="$root/tests/layout/check_layout.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for fault in cycle header files; do
  rm -rf "$scratch/src" "$scratch/tools"
  cp -r "$root/src" "$root/tools" "$scratch/"
  case "$fault" in
    cycle) sed -i '1i #include "shell/program.h"' "$scratch/src/platform/crt.cpp" ;;
    header) sed -i '1i #include <curses.h>' "$scratch/src/menus/pickers.cpp" ;;
    files) sed -i '1i #include <fstream>' "$scratch/src/stories/story_store.cpp" ;;
  esac
  if sh "$check" "$scratch" >/dev/null 2>&1; then
    echo "the layout check let a $fault through"
    status=1
  fi
done
[ "$status" = 0 ] && echo "the layout check catches a cycle, a host header and a file past the platform"
exit "$status"
