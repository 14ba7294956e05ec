# Settings of the Windows build (cmake/MinGW-w64.cmake).
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# MinGW's ld knows no -z relro/now; ASLR, high-entropy ASLR and DEP are its defaults, named here so
# that they stay. The stack protector needs libssp, which ships beside the programs.
add_compile_options(-fstack-protector-strong $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,--dynamicbase,--nxcompat,--high-entropy-va -fstack-protector-strong)

# The DLLs the programs load from their own folder: the compiler's runtime, and Qt's when the
# window is built.
set(PRAVIK_MINGW_RUNTIME_DIR /usr/lib/gcc/x86_64-w64-mingw32/12-posix)
set(PRAVIK_RUNTIME_DLLS
  ${PRAVIK_MINGW_RUNTIME_DIR}/libstdc++-6.dll
  ${PRAVIK_MINGW_RUNTIME_DIR}/libgcc_s_seh-1.dll
  ${PRAVIK_MINGW_RUNTIME_DIR}/libssp-0.dll
  /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll
)
file(COPY ${PRAVIK_RUNTIME_DLLS} DESTINATION ${PRAVIK_RUNTIME_DIR})

# Beside the window: Qt's DLLs, its platform and style plugins, and its Chinese translation, found
# through qt.conf as in Qt's own install layout.
function(pravik_copy_qt_runtime)
  set(qt ${PRAVIK_WINDOWS_PREFIX})
  file(COPY ${qt}/bin/Qt6Core.dll ${qt}/bin/Qt6Gui.dll ${qt}/bin/Qt6Widgets.dll ${qt}/bin/Qt6Test.dll
       DESTINATION ${PRAVIK_RUNTIME_DIR})
  file(COPY ${qt}/plugins/platforms/qwindows.dll DESTINATION ${PRAVIK_RUNTIME_DIR}/plugins/platforms)
  file(COPY ${qt}/plugins/styles/qwindowsvistastyle.dll DESTINATION ${PRAVIK_RUNTIME_DIR}/plugins/styles)
  file(COPY /usr/share/qt6/translations/qtbase_zh_CN.qm DESTINATION ${PRAVIK_RUNTIME_DIR}/translations)
  file(WRITE ${PRAVIK_RUNTIME_DIR}/qt.conf "[Paths]\nPrefix=.\nPlugins=plugins\nTranslations=translations\n")
endfunction()
