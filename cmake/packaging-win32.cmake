# The Windows archive, made by the 64-bit build: veyrant.exe for 64-bit
# Windows, veyrant-32.exe (the 32-bit build's, VEYRANT_EXE_32) for 32-bit
# Windows, and a short README, nothing to install. The README keeps its
# CR LF for Notepad.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8)
  return()
endif()
set(VEYRANT_EXE_32 "" CACHE FILEPATH "The 32-bit build's veyrant.exe, shipped as veyrant-32.exe")
configure_file(${PROJECT_SOURCE_DIR}/data/windows/README.txt.in
               ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)
# Read when the archive is made, so the 32-bit build may come after this
# one is configured.
install(PROGRAMS ${VEYRANT_EXE_32} DESTINATION . RENAME veyrant-32.exe)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME veyrant)
set(CPACK_PACKAGE_FILE_NAME veyrant-${PROJECT_VERSION}-windows)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
