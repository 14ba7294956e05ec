# The browser build (cmake/Emscripten.cmake): C++ exceptions on, since OpenCV reports its failures
# by throwing and the check catches them; built for size, since the page loads every byte. The
# libraries of scripts/wasm/deps.sh are built the same way.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")
