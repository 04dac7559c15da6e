#include "files/file_system.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

class StdioSource final : public ByteSource {
 public:
  explicit StdioSource(std::FILE* file) : file_(file) {}
  ~StdioSource() override { std::fclose(file_); }
  StdioSource(const StdioSource&) = delete;
  StdioSource& operator=(const StdioSource&) = delete;

  std::ptrdiff_t read(char* into, std::size_t size) override {
    errno = 0;
    const std::size_t count = std::fread(into, 1, size, file_);
    if (count == 0 && std::ferror(file_) != 0) return failed(-1);
    return static_cast<std::ptrdiff_t>(count);
  }

  std::optional<SourceFacts> facts() override {
    errno = 0;
    const std::optional<platform::FileFacts> facts = platform::file_facts(file_);
    if (!facts) return failed(std::nullopt);
    return SourceFacts{facts->size, facts->identity};
  }

  std::optional<std::string> read_at(std::uintmax_t offset, std::size_t count) override {
    std::string bytes(count, '\0');
    errno = 0;
    const std::ptrdiff_t got = platform::read_file_at(file_, offset, bytes.data(), count);
    if (got < 0) return failed(std::nullopt);
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
  }

  bool seek(std::uintmax_t offset) override {
    errno = 0;
    return platform::seek_file(file_, offset) || failed(false);
  }

  std::string failure_reason() const override { return reason_; }

 private:
  template <typename Result>
  Result failed(Result result) {
    reason_ = platform::error_text(errno == 0 ? EIO : errno);
    return result;
  }

  std::FILE* file_;
  std::string reason_;
};

// What an append changed in an existing file, so that it can be given back.
struct AppendStart {
  bool existed = false;
  std::uintmax_t cut_at = 0;  // where writing began
  std::string cut_tail;       // the bytes from the mark on, cut off when the file was opened
};

class StdioSink final : public ByteSink {
 public:
  StdioSink(std::FILE* file, std::string name, AppendStart start)
      : file_(file), name_(std::move(name)), start_(std::move(start)), size_(start_.cut_at) {}
  ~StdioSink() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  StdioSink(const StdioSink&) = delete;
  StdioSink& operator=(const StdioSink&) = delete;

  // A write cut short (a full disk) leaves its first bytes in the file: they are cut off
  // again, so that the file ends where it ended before.
  bool write(const char* data, std::size_t size) override {
    if (file_ == nullptr) return false;
    errno = 0;
    if (std::fwrite(data, 1, size, file_) == size) {
      size_ += size;
      return true;
    }
    note_failure();
    platform::truncate_file(file_, size_);
    return false;
  }

  bool cut_back(std::uintmax_t count) override {
    if (file_ == nullptr || count > size_) return false;
    size_ -= count;
    errno = 0;
    return platform::truncate_file(file_, size_) || note_failure();
  }

  bool close() override {
    if (file_ == nullptr) return false;
    errno = 0;
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return (flushed && closed) || note_failure();
  }

  bool sync() override {
    if (file_ == nullptr) return false;
    errno = 0;
    return platform::sync_file(file_) || note_failure();
  }

  std::uintmax_t size() const override { return size_; }
  std::string failure_reason() const override { return reason_; }
  std::string access_note() const override { return access_note_; }
  void note_access(std::string note) { access_note_ = std::move(note); }

  // On the open file: it is cut back to where writing began and gets back the bytes that
  // were cut off there; a file that was made by the open goes again.
  bool undo_append() override {
    if (file_ == nullptr) return false;
    if (!start_.existed) {
      std::fclose(file_);
      file_ = nullptr;
      const int error = platform::remove_file(name_);
      return error == 0 || error == ENOENT;
    }
    bool undone = platform::truncate_file(file_, start_.cut_at);
    if (undone && !start_.cut_tail.empty()) {
      undone = std::fwrite(start_.cut_tail.data(), 1, start_.cut_tail.size(), file_) ==
               start_.cut_tail.size();
    }
    undone = std::fflush(file_) == 0 && undone;
    undone = std::fclose(file_) == 0 && undone;
    file_ = nullptr;
    return undone;
  }

