#include "support/step_files.hpp"

namespace qlx::test {

class StepFileSystem::Source final : public ByteSource {
 public:
  Source(std::unique_ptr<ByteSource> inner, StepFileSystem& files, const std::string& name)
      : inner_(std::move(inner)), files_(files), read_("read " + name) {}
  std::ptrdiff_t read(char* into, std::size_t size) override {
    return files_.take(read_) ? inner_->read(into, size) : -1;
  }

 private:
  std::unique_ptr<ByteSource> inner_;
  StepFileSystem& files_;
  std::string read_;
};

class StepFileSystem::Sink final : public ByteSink {
 public:
  Sink(std::unique_ptr<ByteSink> inner, StepFileSystem& files, const std::string& name)
      : inner_(std::move(inner)), files_(files), name_(name) {}
  bool write(const char* data, std::size_t size) override {
    return files_.take("write " + name_) && inner_->write(data, size);
  }
  bool close() override {
    const bool ok = files_.take("close " + name_);
    return inner_->close() && ok;
  }
  bool sync() override { return files_.take("sync " + name_) && inner_->sync(); }
  bool undo_append() override { return inner_->undo_append(); }
  bool cut_back(std::uintmax_t count) override { return inner_->cut_back(count); }

 private:
  std::unique_ptr<ByteSink> inner_;
  StepFileSystem& files_;
  std::string name_;
};

bool StepFileSystem::take(std::string step) {
  steps_.push_back(std::move(step));
  const bool fails = failing_.name.empty()
                         ? count() == failing_.number
                         : steps_.back() == failing_.name && ++named_seen_ == failing_.occurrence;
  failed_ = failed_ || fails;
  return !fails;
}

std::unique_ptr<ByteSink> StepFileSystem::sink(std::unique_ptr<ByteSink> inner,
                                               const std::string& name) {
  if (inner == nullptr) return nullptr;
  return std::make_unique<Sink>(std::move(inner), *this, name);
}

std::unique_ptr<ByteSource> StepFileSystem::open_read(const std::string& name) {
  if (!take("open_read " + name)) return nullptr;
  auto inner = inner_.open_read(name);
  if (inner == nullptr) return nullptr;
  return std::make_unique<Source>(std::move(inner), *this, name);
}

std::unique_ptr<ByteSink> StepFileSystem::open_write(const std::string& name) {
  if (!take("open_write " + name)) return nullptr;
  return sink(inner_.open_write(name), name);
}

std::unique_ptr<ByteSink> StepFileSystem::open_append(const std::string& name) {
  if (!take("open_append " + name)) return nullptr;
  return sink(inner_.open_append(name), name);
}

RemoveResult StepFileSystem::remove(const std::string& name) {
  return take("remove " + name) ? inner_.remove(name) : RemoveResult::failed;
}

bool StepFileSystem::rename(const std::string& from, const std::string& to) {
  return take("rename " + from + " " + to) && inner_.rename(from, to);
}

std::optional<std::uintmax_t> StepFileSystem::size(const std::string& name) {
  if (!take("size " + name)) return std::nullopt;
  return inner_.size(name);
}

bool StepFileSystem::resize(const std::string& name, std::uintmax_t size) {
  return take("resize " + name) && inner_.resize(name, size);
}

std::optional<std::string> StepFileSystem::read_at(const std::string& name, std::uintmax_t offset,
                                                   std::size_t count) {
  if (!take("read_at " + name)) return std::nullopt;
  return inner_.read_at(name, offset, count);
}

bool StepFileSystem::make_directory(const std::string& path) {
  return take("make_directory " + path) && inner_.make_directory(path);
}

bool StepFileSystem::change_directory(const std::string& path) {
  return take("change_directory " + path) && inner_.change_directory(path);
}

}  // namespace qlx::test
