// Names of files that the configuration gives (the logs, the bulletins), written the DOS
// way or not.
#pragma once

#include <string>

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
// found so stays as written. In a name written the DOS way, dots and blanks at the end of a
// part are dropped, as DOS and Windows drop them. Where the system resolves such names
// itself (Windows), the
// name as it is, but that a name that starts at the root (with "\", or with a drive letter
// and "\") starts at `drive_root` when QLX_DRIVE gave it (`drive_given`), as on POSIX.
std::string dos_file_name(const std::string& name, const std::string& drive_root, bool drive_given);

// A name as DOS takes it: without the dots and blanks at its end.
std::string without_trailing_dots(const std::string& name);

// The last part of a name, and the directory it is in ("." for a name without one; a root
// or a drive with its separator), as the system separates them.
std::string leaf_of(const std::string& name);
std::string directory_of(const std::string& name);

}  // namespace qlx
