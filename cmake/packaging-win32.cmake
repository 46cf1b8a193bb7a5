# The Windows archive: veyrant.exe and a short README, nothing to install.
# The README keeps its CR LF for Notepad.
configure_file(${PROJECT_SOURCE_DIR}/data/windows/README.txt.in
               ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME veyrant)
set(CPACK_PACKAGE_FILE_NAME veyrant-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
