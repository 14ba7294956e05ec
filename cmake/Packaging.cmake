# The Debian packages: `cpack -G DEB` in the build folder makes, from the install rules,
# pravik-tools_<version>_<arch>.deb (pravik-check, pravik-serve with its systemd unit, the cascade:
# what a server needs) and pravik_<version>_<arch>.deb (the window, which depends on the first).
# Dependencies come from the binaries (dpkg-shlibdeps) plus what the window loads at run time
# without linking it: Qt's Chinese translations and the Chinese font. The X11 platform plugin
# ships with libqt6gui6, which the window links; the Wayland one is recommended.
set(PRAVIK_MAINTAINER "The Pravik developers <pravik@example.org>" CACHE STRING "Maintainer of the package")

# The Debian changelog is made from CHANGELOG.md, whose newest release is this version.
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md pravik_releases REGEX "^## \\[[0-9]")
list(GET pravik_releases 0 pravik_newest_release)
string(REGEX REPLACE "^## \\[([^]]*)\\].*" "\\1" pravik_newest_release "${pravik_newest_release}")
if(NOT pravik_newest_release STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md's newest release is ${pravik_newest_release}, the project's version "
                      "${PROJECT_VERSION}: give the version its section")
endif()
find_program(PRAVIK_GZIP gzip REQUIRED)
find_program(PRAVIK_AWK awk REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${PRAVIK_AWK} -v package=pravik -v "maintainer=${PRAVIK_MAINTAINER}"
          -v output=${CMAKE_BINARY_DIR}/changelog
          -f ${CMAKE_SOURCE_DIR}/packaging/debian-changelog.awk ${CMAKE_SOURCE_DIR}/CHANGELOG.md
  COMMAND ${PRAVIK_GZIP} -9nf ${CMAKE_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/packaging/debian-changelog.awk
  VERBATIM)
add_custom_target(pravik_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)

# Every package carries its own copy of the copyright and the changelog.
function(pravik_package_documents component package)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()
pravik_package_documents(tools pravik-tools)

# The service's unit and its options belong to the package alone: an install into a prefix has no
# systemd to run them.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pravik-serve.service DESTINATION /lib/systemd/system
        COMPONENT tools EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pravik-serve.default DESTINATION /etc/default RENAME pravik-serve
        COMPONENT tools EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pravik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT ${PRAVIK_MAINTAINER})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PRAVIK_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PRAVIK_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Lines of at most 80 columns, as terminals show them.
string(JOIN "\n" pravik_description_rules
  "Pravik checks a portrait photo against the photo rules of an examination"
  "sign-up: file size, JPEG format, pixel size, white background and exactly one"
  "face of the right proportions. It names the first rule that fails, with the"
  "figures behind it, and turns a photo that passes into the registration format:"
  "a 295 x 413 JPEG cut out around the face, ready to hand in.")

string(JOIN "\n" CPACK_DEBIAN_TOOLS_DESCRIPTION
  "check portrait photos for an examination sign-up, in batches or as a service"
  ${pravik_description_rules}
  "This package holds pravik-check, which checks many photos at once from the"
  "command line, and pravik-serve, which runs the check as an HTTP service for"
  "sign-up sites, with a systemd unit that is not enabled on install.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME pravik-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
# The explanations are drawn in Chinese: without the font their drawings carry no text.
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "fonts-wqy-zenhei")
set(CPACK_DEBIAN_TOOLS_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/conffiles)

string(JOIN "\n" CPACK_DEBIAN_DESKTOP_DESCRIPTION
  "check portrait photos for an examination sign-up"
  ${pravik_description_rules}
  "This package holds the desktop program pravik.")
set(CPACK_COMPONENT_DESKTOP_DEPENDS tools)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME pravik)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-wqy-zenhei")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "qt6-wayland")
if(TARGET pravik)
  pravik_package_documents(desktop pravik)
  set(CPACK_COMPONENTS_ALL tools desktop)
else()
  set(CPACK_COMPONENTS_ALL tools)
endif()
include(CPack)
