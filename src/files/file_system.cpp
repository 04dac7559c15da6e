#include "files/file_system.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/platform.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;

class StdioSource final : public ByteSource {
 public:
  explicit StdioSource(std::FILE* file) : file_(file) {}
  ~StdioSource() override { std::fclose(file_); }
  StdioSource(const StdioSource&) = delete;
  StdioSource& operator=(const StdioSource&) = delete;

  std::ptrdiff_t read(char* into, std::size_t size) override {
    errno = 0;
    const std::size_t count = std::fread(into, 1, size, file_);
    if (count == 0 && std::ferror(file_)) return failed(-1);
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

  bool undo_append() override {
    if (file_ != nullptr) {
      std::fclose(file_);
      file_ = nullptr;
    }
    std::error_code error;
    if (!start_.existed) return fs::remove(name_, error) || !fs::exists(name_, error);
    fs::resize_file(name_, start_.cut_at, error);
    if (error) return false;
    if (start_.cut_tail.empty()) return true;
    std::FILE* file = std::fopen(name_.c_str(), "ab");
    if (file == nullptr) return false;
    const bool written = std::fwrite(start_.cut_tail.data(), 1, start_.cut_tail.size(), file) ==
                         start_.cut_tail.size();
    return std::fclose(file) == 0 && written;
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

// Up to `count` bytes of a regular file from `offset` on.
std::optional<std::string> read_part(const std::string& name, std::uintmax_t offset,
                                     std::size_t count) {
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::string part(count, '\0');
  std::size_t got = 0;
  bool read = true;
  if (offset > 0) {
    // Seeking in steps keeps every offset within what fseek takes.
    constexpr std::uintmax_t kStep = std::uintmax_t{1} << 30;
    read = std::fseek(file, 0, SEEK_SET) == 0;
    for (std::uintmax_t left = offset; read && left > 0; left -= std::min(left, kStep)) {
      read = std::fseek(file, static_cast<long>(std::min(left, kStep)), SEEK_CUR) == 0;
    }
  }
  if (read) {
    got = std::fread(part.data(), 1, count, file);
    read = got == count || !std::ferror(file);
  }
  std::fclose(file);
  if (!read) return std::nullopt;
  part.resize(got);
  return part;
}

// The last `count` bytes of a regular file of `size` bytes.
std::optional<std::string> read_tail(const std::string& name, std::uintmax_t size,
                                     std::size_t count) {
  const std::uintmax_t window = std::min<std::uintmax_t>(size, count);
  std::optional<std::string> tail =
      read_part(name, size - window, static_cast<std::size_t>(window));
  if (tail && tail->size() != window) return std::nullopt;
  return tail;
}

// Finds the first end-of-file mark in the last 128 bytes of a regular file and cuts the
// file there. Returns false when the file could not be examined or cut.
bool cut_at_mark(const std::string& name, AppendStart& start) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(name, error);
  start.cut_at = size;
  if (error || size == 0) return !error;
  const std::optional<std::string> tail = read_tail(name, size, kEndOfFileMarkWindow);
  if (!tail) return false;
  const std::size_t mark = tail->find(kEndOfFileMark);
  if (mark == std::string::npos) return true;
  start.cut_tail = tail->substr(mark);
  start.cut_at = size - tail->size() + mark;
  fs::resize_file(name, start.cut_at, error);
  return !error;
}

class OsFileSystem final : public FileSystem {
 public:
  std::unique_ptr<ByteSource> open_read(const std::string& name) override {
    if (!openable(name)) return nullptr;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return failed(nullptr);
    std::setvbuf(file, nullptr, _IONBF, 0);
    return std::make_unique<StdioSource>(file);
  }

  std::unique_ptr<ByteSink> open_write(const std::string& name) override {
    if (!openable(name)) return nullptr;
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) return failed(nullptr);
    return make_sink(file, name, {});
  }

  std::unique_ptr<ByteSink> open_new(const std::string& name,
                                     const std::string& access_of) override {
    if (!openable(name)) return nullptr;
    if (const int error = platform::remove_file(name); error != 0 && error != ENOENT) {
      reason_ = platform::error_text(error);
      return nullptr;
    }
    errno = 0;
    std::FILE* file = platform::create_new_file(name);
    if (file == nullptr) return failed(nullptr);
    std::unique_ptr<StdioSink> sink = make_sink(file, name, {});
    if (!access_of.empty() && platform::entry_exists(access_of)) {
      if (const int error = platform::take_access_of(file, access_of); error != 0) {
        sink->note_access(platform::error_text(error));
      }
    }
    return sink;
  }

  std::unique_ptr<ByteSink> open_append(const std::string& name) override {
    if (!openable(name)) return nullptr;
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    AppendStart start;
    start.existed = fs::exists(status);
    std::FILE* file = std::fopen(name.c_str(), "ab");
    if (file == nullptr) return failed(nullptr);
    if (fs::is_regular_file(status) && !cut_at_mark(name, start)) {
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

  bool same_file(const std::string& first, const std::string& second) override {
    std::error_code error;
    return fs::equivalent(first, second, error) && !error;
  }

  std::optional<bool> exists(const std::string& name) override {
    std::error_code error;
    const bool there = fs::exists(name, error);
    if (error) return failed(std::nullopt, error);
    return there;
  }

  std::optional<std::uintmax_t> size(const std::string& name) override {
    std::error_code error;
    if (!regular_file(name)) return std::nullopt;
    const std::uintmax_t bytes = fs::file_size(name, error);
    if (error) return failed(std::nullopt, error);
    return bytes;
  }

  bool resize(const std::string& name, std::uintmax_t bytes) override {
    std::error_code error;
    if (!regular_file(name)) return false;
    fs::resize_file(name, bytes, error);
    return !error || failed(false, error);
  }

  std::optional<std::string> read_at(const std::string& name, std::uintmax_t offset,
                                     std::size_t count) override {
    if (!regular_file(name)) return std::nullopt;
    errno = 0;
    std::optional<std::string> part = read_part(name, offset, count);
    return part ? part : failed(std::nullopt);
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
  // False, with the reason, for a name that no file can be opened by.
  bool openable(const std::string& name) {
    std::error_code error;
    if (name.empty()) {
      reason_ = platform::error_text(ENOENT);
      return false;
    }
    if (fs::is_directory(name, error)) {
      reason_ = platform::error_text(EISDIR);
      return false;
    }
    return true;
  }

  // True when `name` is a regular file (or a link to one); else false, with the reason.
  bool regular_file(const std::string& name) {
    std::error_code error;
    const fs::file_status status = fs::status(name, error);
    if (fs::is_regular_file(status)) return true;
    if (fs::is_directory(status)) {
      reason_ = platform::error_text(EISDIR);
    } else if (status.type() == fs::file_type::not_found) {
      reason_ = platform::error_text(ENOENT);
    } else if (error) {
      reason_ = error.message();
    } else {
      reason_ = "not a regular file";
    }
    return false;
  }

  // Keeps the reason for a call that failed (errno, or `error` where it is set) and gives
  // back what the call gives when it fails.
  template <typename Result>
  Result failed(Result result, const std::error_code& error = {}) {
    if (error) {
      reason_ = error.message();
    } else if (errno != 0) {
      reason_ = platform::error_text(errno);
    } else {
      reason_ = "not a regular file";
    }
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
