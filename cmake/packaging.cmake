# The packages that `cpack` makes from the installation, in one place, with the generators
# chosen per platform: on Linux a Debian package and a tar.gz, on Windows a ZIP archive,
# elsewhere a tar.gz.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB TGZ)
elseif(WIN32)
  set(CPACK_GENERATOR ZIP)
  # The files at the top of the archive, as the README's steps unzip them into a folder of
  # their own.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  set(CPACK_GENERATOR TGZ)
endif()

set(QLX_PACKAGE_CONTACT "qlx_morv maintainers <maintainers@qlx-morv.example>"
    CACHE STRING "Maintainer of the packages, as \"name <address>\"")

set(CPACK_PACKAGE_VENDOR "qlx_morv")
set(CPACK_PACKAGE_CONTACT "${QLX_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "logon speed statistics and speed bulletins for a dial-up bulletin board")
# One paragraph, in lines short enough for a package's description.
set(CPACK_PACKAGE_DESCRIPTION [=[
qlx_morv serves the sysop of a dial-up bulletin board. Its GET command
scans up to nine of the board's log files for logons and keeps their
connection speeds; BLT writes a bulletin for the callers that shows, for
each configured speed, the number of logons, their share in percent and a
bar, as a plain code page 437 file and as an ANSI colour file; CHK checks a
copy of the speed data for values that no speed class counts, and RST
starts the counts afresh. It runs by hand or as the board's nightly job.]=])
set(CPACK_STRIP_FILES ON)

# The Debian package: its libraries found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_NAME qlx-morv)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# A cross build (arm64, armhf) packs for its target: the package's architecture is the
# target's, the tar.gz is named after it, and the libraries it needs are found among the
# cross compiler's (cmake/cross-depends.cmake.in) rather than among the host's.
if(CMAKE_CROSSCOMPILING AND QLX_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QLX_DEBIAN_ARCHITECTURE})
  set(CPACK_SYSTEM_NAME Linux-${QLX_DEBIAN_ARCHITECTURE})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/cross-depends.cmake.in
                 ${PROJECT_BINARY_DIR}/cross-depends.cmake.gen @ONLY)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/cross-depends.cmake
       INPUT ${PROJECT_BINARY_DIR}/cross-depends.cmake.gen)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cross-depends.cmake)
endif()

include(CPack)
