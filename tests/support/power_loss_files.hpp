// A file system in memory that can lose power: what was written to a file is on its disk
// only once the file is synced, and a file created, renamed or deleted only once its
// directory is. Power is lost before a chosen change (a numbered call that changes a file
// or a name); from then on nothing reaches the files any more, every call fails, and what
// is left is what was on the disk. The program can be killed so too; then all it did up to
// that change is left.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "files/file_system.hpp"

namespace qlx::test {

class PowerLossFileSystem final : public FileSystem {
 public:
  PowerLossFileSystem() = default;

  // The power goes before the `nth` change from now on (counted from 1).
  void lose_power_at(int nth) {
    lose_before_ = changes_ + nth;
    killed_ = false;
  }
  // The program is killed before the `nth` change from now on.
  void kill_at(int nth) {
    lose_before_ = changes_ + nth;
    killed_ = true;
  }
  // A file that is on the disk already, as a board's logs are.
  void put(const std::string& name, const std::string& bytes);
  // Appends to such a file, on the disk at once.
  void append(const std::string& name, const std::string& bytes);
  // What the file holds now; nothing when there is no such file.
  std::optional<std::string> get(const std::string& name) const;

  // The changes made so far; true once power was lost.
  int changes() const { return changes_; }
  bool power_lost() const { return lost_; }
  // Comes back after a loss of power, when only what reached the disk is there, or after
  // the kill; the files work again, with no more loss of power.
  void restart();

  Outcome<std::unique_ptr<ByteSource>> open_read(const std::string& name) override;
  Outcome<std::unique_ptr<ByteSink>> open_write(const std::string& name) override;
  Outcome<std::unique_ptr<ByteSink>> open_new(const std::string& name, const std::string&) override;
  Outcome<std::unique_ptr<ByteSink>> open_append(const std::string& name, Links) override;
  Outcome<RemoveResult> remove(const std::string& name) override;
  Outcome<Done> rename(const std::string& from, const std::string& to) override;
  Outcome<bool> exists(const std::string& name) override;
  Outcome<std::string> identity(const std::string& name) override;
  Outcome<std::uintmax_t> size(const std::string& name) override;
  Outcome<Done> resize(const std::string& name, std::uintmax_t size, Links) override;
  Outcome<std::string> read_at(const std::string& name, std::uintmax_t offset,
                               std::size_t count) override;
  Outcome<Done> make_directory(const std::string&) override { return Failure{kNoDirectories}; }
  Outcome<Done> change_directory(const std::string&) override { return Failure{kNoDirectories}; }
  Outcome<Done> sync_directory(const std::string& path) override;

  // Why a call fails once the power is off, and why one fails on a missing file.
  static constexpr const char* kPowerOff = "the power is off";
  static constexpr const char* kNoSuchFile = "there is no such file";
  static constexpr const char* kNoDirectories = "it holds no directories";

  struct Node {
    std::string bytes;    // what the file holds
    std::string on_disk;  // what of it would survive a loss of power
  };

 private:
  class Source;
  class Sink;

  // Takes one change; false when the power is gone, or goes now.
  bool change();
  std::shared_ptr<Node> find(const std::string& name) const;
  // The file of that name, or why it cannot be reached: the power is off, or it is missing.
  Outcome<std::shared_ptr<Node>> reach(const std::string& name) const;
  // A new sink on `node`, once a change is taken.
  Outcome<std::unique_ptr<ByteSink>> sink(std::shared_ptr<Node> node, const std::string& name,
                                          std::optional<std::string> before);

  std::map<std::string, std::shared_ptr<Node>> names_;
  std::map<std::string, std::shared_ptr<Node>> names_on_disk_;
  int lose_before_ = 0;
  bool killed_ = false;
  int changes_ = 0;
  bool lost_ = false;
};

}  // namespace qlx::test
