// Names of files that the configuration gives (the logs, the bulletins), written the DOS
// way or not, and the files that the program keeps in the work directory.
#pragma once

#include <span>
#include <string>

#include "files/file_system.hpp"

namespace qlx {

// A file name of the configuration as DOS resolved it, for a board moved from DOS or
// Windows. A name that exists as written is used as written. Otherwise, on POSIX: a
// backslash separates directories as "/" does; a leading drive letter with its colon ("C:")
// names the one drive, whose root is `drive_root`; a name that starts with a separator,
// after a drive letter or without one, starts at that root, any other name in the current
// directory. In a name that starts at the root, ".." at the root stays there, as under DOS,
// so that it never leaves the drive. Where a part of the name does not exist as written,
// its only match in another letter case in its directory is used, and a new file keeps its
// name as written. A name with neither backslash nor drive letter whose directory cannot be
// found so stays as written. Where the system resolves such names itself (Windows), the
// name as it is.
std::string dos_file_name(const std::string& name, const std::string& drive_root);

// The one of `kept_files` (names in the current directory) that a name of the
// configuration, resolved by dos_file_name, stands for, compared as DOS compares names: in
// any letter case, with trailing dots and blanks, however the directory is reached, and by
// identity for a link or another spelling of a file that exists; nullptr when it stands for
// none of them.
const char* kept_file_named(FileSystem& files, const std::string& resolved,
                            std::span<const char* const> kept_files);

}  // namespace qlx
