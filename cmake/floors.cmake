# veyrant_floor(NAME SOURCES... [PUBLIC_LINKS ...] [LINKS ...])
# A floor's static library: its headers are those under include/ beside its
# CMakeLists.txt, and it links what it names below it. PUBLIC_LINKS are the
# floors its own headers include; the rest stay PRIVATE, so a floor above
# sees only what it links itself.
function(veyrant_floor name)
  cmake_parse_arguments(PARSE_ARGV 1 floor "" "" "SOURCES;PUBLIC_LINKS;LINKS")
  add_library(${name} STATIC ${floor_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(${name} PUBLIC ${floor_PUBLIC_LINKS} PRIVATE ${floor_LINKS} veyrant_warnings)
endfunction()
