# Settings of the Windows build (cmake/MinGW-w64.cmake).
enable_language(RC)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)

# MinGW's ld knows no -z relro/now; ASLR, high-entropy ASLR and DEP are its defaults, named here so
# that they stay. The stack protector needs libssp, which ships beside the programs.
add_compile_options(-fstack-protector-strong $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
add_link_options(-Wl,--dynamicbase,--nxcompat,--high-entropy-va -fstack-protector-strong)
# No link time in the PE header, so that the same sources link to the same bytes.
add_link_options(-Wl,--no-insert-timestamp)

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
  # The tests draw the window offscreen.
  file(COPY ${qt}/plugins/platforms/qwindows.dll ${qt}/plugins/platforms/qoffscreen.dll
       DESTINATION ${PRAVIK_RUNTIME_DIR}/plugins/platforms)
  file(COPY ${qt}/plugins/styles/qwindowsvistastyle.dll DESTINATION ${PRAVIK_RUNTIME_DIR}/plugins/styles)
  file(COPY /usr/share/qt6/translations/qtbase_zh_CN.qm DESTINATION ${PRAVIK_RUNTIME_DIR}/translations)
  file(WRITE ${PRAVIK_RUNTIME_DIR}/qt.conf "[Paths]\nPrefix=.\nPlugins=plugins\nTranslations=translations\n")
endfunction()

# Header-only libraries from Debian's packages. Their own CMake files point at /usr/include, which
# holds the build machine's C library too; these name a folder with only their headers.
set(PRAVIK_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
function(pravik_host_headers package target headers)
  file(MAKE_DIRECTORY ${PRAVIK_HOST_HEADERS})
  file(CREATE_LINK /usr/include/${headers} ${PRAVIK_HOST_HEADERS}/${headers} SYMBOLIC)
  set(config ${CMAKE_BINARY_DIR}/host-packages/${package})
  file(WRITE ${config}/${package}Config.cmake
       "if(NOT TARGET ${target})\n"
       "  add_library(${target} INTERFACE IMPORTED)\n"
       "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${PRAVIK_HOST_HEADERS})\n"
       "endif()\n")
  file(WRITE ${config}/${package}ConfigVersion.cmake "set(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
  set(${package}_DIR ${config} CACHE PATH "" FORCE)
endfunction()
pravik_host_headers(CLI11 CLI11::CLI11 CLI)
pravik_host_headers(nlohmann_json nlohmann_json::nlohmann_json nlohmann)

# The icon of the artwork, as one .ico of its sizes.
set(PRAVIK_ICON ${CMAKE_BINARY_DIR}/pravik.ico)
set(icon_sizes)
foreach(side 16 24 32 48 64 128 256)
  list(APPEND icon_sizes ${CMAKE_SOURCE_DIR}/res/icons/hicolor/${side}x${side}/apps/pravik.png)
endforeach()
execute_process(COMMAND icotool -c -o ${PRAVIK_ICON} ${icon_sizes} COMMAND_ERROR_IS_FATAL ANY)
set(PRAVIK_MANIFEST ${CMAKE_BINARY_DIR}/pravik.manifest)
configure_file(${CMAKE_SOURCE_DIR}/res/windows/pravik.manifest ${PRAVIK_MANIFEST} @ONLY)

# Icon, manifest and version information for a program; the description is what Explorer shows.
function(pravik_windows_resources target description)
  set(PRAVIK_RC_FILE ${target}.exe)
  set(PRAVIK_RC_DESCRIPTION ${description})
  configure_file(${CMAKE_SOURCE_DIR}/res/windows/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()

# OpenCV's freetype module names HarfBuzz after FreeType, which a static HarfBuzz needs again.
set_property(TARGET opencv_freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES
             ${PRAVIK_WINDOWS_PREFIX}/lib/libfreetype.a ${PRAVIK_WINDOWS_PREFIX}/lib/libz.a)
