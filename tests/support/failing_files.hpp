// A file system that fails one chosen step and passes every other to the OS's files.
#pragma once

#include <memory>
#include <string>

#include "files/file_system.hpp"

namespace qlx::test {

class FailingFileSystem final : public FileSystem {
 public:
  // Step `fail_at` (counted from 1 over every call, reads and writes included) fails; 0
  // fails none.
  explicit FailingFileSystem(int fail_at, FileSystem& inner = os_file_system())
      : inner_(inner), fail_at_(fail_at) {}

  // The number of steps taken so far.
  int steps() const { return steps_; }
  // True when the chosen step has been reached (and failed).
  bool failed() const { return fail_at_ != 0 && steps_ >= fail_at_; }
  // Counts one step; false when it is the one to fail.
  bool step() { return ++steps_ != fail_at_; }

  std::unique_ptr<ByteSource> open_read(const std::string& name) override;
  std::unique_ptr<ByteSink> open_write(const std::string& name) override;
  std::unique_ptr<ByteSink> open_append(const std::string& name) override;
  RemoveResult remove(const std::string& name) override;
  bool rename(const std::string& from, const std::string& to) override;
  bool exists(const std::string& name) override { return inner_.exists(name); }
  std::optional<std::uintmax_t> size(const std::string& name) override;
  bool resize(const std::string& name, std::uintmax_t size) override;
  std::optional<std::string> read_at(const std::string& name, std::uintmax_t offset,
                                     std::size_t count) override;
  bool make_directory(const std::string& path) override;
  bool change_directory(const std::string& path) override;

 private:
  FileSystem& inner_;
  int fail_at_;
  int steps_ = 0;
};

}  // namespace qlx::test
