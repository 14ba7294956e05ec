# Builds for the browser with Debian's emscripten. Libraries are looked for in the emscripten
# sysroot and in PRAVIK_WASM_PREFIX, where scripts/wasm/deps.sh installs them; programs (the
# configure checks and the tests) run under node. scripts/wasm/env.sh sets the environment the
# toolchain needs.
if(NOT PRAVIK_WASM_PREFIX AND DEFINED ENV{PRAVIK_WASM_PREFIX})
  set(PRAVIK_WASM_PREFIX $ENV{PRAVIK_WASM_PREFIX})
endif()

# emcmake would add a flag that node 20 refuses, and every size check of a configure would fail.
find_program(PRAVIK_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PRAVIK_NODE} CACHE FILEPATH "Runs the cross-built programs")

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Each configure check is a project of its own that reads this file again. Debian's platform file
# runs emcc twice there for versions it knows already, unless they are passed on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CMAKE_C_COMPILER_VERSION CMAKE_CXX_COMPILER_VERSION
  EMSCRIPTEN_VERSION)
# A check links with the project's flags, and a link for size runs wasm-opt over the C++ runtime,
# seconds a check. Only its link is made plain, not its compile: whether a program links, or what
# it prints, does not depend on how far the link optimises it.
get_property(pravik_in_check GLOBAL PROPERTY IN_TRY_COMPILE)
if(pravik_in_check)
  set(CMAKE_C_LINK_FLAGS -O0)
  set(CMAKE_CXX_LINK_FLAGS -O0)
endif()

if(PRAVIK_WASM_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${PRAVIK_WASM_PREFIX})
  # pkg-config must not answer with the build machine's own libraries.
  set(ENV{PKG_CONFIG_LIBDIR} ${PRAVIK_WASM_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
