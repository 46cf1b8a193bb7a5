# Tests of the cross build: GoogleTest from Debian's sources (the googletest
# package), and every test program run whole under Wine, one start each,
# inside a fixture that makes a fresh Wine prefix for the run.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's hook for a port: ours stands in for std::mutex, which this
# GCC's win32-threads library lacks.
target_include_directories(gtest BEFORE PUBLIC ${PROJECT_SOURCE_DIR}/tests/win32/gtest_port)

set(VEYRANT_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# A display and a CUPS server of this build's own, named from the build
# folder so that two builds on one machine do not meet (the socket's path
# must stay short, so it is not in the build folder).
string(MD5 _folder_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_folder_hash}" 0 3 _folder_hash)
math(EXPR VEYRANT_TEST_DISPLAY "0x${_folder_hash} % 500 + 200")
# No Mono or Gecko download prompts, no desktop menu entries, no debug noise.
set(VEYRANT_WINE_ENV
    "WINEPREFIX=${VEYRANT_WINEPREFIX}"
    "DISPLAY=:${VEYRANT_TEST_DISPLAY}"
    "CUPS_SERVER=/tmp/veyrant-wine-${_folder_hash}/cups/cups.sock"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml=\\;winemenubuilder.exe=d")

add_test(NAME wine_prefix_start COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine_prefix.sh start)
add_test(NAME wine_prefix_stop COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine_prefix.sh stop)
set_tests_properties(wine_prefix_start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${VEYRANT_WINE_ENV}")
set_tests_properties(wine_prefix_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${VEYRANT_WINE_ENV}")

# Runs a GoogleTest program under Wine (the cross build's emulator).
function(veyrant_add_gtests target)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine
                                             ENVIRONMENT "${VEYRANT_WINE_ENV}")
endfunction()

# A second prefix for names outside plain English (cmake/wine_edges.sh): a
# user named in Cyrillic, and each test program run twice, in a cp1252 and
# in a cp1251 locale. The same display and CUPS server as the first.
set(VEYRANT_EDGE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-edges)
set(VEYRANT_EDGE_ENV
    "WINEPREFIX=${VEYRANT_EDGE_PREFIX}"
    "DISPLAY=:${VEYRANT_TEST_DISPLAY}"
    "CUPS_SERVER=/tmp/veyrant-wine-${_folder_hash}/cups/cups.sock"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml=\\;winemenubuilder.exe=d"
    "USER=Иван"
    "LOGNAME=Иван"
    "LOCPATH=${VEYRANT_EDGE_PREFIX}/locales")
add_test(NAME wine_edges_start COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/wine_edges.sh start)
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
    add_test(NAME ${target}.${codepage} COMMAND ${target})
    set_tests_properties(${target}.${codepage} PROPERTIES
      FIXTURES_REQUIRED "wine;wine_edges"
      ENVIRONMENT "${VEYRANT_EDGE_ENV};LC_ALL=${locale};VEYRANT_TEST_CODEPAGE=${codepage}")
  endforeach()
endfunction()
