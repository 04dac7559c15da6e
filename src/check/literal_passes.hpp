// The removal passes made one after the other, exactly as the files between them would
// hold them: each pass writes every item it keeps on a line of its own, and the next pass
// reads those lines item by item again, through an item reader of its own, as the text
// they are: a byte-order mark among them is text, also in the first line.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/numbered_lines.hpp"
#include "text/item_reader.hpp"

namespace qlx {

// Where the first pass takes its items from, one after the other.
class CopyItems {
 public:
  virtual ~CopyItems() = default;
  // The next item, valid until the next call; false at the end.
  virtual bool next(std::string_view& item) = 0;
};

// A text made line by line as a reader asks for more of it.
class Lines final : public ByteSource {
 public:
  // `next_line` puts the next line, with its line end, into its argument; false at the end.
  explicit Lines(std::function<bool(std::string&)> next_line) : next_line_(std::move(next_line)) {}

  std::ptrdiff_t read(char* into, std::size_t size) override;

 private:
  std::function<bool(std::string&)> next_line_;
  std::string line_;
  std::size_t offset_ = 0;
  bool ended_ = false;
};

// The items of the numbered copy: `first_line` (a numbered line with its line end), then
// each item of `copy` behind its line number from `prefixes`, read back by the reading rules
// (a line can give more than one item, or a part of one).
class NumberedItems final : public CopyItems {
 public:
  NumberedItems(CopyItems& copy, LinePrefixes& prefixes, std::string first_line);
  bool next(std::string_view& item) override;

 private:
  bool next_line(std::string& line);

  CopyItems& copy_;
  LinePrefixes& prefixes_;
  std::string first_line_;
  Lines lines_;
  ItemReader reader_;
  std::string item_;
};

class LiteralPasses {
 public:
  // One pass for each of `keys`, the first reading the items of `copy`. With line numbers a
  // pass compares the text behind an item's number with its key.
  LiteralPasses(CopyItems& copy, const std::vector<std::string>& keys, bool line_numbers);
  ~LiteralPasses();
  LiteralPasses(const LiteralPasses&) = delete;
  LiteralPasses& operator=(const LiteralPasses&) = delete;

  // The next item that the last pass writes, valid until the next call; false at the end.
  bool next(std::string_view& item) { return kept_by(passes_.size() - 1, item); }

 private:
  struct Pass;

  // The next item that pass `pass` keeps, and the next one it reads.
  bool kept_by(std::size_t pass, std::string_view& item);
  bool read_by(std::size_t pass, std::string_view& item);

  CopyItems& copy_;
  bool line_numbers_;
  std::vector<std::unique_ptr<Pass>> passes_;
};

}  // namespace qlx
