# What an install holds, and the release packages CPack makes of it:
#   - Linux: the program and both manual pages (English, Japanese); with
#     SKIRMCAST_DEBIAN_PACKAGE the layout of a Debian package (compressed
#     manual pages, copyright and changelog under share/doc/skirmcast);
#   - Windows: a zip with the program (carrying its version details and the
#     page's icon), the license and the guides written for Windows users, in
#     Japanese and in English, as text files Notepad shows as they are.
option(SKIRMCAST_DEBIAN_PACKAGE "Install in the layout of a Debian package" OFF)

set(SKIRMCAST_VENDOR "the skirmcast authors")
set(SKIRMCAST_MAINTAINER "${SKIRMCAST_VENDOR} <skirmcast@example.org>")
set(SKIRMCAST_SUMMARY "forecasts battles from a game's battle random sequence")

if(WIN32)
  # The version details and the icon, from the project's version, the
  # license's copyright line and the page's icon in the sizes Explorer shows.
  enable_language(RC)
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE SKIRMCAST_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
  set(SKIRMCAST_ICON ${PROJECT_SOURCE_DIR}/packaging/windows/skirmcast.ico)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SKIRMCAST_ICON} ${PROJECT_SOURCE_DIR}/LICENSE)
  configure_file(packaging/windows/skirmcast.rc.in skirmcast.rc @ONLY)
  target_sources(skirmcast PRIVATE ${PROJECT_BINARY_DIR}/skirmcast.rc)
  set_source_files_properties(${PROJECT_BINARY_DIR}/skirmcast.rc PROPERTIES OBJECT_DEPENDS ${SKIRMCAST_ICON})

  set(texts ${PROJECT_BINARY_DIR}/package-texts)
  set(windows_texts)
  configure_file(packaging/windows/README.txt.in ${texts}/source/README.txt @ONLY)
  configure_file(packaging/windows/README.ja.txt.in ${texts}/source/README.ja.txt @ONLY)
  foreach(entry "LICENSE=LICENSE.txt=OFF" "${texts}/source/README.txt=README.txt=ON"
                "${texts}/source/README.ja.txt=README.ja.txt=ON")
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 source)
    list(GET entry 1 target)
    list(GET entry 2 bom)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    add_custom_command(
      OUTPUT ${texts}/${target}
      COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${texts}/${target} -DBOM=${bom}
              -P ${PROJECT_SOURCE_DIR}/cmake/windows-text.cmake
      DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/windows-text.cmake
      VERBATIM)
    list(APPEND windows_texts ${texts}/${target})
  endforeach()
  add_custom_target(package_texts ALL DEPENDS ${windows_texts})
  install(TARGETS skirmcast RUNTIME DESTINATION .)
  install(FILES ${windows_texts} DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME skirmcast-${PROJECT_VERSION}-win64)
  # The files at the zip's top: Explorer's "Extract All" makes the folder,
  # named after the zip, itself; a folder inside would put one in the other.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  install(TARGETS skirmcast RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(doc/skirmcast.1.in man/skirmcast.1 @ONLY)
  configure_file(doc/ja/skirmcast.1.in man/ja/skirmcast.1 @ONLY)
  if(NOT SKIRMCAST_DEBIAN_PACKAGE)
    install(FILES ${PROJECT_BINARY_DIR}/man/skirmcast.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_BINARY_DIR}/man/ja/skirmcast.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  else()
    # Debian wants manual pages and changelogs compressed, without a time
    # stamp in the gzip header, so that a rebuild gives the same bytes.
    find_program(SKIRMCAST_GZIP gzip REQUIRED)
    string(TIMESTAMP SKIRMCAST_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
    configure_file(packaging/changelog.in debian/changelog @ONLY)
    set(docs ${PROJECT_BINARY_DIR}/debian)
    set(compressed)
    foreach(file man/skirmcast.1 man/ja/skirmcast.1 debian/changelog debian/CHANGELOG.md)
      add_custom_command(
        OUTPUT ${PROJECT_BINARY_DIR}/${file}.gz
        COMMAND ${SKIRMCAST_GZIP} -9n -c ${PROJECT_BINARY_DIR}/${file} > ${PROJECT_BINARY_DIR}/${file}.gz
        DEPENDS ${PROJECT_BINARY_DIR}/${file})
      list(APPEND compressed ${PROJECT_BINARY_DIR}/${file}.gz)
    endforeach()
    configure_file(CHANGELOG.md debian/CHANGELOG.md COPYONLY)
    add_custom_command(
      OUTPUT ${docs}/copyright
      COMMAND ${CMAKE_COMMAND} -DHEADER=${PROJECT_SOURCE_DIR}/packaging/copyright.in
              -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DOUT=${docs}/copyright
              -P ${PROJECT_SOURCE_DIR}/cmake/debian-copyright.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/cmake/debian-copyright.cmake
      VERBATIM)
    add_custom_target(package_docs ALL DEPENDS ${compressed} ${docs}/copyright)
    install(FILES ${PROJECT_BINARY_DIR}/man/skirmcast.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${PROJECT_BINARY_DIR}/man/ja/skirmcast.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
    install(FILES ${docs}/copyright ${docs}/changelog.gz ${docs}/CHANGELOG.md.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/skirmcast)
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SKIRMCAST_MAINTAINER}")
  # A tool that serves a game, not a game: utils, not games.
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The extended description; the synopsis is the summary below.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
The player of a role-playing game whose random battles follow a fixed
sequence of 65536 pseudo-random draws writes down the enemy formations of
the battles just fought: A to D, a dot for any, or a group in brackets for
one of several. skirmcast tries every position of the sequence as the start
of those battles, lists the positions that fit, counts what the next battles
bring over all of them, and forecasts the six-battle stretches of fixed-pair
battles. Its texts are in Japanese: on a terminal whose locale uses UTF-8
they are written in UTF-8, and into pipes and files, as everywhere else, in
Shift_JIS (code page 932), the same bytes on every platform; iconv turns
those into UTF-8.")
endif()

set(CPACK_PACKAGE_NAME skirmcast)
set(CPACK_PACKAGE_VENDOR "${SKIRMCAST_VENDOR}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${SKIRMCAST_SUMMARY}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
include(CPack)
