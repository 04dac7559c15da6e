/*
 * Puts a step counter in front of another file system: a call first takes a step, and the chosen
 * step reports failure without the inner call being made. Opened files are wrapped so that their
 * reads, writes, syncs and closes draw on the same counter as the calls on the file system itself.
 * The wrappers hold a reference to the FailingFileSystem, which must therefore outlive them.
 */
#include "support/failing_files.hpp"

namespace qlx::test {
namespace {

class CountedSource final : public ByteSource {
 public:
  CountedSource(std::unique_ptr<ByteSource> inner, FailingFileSystem& files)
      : inner_(std::move(inner)), files_(files) {}
  std::ptrdiff_t read(char* into, std::size_t size) override {
    // With fail_at 2, open_read is step 1 and the first read is step 2, which gives -1; the next
    // read is step 3 and goes through.
    return files_.step() ? inner_->read(into, size) : -1;
  }

 private:
  std::unique_ptr<ByteSource> inner_;
  FailingFileSystem& files_;
};

class CountedSink final : public ByteSink {
 public:
  CountedSink(std::unique_ptr<ByteSink> inner, FailingFileSystem& files)
      : inner_(std::move(inner)), files_(files) {}
  bool write(const char* data, std::size_t size) override {
    return files_.step() && inner_->write(data, size);
  }
  bool close() override {
    const bool ok = files_.step();
    // The inner sink is closed even when this step fails, so the real file is not left open;
    // putting ok first would skip that close.
    return inner_->close() && ok;
  }
  bool sync() override { return files_.step() && inner_->sync(); }
  // Undoing and cutting back take no step, so clean-up after a failed write neither fails by
  // injection nor shifts later step numbers.
  bool undo_append() override { return inner_->undo_append(); }
  bool cut_back(std::uintmax_t count) override { return inner_->cut_back(count); }

 private:
  std::unique_ptr<ByteSink> inner_;
  FailingFileSystem& files_;
};

}  // namespace

std::unique_ptr<ByteSource> FailingFileSystem::open_read(const std::string& name) {
  if (!step()) return nullptr;
  auto inner = inner_.open_read(name);
  // The step stays counted when the inner open fails, and no wrapper is made around a null source.
  if (inner == nullptr) return nullptr;
  return std::make_unique<CountedSource>(std::move(inner), *this);
}

std::unique_ptr<ByteSink> FailingFileSystem::open_write(const std::string& name) {
  if (!step()) return nullptr;
  auto inner = inner_.open_write(name);
  if (inner == nullptr) return nullptr;
  return std::make_unique<CountedSink>(std::move(inner), *this);
}

std::unique_ptr<ByteSink> FailingFileSystem::open_append(const std::string& name) {
  if (!step()) return nullptr;
  auto inner = inner_.open_append(name);
  if (inner == nullptr) return nullptr;
  return std::make_unique<CountedSink>(std::move(inner), *this);
}

RemoveResult FailingFileSystem::remove(const std::string& name) {
  return step() ? inner_.remove(name) : RemoveResult::failed;
}

bool FailingFileSystem::rename(const std::string& from, const std::string& to) {
  return step() && inner_.rename(from, to);
}

std::optional<std::uintmax_t> FailingFileSystem::size(const std::string& name) {
  if (!step()) return std::nullopt;
  return inner_.size(name);
}

bool FailingFileSystem::resize(const std::string& name, std::uintmax_t size) {
  return step() && inner_.resize(name, size);
}

std::optional<std::string> FailingFileSystem::read_at(const std::string& name,
                                                      std::uintmax_t offset, std::size_t count) {
  if (!step()) return std::nullopt;
  return inner_.read_at(name, offset, count);
}

bool FailingFileSystem::make_directory(const std::string& path) {
  return step() && inner_.make_directory(path);
}

bool FailingFileSystem::change_directory(const std::string& path) {
  return step() && inner_.change_directory(path);
}

}  // namespace qlx::test