 private:
  // Keeps the system's reason for the call that failed; false.
  bool note_failure() {
    reason_ = platform::error_text(errno == 0 ? EIO : errno);
    return false;
  }

  std::FILE* file_;
  std::string name_;
  AppendStart start_;
  std::uintmax_t size_;  // the length of the file: where it began plus what was written
  std::string reason_;
  std::string access_note_;
};

std::unique_ptr<StdioSink> make_sink(std::FILE* file, std::string name, AppendStart start) {
  if (file == nullptr) return nullptr;
  std::setvbuf(file, nullptr, _IONBF, 0);
  return std::make_unique<StdioSink>(file, std::move(name), std::move(start));
}

// Finds the first end-of-file mark in the last 128 bytes of an open file and cuts the file
// there. Returns false when the file could not be examined or cut.
bool cut_at_mark(std::FILE* file, AppendStart& start) {
  const std::optional<platform::FileFacts> facts = platform::file_facts(file);
  if (!facts) return false;
  start.cut_at = facts->size;
  if (facts->size == 0) return true;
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
  start.cut_at = facts->size - window + mark;
  return platform::truncate_file(file, start.cut_at);
}

// Why a file could not be opened, in the system's words, or what the name is instead.
std::string reason_of(const platform::OpenedFile& opened) {
  if (!opened.not_a_file.empty()) return "it is " + opened.not_a_file + ", not a file";
  return platform::error_text(opened.error == 0 ? EIO : opened.error);
}

class OsFileSystem final : public FileSystem {
 public:
  std::unique_ptr<ByteSource> open_read(const std::string& name) override {
    std::FILE* file = open(name, platform::OpenMode::read, true);
    if (file == nullptr) return nullptr;
    std::setvbuf(file, nullptr, _IONBF, 0);
    return std::make_unique<StdioSource>(file);
  }

  std::unique_ptr<ByteSink> open_write(const std::string& name) override {
    std::FILE* file = open_own(name, platform::OpenMode::write);
    return file == nullptr ? nullptr : make_sink(file, name, {});
  }

  std::unique_ptr<ByteSink> open_new(const std::string& name,
                                     const std::string& access_of) override {
    if (name.empty()) return refuse_empty_name();
    if (const int error = platform::remove_file(name); error != 0 && error != ENOENT) {
      reason_ = platform::error_text(error);
      return nullptr;
    }
    std::FILE* file = open(name, platform::OpenMode::create_new, false);
    if (file == nullptr) return nullptr;
    std::unique_ptr<StdioSink> sink = make_sink(file, name, {});
    if (!access_of.empty() && platform::entry_exists(access_of)) {
      if (const int error = platform::take_access_of(file, access_of); error != 0) {
        sink->note_access(platform::error_text(error));
      }
    }
    return sink;
  }

  std::unique_ptr<ByteSink> open_append(const std::string& name, Links links) override {
    AppendStart start;
    start.existed = platform::entry_exists(name);
    std::FILE* file = links == Links::follow ? open(name, platform::OpenMode::append, true)
                                             : open_own(name, platform::OpenMode::append);
    if (file == nullptr) return nullptr;
    if (!platform::entry_exists(name)) start.existed = false;
    if (!cut_at_mark(file, start)) {
      std::fclose(file);
      reason_ = "its end could not be examined";
      return nullptr;
    }
    return make_sink(file, name, std::move(start));
  }

  RemoveResult remove(const std::string& name) override {
    if (name.empty()) return RemoveResult::missing;
    const int error = platform::remove_file(name);
    if (error == 0) return RemoveResult::removed;
    reason_ = platform::error_text(error);
    return error == ENOENT ? RemoveResult::missing : RemoveResult::failed;
  }

