# The Debian package: `cpack -G DEB` in the build folder makes pravik_<version>_<arch>.deb from the
# install rules. Dependencies come from the binaries (dpkg-shlibdeps) plus what they load at run
# time without linking it: Qt's Chinese translations and the Chinese font. The X11 platform plugin
# ships with libqt6gui6, which the binaries link; the Wayland one is recommended.
set(PRAVIK_MAINTAINER "The Pravik developers <pravik@example.org>" CACHE STRING "Maintainer of the package")

find_program(PRAVIK_GZIP gzip REQUIRED)
set(PRAVIK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/pravik)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${PRAVIK_DOC_DIR})
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
  COMMAND ${PRAVIK_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(pravik_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${PRAVIK_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pravik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "check portrait photos for an examination sign-up")
# Lines of at most 80 columns, as terminals show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Pravik checks a portrait photo against the photo rules of an examination"
  "sign-up: file size, JPEG format, pixel size, white background and exactly one"
  "face of the right proportions. It names the first rule that fails, with the"
  "figures behind it, and turns a photo that passes into the registration format:"
  "a 295 x 413 JPEG cut out around the face, ready to hand in."
  "The package holds the desktop program pravik and pravik-check, which checks"
  "many photos at once from the command line.")
set(CPACK_PACKAGE_CONTACT ${PRAVIK_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PRAVIK_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PRAVIK_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
