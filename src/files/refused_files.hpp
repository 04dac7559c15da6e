// The files that a name of the configuration must never stand for: a bulletin written over
// one of them, or a log read from one, would lose or make up speeds.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/file_system.hpp"

namespace qlx {

// A file that a name is refused for, and what it is.
struct RefusedFile {
  std::string path;       // its name, as the program reaches it
  std::string shown;      // what the console calls it: "the file SPEEDATA.TXT in \QLX_PROG"
  std::string named;      // what the console calls it in short: "SPEEDATA.TXT", "the log"
  std::string told;       // what standard error calls it: "the program's own /srv/bbs/..."
  std::string leaf;       // the last part of its name
  std::string directory;  // the identity of its directory; empty when it cannot be known
};

class RefusedFiles {
 public:
  // The program's own files, named in the current directory (the work directory).
  RefusedFiles(FileSystem& files, std::span<const char* const> own_files);

  // A log of a slot (`slot` from 1), by its name as dos_file_name resolved it: no bulletin
  // may be written over it.
  void add_log(const std::string& resolved, std::size_t slot);

  // The refused file that the name `name` stands for, after its links are followed to their
  // end (link_end), also when that file is not there yet: the same file by the system's
  // identity, or a name in its directory (the same directory by identity, however reached)
  // that DOS took for its name (in any letter case, trailing dots and blanks dropped).
  // Nothing when it stands for none.
  std::optional<RefusedFile> stood_for_by(const std::string& name) const;
  // The refused file that an open file of this identity is; nothing when it is none.
  std::optional<RefusedFile> with_identity(const std::string& identity) const;

 private:
  FileSystem& files_;
  std::vector<RefusedFile> refused_;
};

// The name with its links followed to their end, where the file it stands for is or will be.
std::string link_end(const std::string& name);

// What a name that the program is to read or write as a file is instead, when it is not a
// regular file: "a FIFO", "a character device", "the device COM1", "a directory". Nothing
// when it is a file, or is not there.
std::optional<std::string> not_a_file(const std::string& name);

}  // namespace qlx
