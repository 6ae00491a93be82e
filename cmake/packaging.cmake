# What `cmake --install` puts beside the programs, and the Debian package CPack makes of it
# (`cpack -G DEB` in the build folder, or scripts/package).

# Debian keeps manual pages gzipped; -n leaves the date out so the package is reproducible.
foreach(page cairnmill.1 cairnmill-build.1)
  set(zipped ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${zipped}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/${page} ${CMAKE_BINARY_DIR}/man/${page}
    COMMAND gzip -9 -n -f ${CMAKE_BINARY_DIR}/man/${page}
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page}
    VERBATIM)
  list(APPEND zipped_pages ${zipped})
endforeach()
# A native package's changelog, gzipped the same way.
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian-changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
set(zipped_changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${zipped_changelog}
  COMMAND gzip -9 -n -k -f ${CMAKE_BINARY_DIR}/doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog
  VERBATIM)
add_custom_target(man_pages ALL DEPENDS ${zipped_pages} ${zipped_changelog})
install(FILES ${zipped_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${zipped_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# bash-completion loads a command's completion by its name: one file serves both programs.
install(FILES ${CMAKE_SOURCE_DIR}/completion/cairnmill-build
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_SOURCE_DIR}/completion/cairnmill-build
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME cairnmill)
install(FILES ${CMAKE_SOURCE_DIR}/completion/_cairnmill
  DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
# The JSON Schema of cairnmill-build's --json output, for scripts to validate against.
install(FILES ${CMAKE_SOURCE_DIR}/docs/cairnmill-build.schema.json
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian's form of the licence notice; the full text is the system's common-licenses copy.
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian-copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cairnmill)
set(CPACK_PACKAGE_VENDOR "Cairnmill maintainers")
set(CPACK_PACKAGE_CONTACT "Cairnmill maintainers <maintainers@users.noreply.c-seed-b7377bdf.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DOS-style tool that builds one Doom PWAD from levels of other WADs")
# Debian wraps the long description; CPackDeb indents each line.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Cairnmill fills a table of level slots, each naming a source WAD and a\n"
  "level in it, and writes one new PWAD that holds those levels under their\n"
  "new slot names, ready to load with -file in any Doom engine. It runs as an\n"
  "80 x 25 text-mode screen with pull-down menus and a file dialog;\n"
  "cairnmill-build writes the same PWAD from a script or a Makefile.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A tool for making game data, not a game: lintian keeps "games" for what /usr/games holds.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "freedoom | doom-wad, bash-completion")
# dpkg-shlibdeps reads the real libraries the programs link (ncursesw, libc; libstdc++ and
# libgcc are linked in unless CAIRNMILL_STATIC_LIBSTDCXX is off);
# libpng, giflib, libsndfile and libsoxr, opened at their first use, are named here, and
# stb_image_write is linked in.
# Without Debian's dpkg-dev the whole list is written out for Debian 12.
find_program(CAIRNMILL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(CAIRNMILL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libgif7 (>= 5.1), libpng16-16 (>= 1.6.6), libsndfile1 (>= 1.0.20), libsoxr0 (>= 0.1.2)")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libgif7 (>= 5.1), libncursesw6 (>= 6), libpng16-16 (>= 1.6.6), \
libsndfile1 (>= 1.0.20), libsoxr0 (>= 0.1.2), libtinfo6 (>= 6)")
  if(NOT CAIRNMILL_STATIC_LIBSTDCXX)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
  endif()
endif()
include(CPack)
