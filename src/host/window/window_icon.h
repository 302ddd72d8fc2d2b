// The window's icon, the desktop entry's picture: kWindowIconSize x kWindowIconSize pixels of
// red, green, blue and alpha bytes, row by row, made at build time (build-aux/window_icon.cmake).
// A size of 0: the build had no way to make it, and the window has none of its own.
#pragma once

extern const int kWindowIconSize;
extern const unsigned char kWindowIcon[];
