# Objects name their sources (debug information, __FILE__) by the paths the compiler was given:
# absolute ones from CMake, relative ones when ccache's base_dir rewrites them. Mapping every folder
# from the source root down to the compile's own folder to its path relative to that folder makes
# both the same bytes, in any clone. ccache leaves these options out of its hash, so that the cache
# is still shared between clones.
function(pravik_map_build_paths)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()
  pravik_targets_below(${CMAKE_SOURCE_DIR}
    "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$" targets)
  foreach(target IN LISTS targets)
    # Where the compiler runs: Ninja runs every compile in the top build folder.
    if(CMAKE_GENERATOR MATCHES "Ninja")
      set(compile_dir ${CMAKE_BINARY_DIR})
    else()
      get_target_property(compile_dir ${target} BINARY_DIR)
    endif()
    # The longest folder last: GCC takes the last map that matches.
    set(maps)
    set(folder ${compile_dir})
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${folder}" NORMALIZE inside)
    while(inside)
      file(RELATIVE_PATH relative ${compile_dir} ${folder})
      string(REGEX REPLACE "([^/])$" "\\1/" relative "${relative}")
      list(PREPEND maps "-ffile-prefix-map=${folder}/=${relative}")
      if(folder STREQUAL CMAKE_SOURCE_DIR)
        break()
      endif()
      cmake_path(GET folder PARENT_PATH folder)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${folder}" NORMALIZE inside)
    endwhile()
    target_compile_options(${target} PRIVATE ${maps})
  endforeach()
endfunction()
