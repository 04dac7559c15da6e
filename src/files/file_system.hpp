// The file calls of the program. The OS's files are one implementation; a test can put in
// another, for example one that fails a chosen call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "text/byte_source.hpp"

namespace qlx {

// Where bytes go: a file open for writing or appending.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Writes all of `data`, or fails: a write that fails leaves the file as it was before
  // the call, with no part of `data` in it.
  virtual Outcome<Done> write(const char* data, std::size_t size) = 0;
  // Cuts the last `count` bytes written through this sink off the file again.
  virtual Outcome<Done> cut_back(std::uintmax_t count) = 0;
  virtual Outcome<Done> close() = 0;
  // Writes what was written so far through to the disk.
  virtual Outcome<Done> sync() = 0;
  // For a file opened for appending: closes it and gives it back exactly what it held
  // before it was opened.
  virtual Outcome<Done> undo_append() = 0;
  // The length of the file as far as this sink knows it: what it held where writing began,
  // and what was written since.
  virtual std::uintmax_t size() const = 0;
  // For a file made by FileSystem::open_new in the image of another: why it could not take
  // all of that file's access (its owner, say), in the system's words; empty when it did.
  virtual std::string access_note() const { return {}; }
};

// What a remove found: the file, which it deleted, or no file of that name.
enum class RemoveResult { removed, missing };

// Whether a step that writes a file may go through a link to the file it leads to. The
// sysop's own links (SPEEDATA.TXT kept elsewhere, say) are followed; a file the program
// makes for itself is never written through one.
enum class Links { follow, refuse };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Every call gives its value or why it failed, in the system's words.
  //
  // Only a regular file opens, and no open waits on a device or a FIFO: the reason of
  // another name says what it is.
  virtual Outcome<std::unique_ptr<ByteSource>> open_read(const std::string& name) = 0;
  // Creates the file, or empties the one that exists, never through a link.
  virtual Outcome<std::unique_ptr<ByteSink>> open_write(const std::string& name) = 0;
  // Creates a file of the program's own anew, never through a link: a stale entry of that
  // name goes first (a link itself, never the file it leads to), then the file is created
  // exclusively. When `access_of` names an existing file, the new one gets its mode, owner
  // and group as far as the system lets it (see ByteSink::access_note).
  virtual Outcome<std::unique_ptr<ByteSink>> open_new(const std::string& name,
                                                      const std::string& access_of) = 0;
  // Creates a missing file. In an existing one, writing begins at the first end-of-file
  // mark (code 26) within its last 128 bytes, where the file is cut, or else at its end.
  // With Links::refuse, a name that is a link, or a file with other names too, is no file of
  // the program's own: it is removed (the link, never the file it leads to), and the file is
  // made anew.
  virtual Outcome<std::unique_ptr<ByteSink>> open_append(const std::string& name, Links links) = 0;
  // Deletes a file (never a directory). `missing` only when there is no file of that name;
  // any other error is a failure.
  virtual Outcome<RemoveResult> remove(const std::string& name) = 0;
  // Gives `from` the name `to`, replacing a file of that name in one step.
  virtual Outcome<Done> rename(const std::string& from, const std::string& to) = 0;
  // Whether a file of that name exists; a failure when the system cannot tell.
  virtual Outcome<bool> exists(const std::string& name) = 0;
  // What identifies the file of that name (a directory too, its links followed) while it
  // exists, as the identity of an open file (SourceFacts) gives it.
  virtual Outcome<std::string> identity(const std::string& name) = 0;
  // True when both names are one and the same existing file, however they are spelt.
  bool same_file(const std::string& first, const std::string& second) {
    const Outcome<std::string> one = identity(first);
    const Outcome<std::string> other = identity(second);
    return one && other && *one == *other;
  }
  // The size of a regular file in bytes.
  virtual Outcome<std::uintmax_t> size(const std::string& name) = 0;
  // Cuts a regular file to `size` bytes (or lengthens it with NULs); with Links::refuse, not
  // through a link.
  virtual Outcome<Done> resize(const std::string& name, std::uintmax_t size, Links links) = 0;
  // Up to `count` bytes of a regular file from byte `offset` on (fewer at its end).
  virtual Outcome<std::string> read_at(const std::string& name, std::uintmax_t offset,
                                       std::size_t count) = 0;
  virtual Outcome<Done> make_directory(const std::string& path) = 0;
  virtual Outcome<Done> change_directory(const std::string& path) = 0;
  // Writes the entries of a directory through to the disk: files created, renamed or
  // deleted in it stay so after a loss of power.
  virtual Outcome<Done> sync_directory(const std::string& path) = 0;
};

// The operating system's files.
FileSystem& os_file_system();

}  // namespace qlx
