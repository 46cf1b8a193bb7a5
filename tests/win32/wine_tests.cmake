# Tests of the cross build: GoogleTest from Debian's sources (the googletest
# package), and every test program run whole under Wine, one start each,
# inside a fixture that makes a fresh Wine prefix for the run. The 32-bit
# build's tests run in a 32-bit prefix and, where WOW64 bends what a 32-bit
# program is told, also in a 64-bit one; the 64-bit build's in a 64-bit one.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's hook for a port: ours stands in for std::mutex, which this
# GCC's win32-threads library lacks.
target_include_directories(gtest BEFORE PUBLIC ${CMAKE_CURRENT_LIST_DIR}/gtest_port)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VEYRANT_WINE_ARCHES win64)
else()
  set(VEYRANT_WINE_ARCHES win32 win64)
endif()
# The prefix a test runs in when it names none: the build's own bitness.
list(GET VEYRANT_WINE_ARCHES 0 VEYRANT_WINE_HOME_ARCH)

# One prefix per bitness, shared by the tests of that bitness, each with a
# screen and a CUPS server of its own, which wine_run.sh hands to each test
# (Xvfb picks a free display itself).
foreach(arch IN LISTS VEYRANT_WINE_ARCHES)
  set(VEYRANT_WINE_SERVICES_${arch} ${CMAKE_BINARY_DIR}/wine-services-${arch})
  set(VEYRANT_WINE_RUN_${arch} sh ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh
                               ${VEYRANT_WINE_SERVICES_${arch}})
  # No Mono or Gecko download prompts, no desktop menu entries, no debug
  # noise; and a UTF-8 locale whatever the caller's, or Wine cannot name
  # files outside the ANSI code page on the Unix side.
  set(VEYRANT_WINE_ENV_${arch}
      "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix-${arch}"
      "WINEARCH=${arch}"
      "WINEDEBUG=-all"
      "WINEDLLOVERRIDES=mscoree,mshtml=\\;winemenubuilder.exe=d"
      "LC_ALL=C.UTF-8")
  add_test(NAME wine_prefix_start_${arch}
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine_prefix.sh start ${VEYRANT_WINE_SERVICES_${arch}})
  add_test(NAME wine_prefix_stop_${arch}
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine_prefix.sh stop ${VEYRANT_WINE_SERVICES_${arch}})
  set_tests_properties(wine_prefix_start_${arch} PROPERTIES FIXTURES_SETUP wine_${arch}
                       ENVIRONMENT "${VEYRANT_WINE_ENV_${arch}}")
  set_tests_properties(wine_prefix_stop_${arch} PROPERTIES FIXTURES_CLEANUP wine_${arch}
                       ENVIRONMENT "${VEYRANT_WINE_ENV_${arch}}")
endforeach()
set(VEYRANT_WINE_RUN ${VEYRANT_WINE_RUN_${VEYRANT_WINE_HOME_ARCH}})
set(VEYRANT_WINE_ENV ${VEYRANT_WINE_ENV_${VEYRANT_WINE_HOME_ARCH}})

# veyrant_add_wine_test(NAME ARCH COMMAND...): COMMAND under the prefix of
# bitness ARCH (win32 or win64), on its screen and with its CUPS server.
function(veyrant_add_wine_test name arch)
  add_test(NAME ${name} COMMAND ${VEYRANT_WINE_RUN_${arch}} ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_${arch}
                                          ENVIRONMENT "${VEYRANT_WINE_ENV_${arch}}")
endfunction()

# Runs a GoogleTest program under Wine (the cross build's emulator): in the
# build's own prefix, and with WOW64 also in the 64-bit prefix as
# <target>_wow64.
function(veyrant_add_gtests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WOW64" "" "")
  veyrant_add_wine_test(${target} ${VEYRANT_WINE_HOME_ARCH}
                        ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>)
  if(arg_WOW64 AND "win32" IN_LIST VEYRANT_WINE_ARCHES)
    veyrant_add_wine_test(${target}_wow64 win64
                          ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>)
  endif()
endfunction()

# A second prefix for names outside plain English (wine_edges.sh): a
# user named in Cyrillic, and each test program run twice, in a cp1252 and
# in a cp1251 locale; of the build's own bitness. The same screen and CUPS
# server as the build's first prefix.
set(VEYRANT_EDGE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix-edges)
set(VEYRANT_EDGE_ENV
    "WINEPREFIX=${VEYRANT_EDGE_PREFIX}"
    "WINEARCH=${VEYRANT_WINE_HOME_ARCH}"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml=\\;winemenubuilder.exe=d"
    "USER=Иван"
    "LOGNAME=Иван"
    "LOCPATH=${VEYRANT_EDGE_PREFIX}/locales")
add_test(NAME wine_edges_start
         COMMAND ${VEYRANT_WINE_RUN} sh ${CMAKE_CURRENT_LIST_DIR}/wine_edges.sh start)
add_test(NAME wine_edges_stop COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine_edges.sh stop)
# The prefix is made in a UTF-8 locale of its own, whatever the caller's:
# without one Wine cannot name the user's profile folder in Cyrillic.
set_tests_properties(wine_edges_start PROPERTIES FIXTURES_SETUP wine_edges
                                                 FIXTURES_REQUIRED wine_${VEYRANT_WINE_HOME_ARCH}
                                                 ENVIRONMENT "${VEYRANT_EDGE_ENV};LC_ALL=C.UTF-8")
set_tests_properties(wine_edges_stop PROPERTIES FIXTURES_CLEANUP wine_edges
                                                ENVIRONMENT "${VEYRANT_EDGE_ENV};LC_ALL=C.UTF-8")

# Runs a GoogleTest program in the second prefix, once per code page, one
# code page at a time: each program's start writes its locale's values (the
# currency sign among them) to the prefix's HKCU\Control Panel\International,
# where a program of the other code page starting then would read them.
function(veyrant_add_edge_gtests target)
  foreach(codepage_locale cp1252=en_US.UTF-8 cp1251=ru_RU.UTF-8)
    string(REPLACE "=" ";" pair "${codepage_locale}")
    list(GET pair 0 codepage)
    list(GET pair 1 locale)
    add_test(NAME ${target}.${codepage} COMMAND ${VEYRANT_WINE_RUN} ${CMAKE_CROSSCOMPILING_EMULATOR}
                                                $<TARGET_FILE:${target}>)
    set_tests_properties(${target}.${codepage} PROPERTIES
      FIXTURES_REQUIRED "wine_${VEYRANT_WINE_HOME_ARCH};wine_edges" RESOURCE_LOCK wine_edges
      ENVIRONMENT "${VEYRANT_EDGE_ENV};LC_ALL=${locale};VEYRANT_TEST_CODEPAGE=${codepage}")
  endforeach()
endfunction()
