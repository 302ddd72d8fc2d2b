#!/bin/sh
# The house's layout, from its sources: the include graph between source folders has no cycle, no
# file outside src/host includes a host's library or an operating system header, and the game's
# rooms reach files and the environment only through the platform.
# Usage: check_layout.sh [SOURCE_ROOT]
set -eu
cd "${1:-$(dirname "$0")/../..}"
status=0

# A file's folder as a room: src/<room>, src/host/<host> (its private/ folder is the host's own),
# or tools.
room_of() {
  case "$1" in
    src/host/*) echo "$1" | cut -d/ -f1-3 ;;
    src/*) echo "$1" | cut -d/ -f1-2 ;;
    tools/*) echo tools ;;
  esac
}

edges=$(mktemp)
trap 'rm -f "$edges"' EXIT
for file in $(find src tools \( -name '*.cpp' -o -name '*.h' \) | sort); do
  from=$(room_of "$file")
  # Every folder stands for itself too, so that one without includes is counted.
  echo "$from $from"
  # Quoted includes are relative to src/, to the including file's folder, or to tools/ (the
  # teachers' tools, which the page compiles in too).
  sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | while read -r included; do
    if [ -f "src/$included" ]; then
      to=$(room_of "src/$included")
    elif [ -f "$(dirname "$file")/$included" ]; then
      to=$(room_of "$(dirname "$file")/$included")
    elif [ -f "tools/$included" ]; then
      to=tools
    else
      echo "$file: includes $included, which is no file of ours" >&2
      echo unknown >>"$edges.bad"
      continue
    fi
    echo "$from $to"
  done
done >"$edges"
if [ -f "$edges.bad" ]; then
  rm -f "$edges.bad"
  status=1
fi
sort -u -o "$edges" "$edges"
if ! tsort "$edges" >/dev/null 2>"$edges.loop"; then
  # tsort names one loop after another; the first says enough.
  echo "the include graph between source folders has a cycle, through:"
  sed -n '2,/input contains a loop/p' "$edges.loop" | grep -v 'input contains a loop' | sed 's/^tsort: /  /'
  status=1
fi
rm -f "$edges.loop"

# Host libraries and operating system headers: only src/host may include them.
forbidden='^#include <(curses\.h|ncurses|term\.h|SDL|X11/|emscripten|unistd\.h|fcntl\.h|sys/|signal\.h|termios\.h|poll\.h|dlfcn\.h|pthread\.h|langinfo\.h|time\.h|thread>|mutex>|condition_variable>)'
outside=$(grep -rnE "$forbidden" src tools --include='*.cpp' --include='*.h' | grep -v '^src/host/' || true)
if [ -n "$outside" ]; then
  echo "host libraries or operating system headers outside src/host:"
  echo "$outside"
  status=1
fi

# The game's rooms reach files and the environment only through the platform's DOS files and
# environment block.
direct=$(grep -rnE '^#include <(filesystem|fstream)>|getenv\(' src --include='*.cpp' --include='*.h' |
  grep -vE '^src/(host|platform)/' || true)
if [ -n "$direct" ]; then
  echo "files or the environment reached past the platform:"
  echo "$direct"
  status=1
fi

[ "$status" = 0 ] && echo "layout: $(awk '$1 != $2' "$edges" | wc -l) links between $(tr ' ' '\n' <"$edges" | sort -u | wc -l) folders, no cycle; host headers only in src/host; files only through the platform"
exit "$status"
