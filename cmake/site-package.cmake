# The page as a release file of its own: skirmcast-<version>-site.zip holds
# the folder "site" (build/web/site, exactly as built: a host publishes it as
# it is) and, beside it, a short guide to publishing it over HTTPS on any
# static host, in English and Japanese, with the license. The files stand at
# the zip's top, so that Explorer's "Extract All" makes one folder.
#   cmake --workflow --preset package-site
set(texts ${PROJECT_BINARY_DIR}/site-texts)
set(site_texts)
configure_file(packaging/site/README.txt.in ${texts}/source/README.txt @ONLY)
configure_file(packaging/site/README.ja.txt.in ${texts}/source/README.ja.txt @ONLY)
foreach(entry "${PROJECT_SOURCE_DIR}/LICENSE=LICENSE.txt=OFF" "${texts}/source/README.txt=README.txt=ON"
              "${texts}/source/README.ja.txt=README.ja.txt=ON")
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 source)
  list(GET entry 1 target)
  list(GET entry 2 bom)
  # Notepad shows them as they are: CR LF, and a byte-order mark on UTF-8.
  add_custom_command(
    OUTPUT ${texts}/${target}
    COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${texts}/${target} -DBOM=${bom}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows-text.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/windows-text.cmake
    VERBATIM)
  list(APPEND site_texts ${texts}/${target})
endforeach()
add_custom_target(site_texts ALL DEPENDS ${site_texts})

install(DIRECTORY ${PROJECT_BINARY_DIR}/site/ DESTINATION site)
install(FILES ${site_texts} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME skirmcast)
set(CPACK_PACKAGE_VENDOR "the skirmcast authors")
set(CPACK_PACKAGE_FILE_NAME skirmcast-${PROJECT_VERSION}-site)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
