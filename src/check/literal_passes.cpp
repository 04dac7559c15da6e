#include "check/literal_passes.hpp"

#include <algorithm>
#include <cstring>

namespace qlx {
namespace {

constexpr std::size_t kLinesChunk = std::size_t{1} << 16;

}  // namespace

std::ptrdiff_t Lines::read(char* into, std::size_t size) {
  std::size_t given = 0;
  while (given < size) {
    if (offset_ == line_.size()) {
      line_.clear();
      offset_ = 0;
      if (ended_ || !next_line_(line_)) {
        ended_ = true;
        break;
      }
    }
    const std::size_t count = std::min(size - given, line_.size() - offset_);
    std::memcpy(into + given, line_.data() + offset_, count);
    given += count;
    offset_ += count;
  }
  return static_cast<std::ptrdiff_t>(given);
}

NumberedItems::NumberedItems(CopyItems& copy, LinePrefixes& prefixes, std::string first_line)
    : copy_(copy),
      prefixes_(prefixes),
      first_line_(std::move(first_line)),
      lines_([this](std::string& line) { return next_line(line); }),
      reader_(lines_, kLinesChunk, TextOrigin::file_part) {}

bool NumberedItems::next(std::string_view& item) {
  if (reader_.at_end()) return false;
  reader_.read_item(item_);
  item = item_;
  return true;
}

bool NumberedItems::next_line(std::string& line) {
  if (!first_line_.empty()) {
    line.swap(first_line_);
    first_line_.clear();
    return true;
  }
  std::string_view item;
  if (!copy_.next(item)) return false;
  line.assign(prefixes_.next());
  line += item;
  line += "\r\n";
  return true;
}

struct LiteralPasses::Pass {
  explicit Pass(std::string key_in) : key(std::move(key_in)) {}

  std::string key;
  // What the pass before writes, and the reader of it: none for the first pass.
  std::unique_ptr<Lines> lines;
  std::unique_ptr<ItemReader> reader;
  std::string item;
};

LiteralPasses::LiteralPasses(CopyItems& copy, const std::vector<std::string>& keys,
                             bool line_numbers)
    : copy_(copy), line_numbers_(line_numbers) {
  for (const std::string& key : keys) {
    auto pass = std::make_unique<Pass>(key);
    if (!passes_.empty()) {
      const std::size_t before = passes_.size() - 1;
      pass->lines = std::make_unique<Lines>([this, before](std::string& line) {
        std::string_view item;
        if (!kept_by(before, item)) return false;
        line.assign(item);
        line += "\r\n";
        return true;
      });
      pass->reader = std::make_unique<ItemReader>(*pass->lines, kLinesChunk, TextOrigin::file_part);
    }
    passes_.push_back(std::move(pass));
  }
}

LiteralPasses::~LiteralPasses() = default;

bool LiteralPasses::kept_by(std::size_t pass, std::string_view& item) {
  const std::string& key = passes_[pass]->key;
  for (;;) {
    if (!read_by(pass, item)) return false;
    if (item_value(item, line_numbers_) != key) return true;
  }
}

bool LiteralPasses::read_by(std::size_t pass, std::string_view& item) {
  if (pass == 0) return copy_.next(item);
  Pass& current = *passes_[pass];
  if (current.reader->at_end()) return false;
  current.reader->read_item(current.item);
  item = current.item;
  return true;
}

}  // namespace qlx
