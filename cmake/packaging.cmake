# What the Debian package and the desktop get, and how CPack builds the .deb.
include(GNUInstallDirs)

install(FILES data/veyrant.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY data/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The package's version is the project's; its changelog must begin with it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/data/debian/changelog)
file(STRINGS ${PROJECT_SOURCE_DIR}/data/debian/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^veyrant \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "data/debian/changelog begins \"${changelog_top}\": "
                      "add an entry for ${PROJECT_VERSION} at its top")
endif()

# Debian wants manual pages and the changelog compressed, reproducibly.
find_program(GZIP gzip REQUIRED)
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})
# Its list of the sections comes from the section table, its synopsis and
# options from the option table, at build time.
set(REPORT_SECTIONS "@REPORT_SECTIONS@")
set(REPORT_DETAIL_SECTIONS "@REPORT_DETAIL_SECTIONS@")
set(OPTION_SYNOPSIS "@OPTION_SYNOPSIS@")
set(OPTIONS "@OPTIONS@")
configure_file(${PROJECT_SOURCE_DIR}/docs/veyrant.1.in ${packaging_out}/veyrant.1.in @ONLY)
add_custom_command(OUTPUT ${packaging_out}/veyrant.1
  COMMAND veyrant_section_docs ${packaging_out}/veyrant.1.in ${packaging_out}/veyrant.1.sections
  COMMAND veyrant_option_docs ${packaging_out}/veyrant.1.sections ${packaging_out}/veyrant.1
  DEPENDS veyrant_section_docs veyrant_option_docs ${packaging_out}/veyrant.1.in)
add_custom_command(OUTPUT ${packaging_out}/veyrant.1.gz
  COMMAND ${GZIP} -9nc ${packaging_out}/veyrant.1 > ${packaging_out}/veyrant.1.gz
  DEPENDS ${packaging_out}/veyrant.1)
add_custom_command(OUTPUT ${packaging_out}/changelog.gz
  COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/data/debian/changelog > ${packaging_out}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/data/debian/changelog)
# The shell completes the options, formats and section names from the table.
add_custom_command(OUTPUT ${packaging_out}/veyrant.bash
  COMMAND veyrant_option_docs --bash ${packaging_out}/veyrant.bash
  DEPENDS veyrant_option_docs)
add_custom_target(veyrant_docs ALL DEPENDS ${packaging_out}/veyrant.1.gz ${packaging_out}/changelog.gz
                                           ${packaging_out}/veyrant.bash)
install(FILES ${packaging_out}/veyrant.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME veyrant)
install(FILES ${packaging_out}/veyrant.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_out}/changelog.gz data/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veyrant)
install(FILES ${VEYRANT_REPORT_SCHEMA} DESTINATION ${CMAKE_INSTALL_DATADIR}/veyrant)

# The backend opens these at run time, so dpkg-shlibdeps cannot see them.
set(run_time_libraries "${VEYRANT_LATE_PACKAGES}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME veyrant)
set(CPACK_PACKAGE_VENDOR "The Veyrant developers")
set(CPACK_PACKAGE_CONTACT "The Veyrant developers <${VEYRANT_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "facts about this machine as one plain-text report")
set(CPACK_PACKAGE_DESCRIPTION
"Veyrant gathers the operating system and uptime, directories, environment,
locale, processor, memory, drives, display, sound, printer ports, network
identity and printers into one INI-like report, shown in an editable window
that saves and opens text files, or printed for scripts with --report
(also as JSON, redacted, or compared with an earlier report).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${run_time_libraries}")
# Qt draws on a Wayland desktop only through its Wayland plugin; without it
# and without Xwayland the window cannot open. Not needed for --report or on X.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_STRIP_FILES ON)
include(CPack)
