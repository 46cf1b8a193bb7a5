# Tests of the cross build: GoogleTest from Debian's sources (the googletest
# package), and every test program run whole under Wine, one start each,
# inside a fixture that makes a fresh Wine prefix for the run.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's hook for a port: ours stands in for std::mutex, which this
# GCC's win32-threads library lacks.
target_include_directories(gtest BEFORE PUBLIC ${PROJECT_SOURCE_DIR}/tests/win32/gtest_port)

set(VEYRANT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# The screen and CUPS server of this build's own, which wine_run.sh hands to
# each test: Xvfb picks a free display itself.
set(VEYRANT_WINE_SERVICES ${CMAKE_BINARY_DIR}/wine-services)
set(VEYRANT_WINE_RUN sh ${PROJECT_SOURCE_DIR}/cmake/wine_run.sh ${VEYRANT_WINE_SERVICES})
# No Mono or Gecko download prompts, no desktop menu entries, no debug noise;
# and a UTF-8 locale whatever the caller's, or Wine cannot name files
# outside the ANSI code page on the Unix side.
set(VEYRANT_WINE_ENV
    "WINEPREFIX=${VEYRANT_WINEPREFIX}"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml=\\;winemenubuilder.exe=d"
    "LC_ALL=C.UTF-8")

add_test(NAME wine_prefix_start
         COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine_prefix.sh start ${VEYRANT_WINE_SERVICES})
add_test(NAME wine_prefix_stop
         COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine_prefix.sh stop ${VEYRANT_WINE_SERVICES})
set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${VEYRANT_WINE_ENV}")
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${VEYRANT_WINE_ENV}")

# Runs a GoogleTest program under Wine (the cross build's emulator).
function(veyrant_add_gtests target)
  add_test(NAME ${target} COMMAND ${VEYRANT_WINE_RUN} ${CMAKE_CROSSCOMPILING_EMULATOR}
                                   $<TARGET_FILE:${target}>)
  set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine
                                             ENVIRONMENT "${VEYRANT_WINE_ENV}")
endfunction()

# A second prefix for names outside plain English (cmake/wine_edges.sh): a
# user named in Cyrillic, and each test program run twice, in a cp1252 and
# in a cp1251 locale. The same screen and CUPS server as the first.
set(VEYRANT_EDGE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-edges)
set(VEYRANT_EDGE_ENV
    "WINEPREFIX=${VEYRANT_EDGE_PREFIX}"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml=\\;winemenubuilder.exe=d"
    "USER=Иван"
    "LOGNAME=Иван"
    "LOCPATH=${VEYRANT_EDGE_PREFIX}/locales")
add_test(NAME wine_edges_start
         COMMAND ${VEYRANT_WINE_RUN} sh ${PROJECT_SOURCE_DIR}/cmake/wine_edges.sh start)
add_test(NAME wine_edges_stop COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine_edges.sh stop)
set_tests_properties(wine_edges_start PROPERTIES FIXTURES_SETUP wine_edges FIXTURES_REQUIRED wine
                                                 ENVIRONMENT "${VEYRANT_EDGE_ENV}")
set_tests_properties(wine_edges_stop PROPERTIES FIXTURES_CLEANUP wine_edges
                                                ENVIRONMENT "${VEYRANT_EDGE_ENV}")

# Runs a GoogleTest program in the second prefix, once per code page.
function(veyrant_add_edge_gtests target)
  foreach(codepage_locale cp1252=en_US.UTF-8 cp1251=ru_RU.UTF-8)
    string(REPLACE "=" ";" pair "${codepage_locale}")
    list(GET pair 0 codepage)
    list(GET pair 1 locale)
    add_test(NAME ${target}.${codepage} COMMAND ${VEYRANT_WINE_RUN} ${CMAKE_CROSSCOMPILING_EMULATOR}
                                                $<TARGET_FILE:${target}>)
    set_tests_properties(${target}.${codepage} PROPERTIES
      FIXTURES_REQUIRED "wine;wine_edges"
      ENVIRONMENT "${VEYRANT_EDGE_ENV};LC_ALL=${locale};VEYRANT_TEST_CODEPAGE=${codepage}")
  endforeach()
endfunction()
