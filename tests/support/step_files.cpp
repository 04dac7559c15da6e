#include "support/step_files.hpp"

namespace qlx::test {

namespace {

constexpr const char* kInjected = "the test failed this step";

}  // namespace

class StepFileSystem::Source final : public ByteSource {
 public:
  Source(std::unique_ptr<ByteSource> inner, StepFileSystem& files, const std::string& name)
      : inner_(std::move(inner)), files_(files), name_(name), read_("read " + name) {}
  std::ptrdiff_t read(char* into, std::size_t size) override {
    return step(read_) ? inner_->read(into, size) : -1;
  }
  std::optional<SourceFacts> facts() override {
    if (!step("facts " + name_)) return std::nullopt;
    return inner_->facts();
  }
  std::optional<std::string> read_at(std::uintmax_t offset, std::size_t count) override {
    if (!step("read_at " + name_)) return std::nullopt;
    return inner_->read_at(offset, count);
  }
  bool seek(std::uintmax_t offset) override {
    return step("seek " + name_) && inner_->seek(offset);
  }
  std::string failure_reason() const override {
    return injected_ ? kInjected : inner_->failure_reason();
  }

 private:
  bool step(const std::string& name) {
    injected_ = !files_.take(name);
    return !injected_;
  }

  std::unique_ptr<ByteSource> inner_;
  StepFileSystem& files_;
  std::string name_;
  std::string read_;
  bool injected_ = false;
};

class StepFileSystem::Sink final : public ByteSink {
 public:
  Sink(std::unique_ptr<ByteSink> inner, StepFileSystem& files, const std::string& name)
      : inner_(std::move(inner)), files_(files), name_(name) {}
  bool write(const char* data, std::size_t size) override {
    return step("write " + name_) && inner_->write(data, size);
  }
  bool close() override {
    const bool ok = step("close " + name_);
    return inner_->close() && ok;
  }
  bool sync() override { return step("sync " + name_) && inner_->sync(); }
  bool undo_append() override { return inner_->undo_append(); }
  bool cut_back(std::uintmax_t count) override { return inner_->cut_back(count); }
  std::uintmax_t size() const override { return inner_->size(); }
  std::string failure_reason() const override {
    return injected_ ? kInjected : inner_->failure_reason();
  }
  std::string access_note() const override { return inner_->access_note(); }

 private:
  bool step(const std::string& name) {
    injected_ = !files_.take(name);
    return !injected_;
  }

  std::unique_ptr<ByteSink> inner_;
  StepFileSystem& files_;
  std::string name_;
  bool injected_ = false;
};

bool StepFileSystem::take(std::string step) {
  steps_.push_back(std::move(step));
  const bool fails = failing_.name.empty()
                         ? count() == failing_.number
                         : steps_.back() == failing_.name && ++named_seen_ == failing_.occurrence;
  failed_ = failed_ || fails;
  injected_last_ = fails;
  return !fails;
}

std::string StepFileSystem::failure_reason() const {
  return injected_last_ ? kInjected : inner_.failure_reason();
}

std::optional<bool> StepFileSystem::exists(const std::string& name) {
  if (!take("exists " + name)) return std::nullopt;
  return inner_.exists(name);
}

bool StepFileSystem::sync_directory(const std::string& path) {
  return take("sync_directory " + path) && inner_.sync_directory(path);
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

std::unique_ptr<ByteSink> StepFileSystem::open_new(const std::string& name,
                                                   const std::string& access_of) {
  if (!take("open_new " + name)) return nullptr;
  return sink(inner_.open_new(name, access_of), name);
}

std::unique_ptr<ByteSink> StepFileSystem::open_append(const std::string& name, Links links) {
  if (!take("open_append " + name)) return nullptr;
  return sink(inner_.open_append(name, links), name);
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

bool StepFileSystem::resize(const std::string& name, std::uintmax_t size, Links links) {
  return take("resize " + name) && inner_.resize(name, size, links);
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
