# The video card's character generator, generated at build time from GNU Unifont (Debian package
# unifont) by build-aux/make_glyphs.cpp; no font file lives in the repository.
#
#   ZIMRONA_UNIFONT_HEX  the Unifont .hex file to take the glyphs from
#   ZIMRONA_GLYPH_TABLE  an already generated table to use as it is (for example the one a native
#                        build left in build/generated/character_generator.cpp); nothing is built
#   ZIMRONA_NATIVE_CXX   when cross-compiling (emscripten), the compiler of this machine that builds
#                        the generator, since a program of the cross compiler cannot run here
#
# Defines ZIMRONA_CHARACTER_GENERATOR, the table's source file, and the target zimrona_glyphs that
# makes it.
set(ZIMRONA_UNIFONT_HEX /usr/share/unifont/unifont.hex CACHE FILEPATH
  "GNU Unifont .hex file that the character generator is made from")
set(ZIMRONA_GLYPH_TABLE "" CACHE FILEPATH
  "An already generated character generator table to use instead of making one")

set(glyph_tool_srcs ${PROJECT_SOURCE_DIR}/build-aux/make_glyphs.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/cp862.cpp ${PROJECT_SOURCE_DIR}/src/platform/utf8.cpp)

if(ZIMRONA_GLYPH_TABLE)
  set(ZIMRONA_CHARACTER_GENERATOR ${ZIMRONA_GLYPH_TABLE})
  add_custom_target(zimrona_glyphs)
else()
  if(NOT EXISTS ${ZIMRONA_UNIFONT_HEX})
    message(FATAL_ERROR "${ZIMRONA_UNIFONT_HEX} is missing: install the Debian package unifont "
      "(make deps), or name a .hex file with -DZIMRONA_UNIFONT_HEX=... or a generated table with "
      "-DZIMRONA_GLYPH_TABLE=...")
  endif()
  set(ZIMRONA_CHARACTER_GENERATOR ${PROJECT_BINARY_DIR}/generated/character_generator.cpp)
  if(CMAKE_CROSSCOMPILING)
    find_program(ZIMRONA_NATIVE_CXX NAMES c++ g++ clang++ REQUIRED
      DOC "This machine's C++ compiler, for the character generator's tool")
    set(glyph_tool ${PROJECT_BINARY_DIR}/generated/make_glyphs)
    add_custom_command(OUTPUT ${glyph_tool}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
      COMMAND ${ZIMRONA_NATIVE_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR}/src
              ${glyph_tool_srcs} -o ${glyph_tool}
      DEPENDS ${glyph_tool_srcs}
      COMMENT "Building the character generator's tool for this machine")
    set(glyph_tool_depends ${glyph_tool})
  else()
    add_executable(zimrona_make_glyphs ${glyph_tool_srcs})
    target_compile_options(zimrona_make_glyphs PRIVATE ${ZIMRONA_WARNINGS})
    target_include_directories(zimrona_make_glyphs PRIVATE ${PROJECT_SOURCE_DIR}/src)
    set(glyph_tool $<TARGET_FILE:zimrona_make_glyphs>)
    set(glyph_tool_depends zimrona_make_glyphs)
  endif()
  add_custom_command(OUTPUT ${ZIMRONA_CHARACTER_GENERATOR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
    COMMAND ${glyph_tool} ${ZIMRONA_UNIFONT_HEX} ${ZIMRONA_CHARACTER_GENERATOR}
    DEPENDS ${glyph_tool_depends} ${ZIMRONA_UNIFONT_HEX}
    COMMENT "Making the character generator from ${ZIMRONA_UNIFONT_HEX}")
  add_custom_target(zimrona_glyphs DEPENDS ${ZIMRONA_CHARACTER_GENERATOR})
endif()
