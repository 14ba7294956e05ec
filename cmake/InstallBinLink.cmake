# Programs live in a folder of their own, with "opencvRes.xml" beside them; bin gets a relative
# link to each.
function(pravik_install_program target)
  install(TARGETS ${target} DESTINATION ${PRAVIK_INSTALL_DIR})
  file(RELATIVE_PATH relative /${CMAKE_INSTALL_BINDIR} /${PRAVIK_INSTALL_DIR}/${target})
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${target}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"${relative}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ${relative}\")
  ")
endfunction()
