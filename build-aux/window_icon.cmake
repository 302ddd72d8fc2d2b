# The window's icon: the desktop entry's picture (data/icons/zimrona.svg), rendered at 64x64 by
# rsvg-convert (Debian package librsvg2-bin), its pixels taken out by ImageMagick (imagemagick) and
# written as a table by build-aux/embed_icon.cmake. Without either tool the window opens without
# an icon of its own.
#
# Defines ZIMRONA_WINDOW_ICON, the table's source file.
find_program(ZIMRONA_RSVG_CONVERT rsvg-convert)
find_program(ZIMRONA_IMAGEMAGICK convert PATHS /usr/bin NO_DEFAULT_PATH)
set(ZIMRONA_WINDOW_ICON ${PROJECT_BINARY_DIR}/generated/window_icon.cpp)
set(icon_svg ${PROJECT_SOURCE_DIR}/data/icons/zimrona.svg)
set(icon_png ${PROJECT_BINARY_DIR}/generated/window_icon.png)
set(icon_rgba ${PROJECT_BINARY_DIR}/generated/window_icon.rgba)
if(ZIMRONA_RSVG_CONVERT AND ZIMRONA_IMAGEMAGICK)
  add_custom_command(OUTPUT ${ZIMRONA_WINDOW_ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
    COMMAND ${ZIMRONA_RSVG_CONVERT} -w 64 -h 64 -o ${icon_png} ${icon_svg}
    COMMAND ${ZIMRONA_IMAGEMAGICK} ${icon_png} -depth 8 RGBA:${icon_rgba}
    COMMAND ${CMAKE_COMMAND} -DIN=${icon_rgba} -DOUT=${ZIMRONA_WINDOW_ICON} -DSIZE=64
            -P ${PROJECT_SOURCE_DIR}/build-aux/embed_icon.cmake
    DEPENDS ${icon_svg} ${PROJECT_SOURCE_DIR}/build-aux/embed_icon.cmake
    COMMENT "Making the window's icon")
else()
  message(STATUS "rsvg-convert or ImageMagick's convert not found: the window has no icon")
  execute_process(COMMAND ${CMAKE_COMMAND} -DOUT=${ZIMRONA_WINDOW_ICON} -DSIZE=0
    -P ${PROJECT_SOURCE_DIR}/build-aux/embed_icon.cmake)
endif()
