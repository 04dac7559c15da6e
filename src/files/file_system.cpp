/*
 * Carries out the program's file work on C streams and platform calls, and gives each failure back
 * as a value with the system's reason. The file system object opens a file, checks the result and
 * hands the stream to a source or a sink, which owns it from then on. Appending first cuts the
 * file at an end-of-file mark and remembers what was cut, so that the sink can later restore it.
 * Most calls report through errno, which is set to 0 before them and read before any other call
 * can change it.
 */
#include "files/file_system.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

// The system's reason for the call that just failed, from errno.
Failure failure_from_errno() {
  // A call can fail without setting errno. Since callers set it to 0 first, that shows here as 0
  // and becomes an input/output error instead of a reason that speaks of success.
  return Failure{platform::error_text(errno == 0 ? EIO : errno)};
}

// The system's reason for an error number.
Failure failure_of(int error) {
  return Failure{platform::error_text(error)};
}

// Owns the stream and closes it when destroyed; copying is ruled out because two owners would
// close it twice.
class StdioSource final : public ByteSource {
 public:
  explicit StdioSource(std::FILE* file) : file_(file) {}
  ~StdioSource() override { std::fclose(file_); }
  StdioSource(const StdioSource&) = delete;
  StdioSource& operator=(const StdioSource&) = delete;

  Outcome<std::size_t> read(char* into, std::size_t size) override {
    errno = 0;
    const std::size_t count = std::fread(into, 1, size, file_);
    // Bytes that arrived before an error are still handed over. The stream's error flag stays set,
    // so a later read that gets nothing reports the failure; a count of 0 without the flag is the
    // end of the file.
    if (count == 0 && std::ferror(file_) != 0) return failure_from_errno();
    return count;
  }

  Outcome<SourceFacts> facts() override {
    errno = 0;
    const std::optional<platform::FileFacts> facts = platform::file_facts(file_);
    if (!facts) return failure_from_errno();
    return SourceFacts{facts->size, facts->identity};
  }

  Outcome<std::string> read_at(std::uintmax_t offset, std::size_t count) override {
    std::string bytes(count, '\0');
    errno = 0;
    const std::ptrdiff_t got = platform::read_file_at(file_, offset, bytes.data(), count);
    if (got < 0) return failure_from_errno();
    // Near the end of the file fewer bytes come than were asked for: 10 wanted with 4 left gives a
    // text of 4, not one padded with NUL bytes.
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
  }

  Outcome<Done> seek(std::uintmax_t offset) override {
    errno = 0;
    if (!platform::seek_file(file_, offset)) return failure_from_errno();
    return Done{};
  }

 private:
  std::FILE* file_;
};

// What an append changed in an existing file, so that it can be given back.
struct AppendStart {
  bool existed = false;
  std::uintmax_t cut_at = 0;  // where writing began
  std::string cut_tail;       // the bytes from the mark on, cut off when the file was opened
};

// Writes to a stream it owns until close or undo_append, which set file_ to null; after that the
// operations on the file answer that it is not open, and the destructor has nothing left to close.
// size_ follows the length after each complete write, and is the length to which a failed write is
// cut back.
class StdioSink final : public ByteSink {
 public:
  // size_ is taken from the member start_, which must therefore stay declared before size_:
  // members are initialised in the order of their declaration, not of this list.
  StdioSink(std::FILE* file, std::string name, AppendStart start)
      : file_(file), name_(std::move(name)), start_(std::move(start)), size_(start_.cut_at) {}
  ~StdioSink() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  StdioSink(const StdioSink&) = delete;
  StdioSink& operator=(const StdioSink&) = delete;

  // A write cut short (a full disk) leaves its first bytes in the file: they are cut off
  // again, so that the file ends where it ended before.
  Outcome<Done> write(const char* data, std::size_t size) override {
    if (file_ == nullptr) return not_open();
    errno = 0;
    if (std::fwrite(data, 1, size, file_) == size) {
      size_ += size;
      return Done{};
    }
    // The reason is taken before the truncation, which may change errno.
    Failure failure = failure_from_errno();
    platform::truncate_file(file_, size_);
    return failure;
  }

