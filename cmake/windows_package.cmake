# The release archive of the Windows program: `cpack -G ZIP` in the Windows build folder
# makes qlx_morv-<version>-win64.zip, which holds the program, the README and the example
# board in one folder of that name.
install(TARGETS qlx_morv RUNTIME DESTINATION .)
install(FILES README.md DESTINATION .)
install(DIRECTORY examples/board DESTINATION examples)

set(CPACK_PACKAGE_NAME qlx_morv)
set(CPACK_PACKAGE_FILE_NAME "qlx_morv-${PROJECT_VERSION}-win64")
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
