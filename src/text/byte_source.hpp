// Where the bytes of a text come from: a file, or a text in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text/outcome.hpp"

namespace qlx {

// What a source that is a file tells of itself: its size when it was asked, and what
// identifies the file among the system's files (empty where nothing does).
struct SourceFacts {
  std::uintmax_t size = 0;
  std::string identity;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; gives how many, 0 at the end.
  virtual Outcome<std::size_t> read(char* into, std::size_t size) = 0;

  // The calls below are for a source that is a regular file; other sources have none of it.
  // Its size and identity now.
  virtual Outcome<SourceFacts> facts() { return Failure{"it is no file"}; }
  // Up to `count` bytes from byte `offset` on (fewer at the end), without moving the place
  // where read() goes on.
  virtual Outcome<std::string> read_at(std::uintmax_t /*offset*/, std::size_t /*count*/) {
    return Failure{"it is no file"};
  }
  // Makes read() go on from byte `offset`.
  virtual Outcome<Done> seek(std::uintmax_t /*offset*/) { return Failure{"it is no file"}; }
};

// The bytes of a text held elsewhere, which must outlive the source.
class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  Outcome<std::size_t> read(char* into, std::size_t size) override {
    const std::size_t count = std::min(size, text_.size());
    std::memcpy(into, text_.data(), count);
    text_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view text_;
};

}  // namespace qlx
