# The Windows archive: veyrant.exe and a short README, nothing to install.
install(FILES ${PROJECT_SOURCE_DIR}/data/windows/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME veyrant)
set(CPACK_PACKAGE_FILE_NAME veyrant-${PROJECT_VERSION}-win32)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