  bool rename(const std::string& from, const std::string& to) override {
    const int error = platform::rename_file(from, to);
    if (error != 0) reason_ = platform::error_text(error);
    return error == 0;
  }

  std::optional<std::string> identity(const std::string& name) override {
    errno = 0;
    std::optional<std::string> identity = platform::file_identity(name);
    if (!identity) failed(0);
    return identity;
  }

  std::optional<bool> exists(const std::string& name) override {
    errno = 0;
    if (platform::entry_kind(name)) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return failed(std::nullopt);
  }

  std::optional<std::uintmax_t> size(const std::string& name) override {
    std::FILE* file = open(name, platform::OpenMode::read, true);
    if (file == nullptr) return std::nullopt;
    errno = 0;
    const std::optional<platform::FileFacts> facts = platform::file_facts(file);
    std::fclose(file);
    if (!facts) return failed(std::nullopt);
    return facts->size;
  }

  bool resize(const std::string& name, std::uintmax_t bytes, Links links) override {
    std::FILE* file = open(name, platform::OpenMode::change, links == Links::follow);
    if (file == nullptr) return false;
    errno = 0;
    const bool cut = platform::truncate_file(file, bytes);
    if (!cut) failed(false);
    return std::fclose(file) == 0 && cut;
  }

  std::optional<std::string> read_at(const std::string& name, std::uintmax_t offset,
                                     std::size_t count) override {
    std::FILE* file = open(name, platform::OpenMode::read, true);
    if (file == nullptr) return std::nullopt;
    std::string part(count, '\0');
    errno = 0;
    const std::ptrdiff_t got = platform::read_file_at(file, offset, part.data(), count);
    std::fclose(file);
    if (got < 0) return failed(std::nullopt);
    part.resize(static_cast<std::size_t>(got));
    return part;
  }

  bool make_directory(const std::string& path) override {
    errno = 0;
    return platform::make_directory(path) || failed(false);
  }

  bool change_directory(const std::string& path) override {
    errno = 0;
    return platform::change_directory(path) || failed(false);
  }

  bool sync_directory(const std::string& path) override {
    const int error = platform::sync_directory(path);
    if (error != 0) reason_ = platform::error_text(error);
    return error == 0;
  }

  std::string failure_reason() const override { return reason_; }

 private:
  std::nullptr_t refuse_empty_name() {
    reason_ = platform::error_text(ENOENT);
    return nullptr;
  }

  // Opens a regular file; nothing, with the reason, when it cannot be opened.
  std::FILE* open(const std::string& name, platform::OpenMode mode, bool through_links) {
    if (name.empty()) return refuse_empty_name();
    const platform::OpenedFile opened = platform::open_file(name, mode, through_links);
    if (opened.file == nullptr) reason_ = reason_of(opened);
    return opened.file;
  }

  // Opens a file of the program's own, never through a link: a name that is a link, or a
  // file with other names too, is removed and the file made anew.
  std::FILE* open_own(const std::string& name, platform::OpenMode mode) {
    if (name.empty()) return refuse_empty_name();
    platform::OpenedFile opened = platform::open_file(name, mode, false);
    if (opened.error == ELOOP || opened.error == EMLINK) {
      if (const int error = platform::remove_file(name); error != 0 && error != ENOENT) {
        reason_ = platform::error_text(error);
        return nullptr;
      }
      opened = platform::open_file(name, platform::OpenMode::create_new, false);
    }
    if (opened.file == nullptr) reason_ = reason_of(opened);
    return opened.file;
  }

  // Keeps the reason for a call that failed (errno) and gives back what the call gives
  // when it fails.
  template <typename Result>
  Result failed(Result result) {
    reason_ = platform::error_text(errno == 0 ? EIO : errno);
    return result;
  }

  std::string reason_;
};

}  // namespace

FileSystem& os_file_system() {
  static OsFileSystem files;
  return files;
}

}  // namespace qlx