  Outcome<Done> cut_back(std::uintmax_t count) override {
    if (file_ == nullptr) return not_open();
    // The lengths are unsigned: without this check, taking 5 from 3 would wrap to a huge length.
    if (count > size_) return Failure{"it holds fewer bytes"};
    size_ -= count;
    errno = 0;
    if (!platform::truncate_file(file_, size_)) return failure_from_errno();
    return Done{};
  }

  Outcome<Done> close() override {
    if (file_ == nullptr) return not_open();
    errno = 0;
    // The flush has its own result, so that bytes that could not be written are reported even when
    // the close succeeds. file_ is cleared in either case, because a stream may not be used again
    // after fclose, even a failed one.
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed || !closed) return failure_from_errno();
    return Done{};
  }

  Outcome<Done> sync() override {
    if (file_ == nullptr) return not_open();
    errno = 0;
    if (!platform::sync_file(file_)) return failure_from_errno();
    return Done{};
  }

  std::uintmax_t size() const override { return size_; }
  std::string access_note() const override { return access_note_; }
  void note_access(std::string note) { access_note_ = std::move(note); }

  // On the open file: it is cut back to where writing began and gets back the bytes that
  // were cut off there; a file that was made by the open goes again.
  Outcome<Done> undo_append() override {
    if (file_ == nullptr) return not_open();
    // Sinks made by open_write and open_new carry a default AppendStart, so for them too this
    // removes the file. A file that is already gone counts as undone.
    if (!start_.existed) {
      std::fclose(file_);
      file_ = nullptr;
      const int error = platform::remove_file(name_);
      if (error != 0 && error != ENOENT) return failure_of(error);
      return Done{};
    }
    errno = 0;
    bool undone = platform::truncate_file(file_, start_.cut_at);
    if (undone && !start_.cut_tail.empty()) {
      undone = std::fwrite(start_.cut_tail.data(), 1, start_.cut_tail.size(), file_) ==
               start_.cut_tail.size();
    }
    // Each call stands before "&& undone" so that it runs even after an earlier step failed. The
    // other way round, a failed truncation would skip fclose and leave the stream open.
    undone = std::fflush(file_) == 0 && undone;
    undone = std::fclose(file_) == 0 && undone;
    file_ = nullptr;
    if (!undone) return failure_from_errno();
    return Done{};
  }

 private:
  static Failure not_open() { return Failure{"it is not open"}; }

  std::FILE* file_;
  std::string name_;
  AppendStart start_;
  std::uintmax_t size_;  // the length of the file: where it began plus what was written
  std::string access_note_;
};

std::unique_ptr<StdioSink> make_sink(std::FILE* file, std::string name, AppendStart start) {
  // Without a buffer, fwrite passes the bytes to the system at once: a full disk shows in the
  // write that met it, and no bytes are left waiting that a later flush would put behind a
  // truncated end.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return std::make_unique<StdioSink>(file, std::move(name), std::move(start));
}

// Finds the first end-of-file mark in the last 128 bytes of an open file and cuts the file
// there. Returns false when the file could not be examined or cut.
bool cut_at_mark(std::FILE* file, AppendStart& start) {
  const std::optional<platform::FileFacts> facts = platform::file_facts(file);
  if (!facts) return false;
  // Without a mark, writing begins at the old end and cut_tail stays empty.
  start.cut_at = facts->size;
  if (facts->size == 0) return true;
  // The smaller of the two is chosen in the wider type, so a file too long for size_t does not
  // lose its high bits before the comparison.
  const std::size_t window =
      static_cast<std::size_t>(std::min<std::uintmax_t>(facts->size, kEndOfFileMarkWindow));
  std::string tail(window, '\0');
  if (platform::read_file_at(file, facts->size - window, tail.data(), window) !=
      static_cast<std::ptrdiff_t>(window)) {
    return false;
  }
  const std::size_t mark = tail.find(kEndOfFileMark);
  if (mark == std::string::npos) return true;
  start.cut_tail = tail.substr(mark);
  // The mark's place in the window becomes a place in the file. With 1000 bytes, a window of 128
  // and the mark at 100 in it, the cut is at 1000 - 128 + 100 = 972, and cut_tail holds the last
  // 28 bytes.
  start.cut_at = facts->size - window + mark;
  return platform::truncate_file(file, start.cut_at);
}

