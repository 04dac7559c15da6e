/*
 * Each call that counts as a step first hands its name to take(), which records it and tells
 * whether it is the one to fail. A refused call returns the injected failure, and otherwise the
 * wrapped file system answers and its result is passed on unchanged. Opened files come back inside
 * a Source or a Sink, which report to the same StepFileSystem, so the steps of all open files
 * share one list and one numbering. They hold it by reference, so it must outlive them.
 */
#include "support/step_files.hpp"

namespace qlx::test {

namespace {

Failure injected() {
  return Failure{StepFileSystem::kInjected};
}

}  // namespace

class StepFileSystem::Source final : public ByteSource {
 public:
  // The name of a read step is joined once here and copied into take() at each read; the other
  // steps join theirs when they are called.
  Source(std::unique_ptr<ByteSource> inner, StepFileSystem& files, const std::string& name)
      : inner_(std::move(inner)), files_(files), name_(name), read_("read " + name) {}
  // Each call is a step, also the one that finds the end of the file, so the number of read steps
  // depends on the size the caller asks for.
  Outcome<std::size_t> read(char* into, std::size_t size) override {
    if (!files_.take(read_)) return injected();
    return inner_->read(into, size);
  }
  Outcome<SourceFacts> facts() override {
    if (!files_.take("facts " + name_)) return injected();
    return inner_->facts();
  }
  Outcome<std::string> read_at(std::uintmax_t offset, std::size_t count) override {
    if (!files_.take("read_at " + name_)) return injected();
    return inner_->read_at(offset, count);
  }
  Outcome<Done> seek(std::uintmax_t offset) override {
    if (!files_.take("seek " + name_)) return injected();
    return inner_->seek(offset);
  }

 private:
  std::unique_ptr<ByteSource> inner_;
  StepFileSystem& files_;
  std::string name_;
  std::string read_;
};

class StepFileSystem::Sink final : public ByteSink {
 public:
  Sink(std::unique_ptr<ByteSink> inner, StepFileSystem& files, const std::string& name)
      : inner_(std::move(inner)), files_(files), name_(name) {}
  Outcome<Done> write(const char* data, std::size_t size) override {
    if (!files_.take("write " + name_)) return injected();
    return inner_->write(data, size);
  }
  Outcome<Done> close() override {
    // The step is taken first to get its number, but the inner file is closed either way, so that
    // no file stays open after an injected failure. When the step is the failing one, the inner
    // result is dropped.
    const bool ok = files_.take("close " + name_);
    Outcome<Done> closed = inner_->close();
    if (!ok) return injected();
    return closed;
  }
  Outcome<Done> sync() override {
    if (!files_.take("sync " + name_)) return injected();
    return inner_->sync();
  }
  Outcome<Done> undo_append() override { return inner_->undo_append(); }
  Outcome<Done> cut_back(std::uintmax_t count) override { return inner_->cut_back(count); }
  // Unlike StepFileSystem::size(), asking an open sink for its size takes no step and leaves the
  // numbering as it is.
  std::uintmax_t size() const override { return inner_->size(); }
  std::string access_note() const override { return inner_->access_note(); }

 private:
  std::unique_ptr<ByteSink> inner_;
  StepFileSystem& files_;
  std::string name_;
};

bool StepFileSystem::take(std::string step) {
  // Recorded before the test below, so count() is already this step's number: 1 for the first,
  // which is why a failing number of 0 never matches.
  steps_.push_back(std::move(step));
  // A name, when given, rules out the number. The && raises named_seen_ only on a matching name:
  // with {"write A", 2}, the steps "open_write A", "write A", "write A" leave it at 0, 1 and 2,
  // and the third fails.
  const bool fails = failing_.name.empty()
                         ? count() == failing_.number
                         : steps_.back() == failing_.name && ++named_seen_ == failing_.occurrence;
  // Stays true once set, while the steps after the failing one pass again.
  failed_ = failed_ || fails;
  return !fails;
}

Outcome<bool> StepFileSystem::exists(const std::string& name) {
  if (!take("exists " + name)) return injected();
  return inner_.exists(name);
}

Outcome<Done> StepFileSystem::sync_directory(const std::string& path) {
  if (!take("sync_directory " + path)) return injected();
  return inner_.sync_directory(path);
}

// Takes no step itself: the caller has taken the one for the open. An open that failed in the
// inner file system is handed back as it is, so it counts as a step but does not set failed_.
Outcome<std::unique_ptr<ByteSink>> StepFileSystem::sink(Outcome<std::unique_ptr<ByteSink>> inner,
                                                        const std::string& name) {
  if (!inner) return inner;
  return std::unique_ptr<ByteSink>(std::make_unique<Sink>(std::move(*inner), *this, name));
}

Outcome<std::unique_ptr<ByteSource>> StepFileSystem::open_read(const std::string& name) {
  if (!take("open_read " + name)) return injected();
  Outcome<std::unique_ptr<ByteSource>> inner = inner_.open_read(name);
  if (!inner) return inner;
  return std::unique_ptr<ByteSource>(std::make_unique<Source>(std::move(*inner), *this, name));
}

Outcome<std::unique_ptr<ByteSink>> StepFileSystem::open_write(const std::string& name) {
  if (!take("open_write " + name)) return injected();
  return sink(inner_.open_write(name), name);
}

Outcome<std::unique_ptr<ByteSink>> StepFileSystem::open_new(const std::string& name,
                                                            const std::string& access_of) {
  if (!take("open_new " + name)) return injected();
  return sink(inner_.open_new(name, access_of), name);
}

Outcome<std::unique_ptr<ByteSink>> StepFileSystem::open_append(const std::string& name,
                                                               Links links) {
  if (!take("open_append " + name)) return injected();
  return sink(inner_.open_append(name, links), name);
}

Outcome<RemoveResult> StepFileSystem::remove(const std::string& name) {
  if (!take("remove " + name)) return injected();
  return inner_.remove(name);
}

Outcome<Done> StepFileSystem::rename(const std::string& from, const std::string& to) {
  if (!take("rename " + from + " " + to)) return injected();
  return inner_.rename(from, to);
}

Outcome<std::uintmax_t> StepFileSystem::size(const std::string& name) {
  if (!take("size " + name)) return injected();
  return inner_.size(name);
}

Outcome<Done> StepFileSystem::resize(const std::string& name, std::uintmax_t size, Links links) {
  if (!take("resize " + name)) return injected();
  return inner_.resize(name, size, links);
}

// Shares its step name with read_at on an open source of the same file, so an occurrence of
// "read_at A" is counted over both.
Outcome<std::string> StepFileSystem::read_at(const std::string& name, std::uintmax_t offset,
                                             std::size_t count) {
  if (!take("read_at " + name)) return injected();
  return inner_.read_at(name, offset, count);
}

Outcome<Done> StepFileSystem::make_directory(const std::string& path) {
  if (!take("make_directory " + path)) return injected();
  return inner_.make_directory(path);
}

Outcome<Done> StepFileSystem::change_directory(const std::string& path) {
  if (!take("change_directory " + path)) return injected();
  return inner_.change_directory(path);
}

}  // namespace qlx::test
