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
# A folder of its own for each installation, so that two at once into other prefixes do
# not write one file.
string(MD5 installation "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(staged "${QLX_STAGING}/${installation}")
file(WRITE "${staged}/qlx-morv@.service" "${service}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE
     FILES "${staged}/qlx-morv@.service" "${QLX_UNITS}/qlx-morv@.timer")
