# Debian's header-only libraries: veyrant_json (nlohmann-json3-dev). They
# are found under /usr/include for every build. The MinGW compilers search
# none of /usr/include and must see nothing else of it, so there each comes
# in through a folder of the build's own that holds a link to it alone.
find_path(VEYRANT_NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
add_library(veyrant_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
  set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${host_headers})
  file(CREATE_LINK ${VEYRANT_NLOHMANN_JSON_DIR}/nlohmann ${host_headers}/nlohmann SYMBOLIC)
  target_include_directories(veyrant_json SYSTEM INTERFACE ${host_headers})
else()
  target_include_directories(veyrant_json SYSTEM INTERFACE ${VEYRANT_NLOHMANN_JSON_DIR})
endif()