// Why a file could not be opened, in the system's words, or what the name is instead.
Failure failure_of(const platform::OpenedFile& opened) {
  if (!opened.not_a_file.empty()) return Failure{"it is " + opened.not_a_file + ", not a file"};
  return failure_of(opened.error == 0 ? EIO : opened.error);
}

// An open file, or why it could not be opened.
using Opened = Outcome<std::FILE*>;

// An empty name gets the reason of a file that does not exist, without a call to the system.
Failure no_name() {
  return failure_of(ENOENT);
}

// Opens a regular file.
Opened open(const std::string& name, platform::OpenMode mode, bool through_links) {
  if (name.empty()) return no_name();
  const platform::OpenedFile opened = platform::open_file(name, mode, through_links);
  if (opened.file == nullptr) return failure_of(opened);
  return opened.file;
}

// Opens a file of the program's own, never through a link: a name that is a link, or a
// file with other names too, is removed and the file made anew.
Opened open_own(const std::string& name, platform::OpenMode mode) {
  if (name.empty()) return no_name();
  platform::OpenedFile opened = platform::open_file(name, mode, false);
  if (opened.error == ELOOP || opened.error == EMLINK) {
    // ENOENT is no failure here: the name is to be gone, whoever removed it.
    if (const int error = platform::remove_file(name); error != 0 && error != ENOENT) {
      return failure_of(error);
    }
    opened = platform::open_file(name, platform::OpenMode::create_new, false);
  }
  if (opened.file == nullptr) return failure_of(opened);
  return opened.file;
}

class OsFileSystem final : public FileSystem {
 public:
  Outcome<std::unique_ptr<ByteSource>> open_read(const std::string& name) override {
    const Opened file = open(name, platform::OpenMode::read, true);
    if (!file) return Failure{file.reason()};
    // With no bytes read ahead in the stream, seek and read_at, which go through the platform,
    // have no stale buffer to reckon with.
    std::setvbuf(*file, nullptr, _IONBF, 0);
    return std::unique_ptr<ByteSource>(std::make_unique<StdioSource>(*file));
  }

  Outcome<std::unique_ptr<ByteSink>> open_write(const std::string& name) override {
    const Opened file = open_own(name, platform::OpenMode::write);
    if (!file) return Failure{file.reason()};
    return std::unique_ptr<ByteSink>(make_sink(*file, name, {}));
  }

  Outcome<std::unique_ptr<ByteSink>> open_new(const std::string& name,
                                              const std::string& access_of) override {
    if (name.empty()) return no_name();
    // The old entry is removed rather than emptied, so the new file shares nothing with other
    // names of the old one. When the creation then fails, the old entry is not brought back.
    if (const int error = platform::remove_file(name); error != 0 && error != ENOENT) {
      return failure_of(error);
    }
    const Opened file = open(name, platform::OpenMode::create_new, false);
    if (!file) return Failure{file.reason()};
    std::unique_ptr<StdioSink> sink = make_sink(*file, name, {});
    if (!access_of.empty() && platform::entry_exists(access_of)) {
      // Failing to take over the access rights does not fail the open: the sink is returned all
      // the same, and the reason waits in access_note for the caller to ask for.
      if (const int error = platform::take_access_of(*file, access_of); error != 0) {
        sink->note_access(platform::error_text(error));
      }
    }
    return std::unique_ptr<ByteSink>(std::move(sink));
  }

  Outcome<std::unique_ptr<ByteSink>> open_append(const std::string& name, Links links) override {
    AppendStart start;
    start.existed = platform::entry_exists(name);
    const Opened file = links == Links::follow ? open(name, platform::OpenMode::append, true)
                                               : open_own(name, platform::OpenMode::append);
    if (!file) return Failure{file.reason()};
    if (!platform::entry_exists(name)) start.existed = false;
    if (!cut_at_mark(*file, start)) {
      // No sink owns the stream yet, so it has to be closed by hand on this way out.
      std::fclose(*file);
      return Failure{"its end could not be examined"};
    }
    return std::unique_ptr<ByteSink>(make_sink(*file, name, std::move(start)));
  }

