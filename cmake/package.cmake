# `make deb`: the Debian package, packed by CPack from the install rules of cmake/install.cmake.
# Built from a build folder configured with the prefix /usr, so that the games' paths apply.
if(DEFINED ZIMRONA_LICENSE)
  set(zimrona_license ${ZIMRONA_LICENSE})
else()
  set(zimrona_license "GPL-3.0-or-later")
endif()

# The package's own revision, counted apart from the game's version: 1.0.0-1 was the first package
# of version 1.0.0.
set(ZIMRONA_DEB_REVISION 2)
set(ZIMRONA_DEB_VERSION ${PROJECT_VERSION}-${ZIMRONA_DEB_REVISION})
set(ZIMRONA_MAINTAINER "Zimrona developers <zimrona@example.org>")

# Debian's changelog and copyright file go with every installation, not only with the package.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog
  @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
  COMMAND sh -c "${ZIMRONA_GZIP} -9n -c \"$1\" > \"$2\"" sh ${PROJECT_BINARY_DIR}/debian/changelog
          ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(zimrona_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz)
# The package is a game's, but its teachers' tools are no games and stand in /usr/bin: lintian is
# told so, with the reason, in the package's own overrides.
if(ZIMRONA_GAMES_LAYOUT)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME zimrona)
endif()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
              ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
  DESTINATION ${ZIMRONA_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zimrona)
set(CPACK_PACKAGE_VENDOR "Zimrona developers")
set(CPACK_PACKAGE_CONTACT ${ZIMRONA_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hebrew letter-completion game for pupils")
# The long description, under the summary; CPack indents each line and writes an empty one as " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zimrona shows a passage of Hebrew text with some of its letters hidden; the
pupil moves onto a hidden letter and types the letter that belongs there. A
right letter appears in a colour that tells how many tries it took, and the
score is a percentage of the best possible. Nine completion types range from
the last letter of each word to every letter.

The game runs in its own window or in a terminal. Teachers write their own
stories with zimrona-stories and turn choices off with zimrona-teacher. A
school's stories and teacher file in /etc/zimrona hold for every pupil of the
machine, and are kept across upgrades.")
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZIMRONA_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZIMRONA_MAINTAINER})
# The shared libraries' packages are worked out from the binaries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL is opened only when the game starts (the sound) or its window opens, so dpkg-shlibdeps
# cannot see it; the desktop menu's entry opens the window, which cannot do without it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0")
# The story tool checks the spelling with the Hebrew dictionary when it is there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hunspell-he")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The school's folder /etc/zimrona: made by postinst, its files taken away only by a purge.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/postinst
  ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
# Only the install rules' own files: no source package, no tests.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
