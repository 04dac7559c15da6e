// The removal passes made literally, one after the other, as the files between them would
// hold them: each pass writes every item it keeps on a line of its own, and the next pass
// reads those lines item by item again, through an item reader of its own, as the text
// they are (a byte-order mark among them is text, also in the first line). No item is held
// whole: every step hands its items on piece by piece, and a pass holds no more of an item
// than it needs to tell whether the item equals its key.
//
// The passes pause once every one of them reads at the start of a line again and waits for
// the next item of the copy: from there on, an item of the copy whose line is a plain item
// is the same item in every pass, and the caller may judge it itself.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "check/numbered_lines.hpp"
#include "files/files.hpp"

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

class CopyItems;
class ReadItems;

class LiteralPasses {
 public:
  // One pass for each of `keys` over the items of `copy`. With `prefixes` each item of the
  // copy comes behind its line number, and the first pass reads the numbered lines by the
  // reading rules and compares the text behind an item's number with its key.
  LiteralPasses(InFile& copy, LinePrefixes* prefixes, const std::vector<std::string>& keys);
  ~LiteralPasses();
  LiteralPasses(const LiteralPasses&) = delete;
  LiteralPasses& operator=(const LiteralPasses&) = delete;

  // Sets the passes going at the item of the copy begun: `first` is its line so far, and
  // `first_open` tells whether the copy has more of it.
  void begin(std::string first, bool first_open);
  // The items that the last pass keeps, one after the other, until the passes pause or the
  // copy ends.
  PieceItems& kept() { return *last_; }
  // True when the passes paused before the end of the copy.
  bool paused() const;

 private:
  std::vector<ReadItems*> readers_;  // the steps that read the lines of the step before
  std::unique_ptr<CopyItems> copy_;
  std::vector<std::unique_ptr<PieceItems>> steps_;
  PieceItems* last_ = nullptr;
};

}  // namespace qlx
