# Cross-builds for Windows x86_64 with Debian's MinGW-w64 (posix threads). Libraries are looked for
# in the MinGW sysroot and in PRAVIK_WINDOWS_PREFIX, where scripts/windows/deps.sh installs them;
# the tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(PRAVIK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PRAVIK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PRAVIK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PRAVIK_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${PRAVIK_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${PRAVIK_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# The environment reaches try_compile projects, which see no cache of the main project.
if(NOT PRAVIK_WINDOWS_PREFIX AND DEFINED ENV{PRAVIK_WINDOWS_PREFIX})
  set(PRAVIK_WINDOWS_PREFIX $ENV{PRAVIK_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${PRAVIK_MINGW_TRIPLE} ${PRAVIK_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must not answer with the build machine's own libraries.
if(PRAVIK_WINDOWS_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${PRAVIK_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "Runs the cross-built programs")
