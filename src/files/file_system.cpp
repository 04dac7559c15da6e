#include "files/file_system.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/platform.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMarkWindow = 128;

class StdioSource final : public ByteSource {
 public:
  explicit StdioSource(std::FILE* file) : file_(file) {}
  ~StdioSource() override { std::fclose(file_); }
  StdioSource(const StdioSource&) = delete;
  StdioSource& operator=(const StdioSource&) = delete;

  std::ptrdiff_t read(char* into, std::size_t size) override {
    const std::size_t count = std::fread(into, 1, size, file_);
    if (count == 0 && std::ferror(file_)) return -1;
    return static_cast<std::ptrdiff_t>(count);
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
    if (std::fwrite(data, 1, size, file_) == size) {
      size_ += size;
      return true;
    }
    platform::truncate_file(file_, size_);
    return false;
  }

  bool cut_back(std::uintmax_t count) override {
    if (file_ == nullptr || count > size_) return false;
    size_ -= count;
    return platform::truncate_file(file_, size_);
  }

  bool close() override {
    if (file_ == nullptr) return false;
    const bool flushed = std::fflush(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed;
  }

  bool sync() override { return file_ != nullptr && platform::sync_file(file_); }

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
  std::FILE* file_;
  std::string name_;
  AppendStart start_;
  std::uintmax_t size_;  // the length of the file: where it began plus what was written
};

std::unique_ptr<ByteSink> make_sink(std::FILE* file, std::string name, AppendStart start) {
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
  const std::optional<std::string> tail = read_tail(name, size, kMarkWindow);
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
    std::error_code error;
    if (name.empty() || fs::is_directory(name, error)) return nullptr;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return nullptr;
    std::setvbuf(file, nullptr, _IONBF, 0);
    return std::make_unique<StdioSource>(file);
  }

  std::unique_ptr<ByteSink> open_write(const std::string& name) override {
    std::error_code error;
    if (name.empty() || fs::is_directory(name, error)) return nullptr;
    return make_sink(std::fopen(name.c_str(), "wb"), name, {});
  }

  std::unique_ptr<ByteSink> open_append(const std::string& name) override {
    std::error_code error;
    if (name.empty()) return nullptr;
    const fs::file_status status = fs::status(name, error);
    if (fs::is_directory(status)) return nullptr;
    AppendStart start;
    start.existed = fs::exists(status);
    std::FILE* file = std::fopen(name.c_str(), "ab");
    if (file != nullptr && fs::is_regular_file(status) && !cut_at_mark(name, start)) {
      std::fclose(file);
      return nullptr;
    }
    return make_sink(file, name, std::move(start));
  }

  RemoveResult remove(const std::string& name) override {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(name, error);
    if (name.empty() || !fs::exists(status)) return RemoveResult::missing;
    if (fs::is_directory(status)) return RemoveResult::failed;
    return fs::remove(name, error) ? RemoveResult::removed : RemoveResult::failed;
  }

  bool rename(const std::string& from, const std::string& to) override {
    std::error_code error;
    fs::rename(from, to, error);
    return !error;
  }

  bool same_file(const std::string& first, const std::string& second) override {
    std::error_code error;
    return fs::equivalent(first, second, error) && !error;
  }

  bool exists(const std::string& name) override {
    std::error_code error;
    return fs::exists(name, error);
  }

  std::optional<std::uintmax_t> size(const std::string& name) override {
    std::error_code error;
    if (!fs::is_regular_file(name, error)) return std::nullopt;
    const std::uintmax_t bytes = fs::file_size(name, error);
    if (error) return std::nullopt;
    return bytes;
  }

  bool resize(const std::string& name, std::uintmax_t bytes) override {
    std::error_code error;
    if (!fs::is_regular_file(name, error)) return false;
    fs::resize_file(name, bytes, error);
    return !error;
  }

  std::optional<std::string> read_at(const std::string& name, std::uintmax_t offset,
                                     std::size_t count) override {
    std::error_code error;
    if (!fs::is_regular_file(name, error)) return std::nullopt;
    return read_part(name, offset, count);
  }

  bool make_directory(const std::string& path) override { return platform::make_directory(path); }

  bool change_directory(const std::string& path) override {
    return platform::change_directory(path);
  }
};

}  // namespace

FileSystem& os_file_system() {
  static OsFileSystem files;
  return files;
}

}  // namespace qlx
