# What `make install` puts where, and so what the Debian package holds (cmake/package.cmake packs
# the same rules).
include(GNUInstallDirs)

# Debian keeps games apart from other programs: the game's command in /usr/games, its data in
# /usr/share/games and the game's own program in /usr/lib/games. The teachers' tools are no games:
# they go to /usr/bin. Any other prefix gets the usual bin/, share/ and libexec/.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(zimrona_games_default ON)
else()
  set(zimrona_games_default OFF)
endif()
option(ZIMRONA_GAMES_LAYOUT "Install into games/, share/games/ and lib/games/ (Debian's paths for games)"
  ${zimrona_games_default})
set(ZIMRONA_INSTALL_TOOLDIR ${CMAKE_INSTALL_BINDIR})
if(ZIMRONA_GAMES_LAYOUT)
  set(ZIMRONA_INSTALL_BINDIR games)
  set(ZIMRONA_INSTALL_DATADIR share/games/zimrona)
  set(ZIMRONA_INSTALL_GAMEDIR lib/games/zimrona)
else()
  set(ZIMRONA_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(ZIMRONA_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/zimrona)
  set(ZIMRONA_INSTALL_GAMEDIR ${CMAKE_INSTALL_LIBEXECDIR}/zimrona)
endif()
set(ZIMRONA_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/zimrona)

# The school's folder: the administrator's stories.dat and teacher.def for every pupil of the
# machine. It is the administrator's, whatever the prefix: nothing is installed there, and neither
# an upgrade nor make uninstall touches it.
set(ZIMRONA_SCHOOL_DIR /etc/zimrona CACHE PATH "The school's folder of stories and teacher file")
if(NOT IS_ABSOLUTE "${ZIMRONA_SCHOOL_DIR}")
  message(FATAL_ERROR "ZIMRONA_SCHOOL_DIR is ${ZIMRONA_SCHOOL_DIR}: give the whole path")
endif()
if(TARGET zimrona_teacher_tool)
  target_compile_definitions(zimrona_teacher_tool PRIVATE
    ZIMRONA_SCHOOL_DIR="${ZIMRONA_SCHOOL_DIR}")
endif()

# The zimrona command finds the game and the stories from where it is installed, so that an
# installation moved elsewhere (cmake --install --prefix, a package unpacked in a scratch folder)
# still works.
foreach(dir ZIMRONA_INSTALL_BINDIR ZIMRONA_INSTALL_DATADIR ZIMRONA_INSTALL_GAMEDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} is ${${dir}}: the zimrona command finds the game and the stories "
      "from its own place, so the install folders must lie under the prefix (give them relative).")
  endif()
endforeach()
file(RELATIVE_PATH ZIMRONA_BIN_TO_DATA "/prefix/${ZIMRONA_INSTALL_BINDIR}"
  "/prefix/${ZIMRONA_INSTALL_DATADIR}")
file(RELATIVE_PATH ZIMRONA_BIN_TO_GAME "/prefix/${ZIMRONA_INSTALL_BINDIR}"
  "/prefix/${ZIMRONA_INSTALL_GAMEDIR}")
configure_file(${PROJECT_SOURCE_DIR}/tools/zimrona.in ${PROJECT_BINARY_DIR}/tools/zimrona @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                   WORLD_EXECUTE)

install(TARGETS zimrona DESTINATION ${ZIMRONA_INSTALL_GAMEDIR})
if(TARGET zimrona_stories_tool)
  install(TARGETS zimrona_stories_tool zimrona_teacher_tool DESTINATION ${ZIMRONA_INSTALL_TOOLDIR})
endif()
install(PROGRAMS ${PROJECT_BINARY_DIR}/tools/zimrona DESTINATION ${ZIMRONA_INSTALL_BINDIR})
install(FILES data/stories.dat data/stories.txt DESTINATION ${ZIMRONA_INSTALL_DATADIR})

# The desktop's entry, its icon (drawn as SVG, rendered to the usual sizes when rsvg-convert is
# there) and the software centres' description.
install(FILES data/zimrona.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/icons/zimrona.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(data/org.example.zimrona.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/data/org.example.zimrona.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/org.example.zimrona.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
find_program(ZIMRONA_RSVG_CONVERT rsvg-convert)
if(ZIMRONA_RSVG_CONVERT)
  set(icon_pngs)
  foreach(size 16 32 48 64 128 256)
    set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/zimrona.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${ZIMRONA_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
              ${PROJECT_SOURCE_DIR}/data/icons/zimrona.svg
      DEPENDS ${PROJECT_SOURCE_DIR}/data/icons/zimrona.svg
      COMMENT "Rendering the ${size}x${size} icon")
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(zimrona_icons ALL DEPENDS ${icon_pngs})
else()
  message(STATUS "rsvg-convert not found: only the scalable icon is installed")
endif()

# The manual pages with the game's version in their footers, gzipped as Debian keeps them (-n: no
# name or time in the header, so the same page always gives the same bytes).
find_program(ZIMRONA_GZIP gzip REQUIRED)
set(man_gz)
foreach(page zimrona.6 zimrona-stories.1 zimrona-teacher.1)
  string(REGEX REPLACE ".*\\." "" section ${page})
  configure_file(docs/man/${page} ${PROJECT_BINARY_DIR}/man/${page} @ONLY)
  set(gz ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND sh -c "${ZIMRONA_GZIP} -9n -c \"$1\" > \"$2\"" sh ${PROJECT_BINARY_DIR}/man/${page}
            ${gz}
    DEPENDS ${PROJECT_BINARY_DIR}/man/${page}
    VERBATIM)
  list(APPEND man_gz ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(zimrona_man ALL DEPENDS ${man_gz})

# The documents for teachers and administrators: the README, the Hebrew guide as written and as a
# page that reads right to left (cmark-gfm turns its Markdown into HTML).
find_program(ZIMRONA_CMARK_GFM cmark-gfm REQUIRED)
set(guide_html ${PROJECT_BINARY_DIR}/doc/teachers.he.html)
add_custom_command(OUTPUT ${guide_html}
  COMMAND ${CMAKE_COMMAND} -DCMARK=${ZIMRONA_CMARK_GFM} -DIN=${PROJECT_SOURCE_DIR}/docs/teachers.he.md
          -DOUT=${guide_html} -P ${CMAKE_CURRENT_LIST_DIR}/guide_html.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/teachers.he.md ${CMAKE_CURRENT_LIST_DIR}/guide_html.cmake
  VERBATIM)
add_custom_target(zimrona_guide ALL DEPENDS ${guide_html})
install(FILES README.md docs/teachers.he.md ${guide_html} DESTINATION ${ZIMRONA_INSTALL_DOCDIR})

# make uninstall: every file the last install put in place (CMake's install_manifest.txt), then
# the folders of Zimrona's own that are left empty. The school's folder is the administrator's and
# stays.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${PROJECT_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  VERBATIM)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
