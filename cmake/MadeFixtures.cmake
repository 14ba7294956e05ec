# The hostile files that the fixtures generator builds from bytes alone, made afresh in the build
# for the tests, the benchmark and the fuzzers' seeds instead of being stored.
set(PRAVIK_PYTHON /usr/bin/python3 CACHE FILEPATH "Debian's Python, for the tests and tools written in it")
set(PRAVIK_MADE_FIXTURE_DIR ${CMAKE_BINARY_DIR}/made-fixtures)
set(made_fixtures
  ${PRAVIK_MADE_FIXTURE_DIR}/progressive_2828x2828_scans_behind_false_marker.jpg
  ${PRAVIK_MADE_FIXTURE_DIR}/webp_refused_by_libwebp_with_pds_label.webp)
add_custom_command(
  OUTPUT ${made_fixtures}
  COMMAND ${PRAVIK_PYTHON} ${CMAKE_SOURCE_DIR}/tests/fixtures/make_hostile.py --made-by-hand
          ${PRAVIK_MADE_FIXTURE_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tests/fixtures/make_hostile.py
  COMMENT "Making the hostile fixtures that are built from bytes alone")
add_custom_target(pravik_made_fixtures DEPENDS ${made_fixtures})
