# A cross build folder keeps in its cache where it found each library. Configured again over
# another folder of libraries (a new key of scripts/windows/deps.sh or scripts/wasm/deps.sh), it
# forgets what it found in the old one and asks pkg-config again; else it would go on compiling and
# linking against the old headers and libraries while it copies the new DLLs beside the programs.
#   pravik_use_library_folder(FOLDER)
function(pravik_use_library_folder folder)
  set(old "$CACHE{PRAVIK_LIBRARY_FOLDER}")
  # A cache from before the folder was kept names it where it found OpenCV.
  if(NOT old AND "$CACHE{OpenCV_DIR}" MATCHES "^(.+)/lib/cmake/opencv4$")
    set(old ${CMAKE_MATCH_1})
  endif()
  if(old AND NOT old STREQUAL folder)
    get_property(entries DIRECTORY PROPERTY CACHE_VARIABLES)
    foreach(entry IN LISTS entries)
      get_property(value CACHE ${entry} PROPERTY VALUE)
      string(FIND "${value}" "${old}" at)
      if(at GREATER_EQUAL 0 OR entry MATCHES "^__pkg_config_checked_")
        unset(${entry} CACHE)
      endif()
    endforeach()
  endif()
  set(PRAVIK_LIBRARY_FOLDER ${folder} CACHE INTERNAL "The folder of libraries that the cache's finds are in")
endfunction()
