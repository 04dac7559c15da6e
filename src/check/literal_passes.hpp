// The removal passes made one after the other, exactly as the files between them would
// hold them: each pass writes every item it keeps on a line of its own, and the next pass
// reads those lines item by item again, through an item reader of its own, as the text
// they are: a byte-order mark among them is text, also in the first line. No item is held
// whole: every step hands its items on piece by piece, and a pass holds no more of an
// item than it needs to tell whether the item equals its key.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/numbered_lines.hpp"
#include "files/files.hpp"
#include "text/item_reader.hpp"

namespace qlx {

// Items one after the other, each given piece by piece.
class PieceItems {
 public:
  virtual ~PieceItems() = default;
  // Begins the next item; false at the end.
  virtual bool begin_item() = 0;
  // The next piece of the item begun, valid until the next call; false once it has ended.
  virtual bool next_piece(std::string_view& piece) = 0;
};

// The items of the copy from its read position on, the first of them perhaps begun
// already: `first` is what was read of it, and `first_open` tells whether the copy has
// more of it to give. With `prefixes` each item comes behind its line number: the items
// are the numbered lines.
class CopyPieces final : public PieceItems {
 public:
  CopyPieces(InFile& copy, LinePrefixes* prefixes, std::string first, bool first_open)
      : copy_(copy), prefixes_(prefixes), head_(std::move(first)), open_(first_open) {}
  bool begin_item() override;
  bool next_piece(std::string_view& piece) override;

 private:
  InFile& copy_;
  LinePrefixes* prefixes_;
  bool first_ = true;
  std::string head_;  // given before what the copy gives of the item
  bool head_due_ = true;
  bool open_ = false;  // the copy has more of the item
};

class LiteralPasses {
 public:
  // One pass for each of `keys`, the first reading the items that `copy` gives: the items
  // of the copy, or with line numbers its numbered lines, which the first pass reads by the
  // reading rules. With line numbers a pass compares the text behind an item's number with
  // its key.
  LiteralPasses(PieceItems& copy, const std::vector<std::string>& keys, bool line_numbers);
  ~LiteralPasses();
  LiteralPasses(const LiteralPasses&) = delete;
  LiteralPasses& operator=(const LiteralPasses&) = delete;

  // The items that the last pass keeps, one after the other.
  PieceItems& kept() { return *last_; }

 private:
  std::vector<std::unique_ptr<PieceItems>> steps_;
  PieceItems* last_ = nullptr;
};

}  // namespace qlx
