# Installs the units of the nightly job into systemd's folder under the prefix: the timer as
# it is, the service with the path of the job's script that this installation has
# (/usr/libexec/qlx-morv/nightly-job in the Debian package). A relocatable archive, cpack's
# tar.gz, made under a staging prefix without DESTDIR, gets none: it has no fixed place.
#
# Set by the install rule that includes this: QLX_UNITS, the units' folder in the sources,
# QLX_STAGING, a folder of the build for the service as installed, and QLX_LIBEXECDIR.
if("$ENV{DESTDIR}" STREQUAL "" AND CMAKE_INSTALL_PREFIX MATCHES "/_CPack_Packages/")
  return()
endif()
file(READ "${QLX_UNITS}/qlx-morv@.service" service)
string(REPLACE "/usr/libexec/qlx-morv/nightly-job"
       "${CMAKE_INSTALL_PREFIX}/${QLX_LIBEXECDIR}/qlx-morv/nightly-job" service "${service}")
file(WRITE "${QLX_STAGING}/qlx-morv@.service" "${service}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE
     FILES "${QLX_STAGING}/qlx-morv@.service" "${QLX_UNITS}/qlx-morv@.timer")
