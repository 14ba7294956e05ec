# The project's own libraries and programs, each held to the warnings of pravik_warnings; code that
# is not ours (Qt's resources, googletest) keeps add_library and add_executable.
function(pravik_add_library name)
  add_library(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE pravik_warnings)
endfunction()

function(pravik_add_executable name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE pravik_warnings)
endfunction()
