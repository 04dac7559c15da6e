// Where the bytes of a text come from: a file, or a text in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace qlx {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; returns how many, 0 at the end, -1 when the read failed.
  virtual std::ptrdiff_t read(char* into, std::size_t size) = 0;
};

// The bytes of a text held elsewhere, which must outlive the source.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  std::ptrdiff_t read(char* into, std::size_t size) override {
    const std::size_t count = std::min(size, text_.size());
    std::memcpy(into, text_.data(), count);
    text_.remove_prefix(count);
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::string_view text_;
};

}  // namespace qlx
