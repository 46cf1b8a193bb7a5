# The libraries the Linux backend opens at run time, only when an operation
# needs them: a name, the soname it opens, the Debian package that ships it.
# The backend gets the sonames from here (VEYRANT_SONAME_<name>) and the
# package its dependencies, which dpkg-shlibdeps cannot see.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LATE_ICU REQUIRED icu-uc)
string(REGEX MATCH "^[0-9]+" late_icu_major "${LATE_ICU_VERSION}")

set(VEYRANT_LATE_LIBRARIES
  CUPS   libcups.so.2                    libcups2
  XCB    libxcb.so.1                     libxcb1
  XCB_RANDR libxcb-randr.so.0            libxcb-randr0
  WAYLAND libwayland-client.so.0         libwayland-client0
  ALSA   libasound.so.2                  libasound2
  PCI    libpci.so.3                     libpci3
  UDEV   libudev.so.1                    libudev1
  ICU    libicuuc.so.${late_icu_major}   libicu${late_icu_major})

# The compile definitions and the package list, from the one list above.
set(VEYRANT_LATE_SONAMES)
set(VEYRANT_LATE_PACKAGES)
list(LENGTH VEYRANT_LATE_LIBRARIES late_count)
math(EXPR late_last "${late_count} - 1")
foreach(i RANGE 0 ${late_last} 3)
  math(EXPR soname_at "${i} + 1")
  math(EXPR package_at "${i} + 2")
  list(GET VEYRANT_LATE_LIBRARIES ${i} late_name)
  list(GET VEYRANT_LATE_LIBRARIES ${soname_at} late_soname)
  list(GET VEYRANT_LATE_LIBRARIES ${package_at} late_package)
  list(APPEND VEYRANT_LATE_SONAMES "VEYRANT_SONAME_${late_name}=\"${late_soname}\"")
  list(APPEND VEYRANT_LATE_PACKAGES ${late_package})
endforeach()
list(JOIN VEYRANT_LATE_PACKAGES ", " VEYRANT_LATE_PACKAGES)