  Outcome<RemoveResult> remove(const std::string& name) override {
    // An empty name can have no file, so it is reported as missing, not as a failure.
    if (name.empty()) return RemoveResult::missing;
    const int error = platform::remove_file(name);
    if (error == 0) return RemoveResult::removed;
    if (error == ENOENT) return RemoveResult::missing;
    return failure_of(error);
  }

  Outcome<Done> rename(const std::string& from, const std::string& to) override {
    return done_unless(platform::rename_file(from, to));
  }

  Outcome<std::string> identity(const std::string& name) override {
    errno = 0;
    std::optional<std::string> identity = platform::file_identity(name);
    if (!identity) return failure_from_errno();
    return std::move(*identity);
  }

  Outcome<bool> exists(const std::string& name) override {
    errno = 0;
    if (platform::entry_kind(name)) return true;
    // ENOTDIR means that a part of the path before the last is no directory, so nothing can be
    // there. Other errors, such as a directory that may not be searched, leave the question open
    // and are given as failures, not as "no".
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return failure_from_errno();
  }

  Outcome<std::uintmax_t> size(const std::string& name) override {
    const Opened file = open(name, platform::OpenMode::read, true);
    if (!file) return Failure{file.reason()};
    errno = 0;
    const std::optional<platform::FileFacts> facts = platform::file_facts(*file);
    // Taken before fclose can change errno. On success it holds a meaningless reason and is
    // dropped.
    Failure failure = failure_from_errno();
    std::fclose(*file);
    if (!facts) return failure;
    return facts->size;
  }

  Outcome<Done> resize(const std::string& name, std::uintmax_t bytes, Links links) override {
    // Opened with open and not open_own: a name that is a link is never replaced by a new, empty
    // file here.
    const Opened file = open(name, platform::OpenMode::change, links == Links::follow);
    if (!file) return Failure{file.reason()};
    errno = 0;
    const bool cut = platform::truncate_file(*file, bytes);
    Failure failure = failure_from_errno();
    const bool closed = std::fclose(*file) == 0;
    if (!cut) return failure;
    // A failed cut is reported ahead of a failed close, since its reason was saved first; the
    // close's own failure counts only when the cut succeeded.
    if (!closed) return failure_from_errno();
    return Done{};
  }

  Outcome<std::string> read_at(const std::string& name, std::uintmax_t offset,
                               std::size_t count) override {
    const Opened file = open(name, platform::OpenMode::read, true);
    if (!file) return Failure{file.reason()};
    std::string part(count, '\0');
    errno = 0;
    const std::ptrdiff_t got = platform::read_file_at(*file, offset, part.data(), count);
    Failure failure = failure_from_errno();
    std::fclose(*file);
    if (got < 0) return failure;
    // Trimmed to what was read; an offset at the end of the file gives an empty text, not a
    // failure.
    part.resize(static_cast<std::size_t>(got));
    return part;
  }

  Outcome<Done> make_directory(const std::string& path) override {
    errno = 0;
    if (!platform::make_directory(path)) return failure_from_errno();
    return Done{};
  }

  Outcome<Done> change_directory(const std::string& path) override {
    errno = 0;
    // The current directory belongs to the whole process, so relative names used later, by other
    // objects too, start from the new place.
    if (!platform::change_directory(path)) return failure_from_errno();
    return Done{};
  }

  Outcome<Done> sync_directory(const std::string& path) override {
    return done_unless(platform::sync_directory(path));
  }

 private:
  // Done when the system's call gave no error number, else its failure.
  static Outcome<Done> done_unless(int error) {
    if (error != 0) return failure_of(error);
    return Done{};
  }
};

}  // namespace

FileSystem& os_file_system() {
  // Made at the first call and shared by all callers; it holds no data of its own, so one caller's
  // use leaves nothing behind in it for another.
  static OsFileSystem files;
  return files;
}

}  // namespace qlx
