// text/ turns bytes into items and numbers; it knows nothing of files, console or board.
//
// Reading text item by item: one line, or the part of a line up to a comma, trimmed, or the
// text between double quotes. A line ends at CR LF, CR, LF or LF CR. The readable text ends
// at the first end-of-file mark (code 26) or at the physical end.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/byte_source.hpp"
#include "text/item_scan.hpp"

namespace qlx {

// Receives an item piece by piece (see ItemReader::read_item_pieces): `whole` is true
// when the piece is the whole item, handed over alone.
using ItemPieces = std::function<void(std::string_view piece, bool whole)>;

// What ended an item.
enum class ItemEnd {
  comma,        // a comma, consumed
  line_end,     // a line end, consumed
  blank,        // a blank ending a number item, with what followed it consumed
  end_of_text,  // the end of the readable text
  other,        // a character after a closing quote, left to begin the next item
};

// Where a text comes from. In a file the readable text ends at an end-of-file mark (code
// 26), and a UTF-8 byte-order mark at its very start is not part of it. A line typed at the
// keyboard has neither: code 26 and those bytes are ordinary characters there.
enum class TextOrigin { file, typed_line };

class ItemReader {
 public:
  explicit ItemReader(ByteSource& source, std::size_t buffer_size = std::size_t{1} << 16,
                      TextOrigin origin = TextOrigin::file);

  // True when no character is left before the end of the readable text.
  bool at_end() { return position_ == end_ && !refill(); }

  // The next item. Blanks before it are skipped; an unquoted item loses tabs at its start
  // and blanks at its end; NUL bytes are dropped. Meant for when at_end() is false; a
  // last line of blanks gives an empty item.
  ItemEnd read_item(std::string& item);

  // The next item as read_item gives it, but handed to `piece` in pieces instead of being
  // gathered: their concatenation is the item. So an item of any length is read without
  // being held. Each piece is valid during the call only. An item that lies in the buffer
  // comes as one whole piece; an empty item gives no piece.
  ItemEnd read_item_pieces(const ItemPieces& piece);

  // The common case of read_item, done in place: an unquoted item with nothing to trim or
  // drop that ends at a comma or line end found ahead in the buffer. The view stays valid until
  // the next read. False, with nothing read, when the item needs read_item.
  bool read_plain_item(std::string_view& item) {
    PlainScan scan(*this);
    const bool read = scan.next(item);
    scan.keep();
    return read;
  }

  // Hands `visit` one plain item after the other (see read_plain_item) until the next item
  // is not plain or the text ends. The scan keeps its place in locals, which makes this
  // the fastest way through a file.
  template <typename Visit>
  void visit_plain_items(Visit&& visit) {
    PlainScan scan(*this);
    std::string_view item;
    while (scan.next(item)) visit(item);
    scan.keep();
  }

  // The next item of a number: as read_item, but a blank ends it as a comma does (blanks
  // and then one comma or line end behind it are consumed) and quotes are ordinary.
  ItemEnd read_number_item(std::string& item);

  // True when a read from the source failed since the last call. After a failure the
  // text counts as ended.
  bool take_failure() {
    if (!failed_) return false;
    failed_ = false;
    return true;
  }

 private:
  // The plain-item scan over the buffer, on copies of the read position and the known
  // stops; keep() hands them back.
  class PlainScan {
   public:
    explicit PlainScan(ItemReader& reader)
        : reader_(reader),
          data_(reader.buffer_.data()),
          position_(reader.position_),
          mask_start_(reader.mask_start_),
          stops_ahead_(reader.stops_ahead_),
          pairs_(reader.pairs_) {}

    bool next(std::string_view& item) {
      if (stops_ahead_ == 0 && !find_stops()) return false;
      const int bit = std::countr_zero(stops_ahead_);
      stops_ahead_ &= stops_ahead_ - 1;
      const std::size_t stop_at = mask_start_ + static_cast<std::size_t>(bit);
      item = std::string_view(data_ + position_, stop_at - position_);
      position_ = stop_at + 1 + ((pairs_ >> bit) & 1);
      return true;
    }

    void keep() {
      reader_.position_ = position_;
      reader_.mask_start_ = mask_start_;
      reader_.stops_ahead_ = stops_ahead_;
      reader_.pairs_ = pairs_;
    }

   private:
    // Finds the plain items of the 64 bytes from the read position on, in a buffer without
    // NUL bytes. False when there is none.
    bool find_stops() {
      if (reader_.end_ - position_ <= 64 || reader_.nul_in_buffer_) return false;
      const item_scan::PlainStops found =
          item_scan::plain_stops(data_ + position_, reader_.trims_in_buffer_);
      mask_start_ = position_;
      stops_ahead_ = found.stops;
      pairs_ = found.pairs;
      return stops_ahead_ != 0;
    }

    ItemReader& reader_;
    const char* const data_;
    std::size_t position_;
    std::size_t mask_start_;
    std::uint64_t stops_ahead_;
    std::uint64_t pairs_;
  };

  bool refill();
  bool take_byte_order_mark();
  bool skip_blanks();  // false at the end of the text
  void consume_line_end(char first);
  ItemEnd read_unquoted_pieces(const ItemPieces& piece);
  ItemEnd read_quoted_pieces(const ItemPieces& piece);

  ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  // The stops of the plain items not yet read among the 64 bytes from mask_start_ on
  // (see item_scan::PlainStops); 0 when none are known.
  std::size_t mask_start_ = 0;
  std::uint64_t stops_ahead_ = 0;
  std::uint64_t pairs_ = 0;
  bool nul_in_buffer_ = false;    // the buffer holds a NUL byte
  bool trims_in_buffer_ = false;  // the buffer holds a blank, tab or quote
  bool source_done_ = false;
  bool failed_ = false;
  const bool mark_ends_text_;
  bool byte_order_mark_ahead_;  // the first bytes are still to come, and may be one
  std::string held_;            // first bytes that were no byte-order mark, not yet buffered
};

// The one item of an answer typed at the keyboard, or nothing when the line holds more
// than one item (a comma outside quotes, or more than blanks after a quoted item). Code 26
// is an ordinary character of the line.
std::optional<std::string> single_item(std::string_view line);

}  // namespace qlx
