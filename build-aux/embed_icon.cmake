# Writes the window's icon as a C++ table: cmake -DIN=pixels.rgba -DOUT=table.cpp -DSIZE=64 -P this
# (RGBA bytes, SIZE x SIZE, row by row); SIZE=0 writes a table with no icon.
set(bytes "0")
if(SIZE GREATER 0)
  file(READ ${IN} hex HEX)
  string(LENGTH "${hex}" length)
  math(EXPR expected "${SIZE} * ${SIZE} * 4 * 2")
  if(NOT length EQUAL expected)
    message(FATAL_ERROR "${IN} holds ${length} hex digits, not ${expected}")
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
endif()
file(WRITE ${OUT} "// Made at build time from data/icons/zimrona.svg; not to be edited.
#include \"host/window/window_icon.h\"

const int kWindowIconSize = ${SIZE};
const unsigned char kWindowIcon[] = {
${bytes}};
")
