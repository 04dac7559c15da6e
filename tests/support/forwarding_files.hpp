// A file system that passes every call on to another one; test doubles derive from it and
// change only the calls they are about.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "files/file_system.hpp"

namespace qlx::test {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner = os_file_system()) : inner_(inner) {}

  Outcome<std::unique_ptr<ByteSource>> open_read(const std::string& name) override {
    return inner_.open_read(name);
  }
  Outcome<std::unique_ptr<ByteSink>> open_write(const std::string& name) override {
    return inner_.open_write(name);
  }
  Outcome<std::unique_ptr<ByteSink>> open_new(const std::string& name,
                                              const std::string& access_of) override {
    return inner_.open_new(name, access_of);
  }
  Outcome<std::unique_ptr<ByteSink>> open_append(const std::string& name, Links links) override {
    return inner_.open_append(name, links);
  }
  Outcome<RemoveResult> remove(const std::string& name) override { return inner_.remove(name); }
  Outcome<Done> rename(const std::string& from, const std::string& to) override {
    return inner_.rename(from, to);
  }
  Outcome<bool> exists(const std::string& name) override { return inner_.exists(name); }
  Outcome<std::string> identity(const std::string& name) override { return inner_.identity(name); }
  Outcome<std::uintmax_t> size(const std::string& name) override { return inner_.size(name); }
  Outcome<Done> resize(const std::string& name, std::uintmax_t size, Links links) override {
    return inner_.resize(name, size, links);
  }
  Outcome<std::string> read_at(const std::string& name, std::uintmax_t offset,
                               std::size_t count) override {
    return inner_.read_at(name, offset, count);
  }
  Outcome<Done> make_directory(const std::string& path) override {
    return inner_.make_directory(path);
  }
  Outcome<Done> change_directory(const std::string& path) override {
    return inner_.change_directory(path);
  }
  Outcome<Done> sync_directory(const std::string& path) override {
    return inner_.sync_directory(path);
  }

 protected:
  // Held by reference and not owned: the target must outlive this object.
  FileSystem& inner_;
};

// Every call of FileSystem is one that it must pass on: none has a body of its own there.
static_assert(!std::is_abstract_v<ForwardingFileSystem>,
              "ForwardingFileSystem passes on every call of FileSystem");

}  // namespace qlx::test
