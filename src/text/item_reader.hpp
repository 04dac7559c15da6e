// text/ turns bytes into items and numbers; it knows nothing of files, console or board.
//
// Reading text item by item: one line, or the part of a line up to a comma, trimmed, or the
// text between double quotes. A line ends at CR LF, CR, LF or LF CR. The readable text ends
// at the first end-of-file mark (code 26) or at the physical end.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/block_kernels.hpp"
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
  blank,        // a blank ending a number item, with more text behind it on its line
  end_of_text,  // the end of the readable text
  other,        // a character after a closing quote, left to begin the next item
};

// Where a text comes from. In a file the readable text ends at an end-of-file mark (code
// 26), and a UTF-8 byte-order mark at its very start is not part of it. A part of a file
// that begins after its start ends at a mark too, but has no byte-order mark. A line typed
// at the keyboard has neither: code 26 and those bytes are ordinary characters there.
enum class TextOrigin { file, file_part, typed_line };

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

  // The same item piece by piece, as the caller asks for them: begin_item() begins it
  // (false, with nothing begun, at the end of the readable text), and each next_piece()
  // gives its next piece, until it gives false once the item has ended; item_end() then
  // tells what ended it. A piece stays valid until the next call. read_item_pieces reads
  // so.
  bool begin_item();
  bool next_piece(std::string_view& piece);
  // True when the piece given last is the whole item, given alone.
  bool piece_is_whole() const { return item_.whole; }
  ItemEnd item_end() const { return item_.end; }

  // The common case of read_item, done in place: a plain item (see item_scan::plain_item)
  // that ends at a comma or line end found ahead in the buffer. The view stays valid until
  // the next read. False, with nothing read, when the item needs read_item.
  bool read_plain_item(std::string_view& item) {
    PlainScan scan(*this);
    const bool read = scan.next(item);
    scan.keep();
    return read;
  }

  // Hands `visit` one plain item after the other (see read_plain_item) until the next item
  // is not plain or the text ends. Ordinary lines are taken block after block, and the
  // plain items of any other block by the scan, which keeps its place in locals: the
  // fastest way through a file. The eight bytes from the start of each item can be read,
  // also where they run past its end.
  template <typename Visit>
  void visit_plain_items(Visit&& visit) {
    for (;;) {
      if (stops_ahead_ == 0 && visit_lines(visit)) forget_scan();
      PlainScan scan(*this);
      const bool found = scan.find_block();
      if (found) scan.take_block().each(visit);
      scan.keep();
      if (!found) return;
    }
  }

  // The same for one item alone: a plain item that ends at a comma or a line end that lies
  // in the buffer with the byte behind it, found without classifying the blocks ahead: the
  // way to take the few items that lie far apart. The view stays valid until the next read.
  // False, with nothing read, when the item needs read_item_pieces.
  bool read_whole_item(std::string_view& item);

  // Passes over the items that can hold neither of the byte pairs, and stops at the start
  // of the first item that may: one that holds a pair, a double quote or a NUL byte, or
  // that runs on past the bytes at hand. False at the end of the text (or when a read
  // failed). The items passed over are read by the same rules as any other, only without
  // being formed.
  bool skip_items_without(const block_kernels::BytePairs& pairs);

  // The next item of a number: as read_item, but a blank ends it as a comma does (blanks
  // and then one comma or line end behind it are consumed, and tell what ended the item)
  // and quotes are ordinary. Of an item longer than `kept` characters, the first `kept`
  // are kept: the tabs at its start, which are no part of it, are not counted.
  ItemEnd read_number_item(std::string& item, std::size_t kept = std::string::npos);

  // Reads on from a source that has ended, where the text ended at the start of an item:
  // for a source that gives its text as it comes and has more of it since.
  void read_on() { source_done_ = false; }

  // Why a read from the source failed, when one failed since the last call. After a
  // failure the text counts as ended.
  std::optional<std::string> take_failure() {
    if (!failure_) [[likely]]
      return std::nullopt;
    return std::exchange(failure_, std::nullopt);
  }

 private:
  // The plain-item scan over the buffer, block after block, on copies of the read position
  // and the scan's state; keep() hands them back.
  class PlainScan {
   public:
    explicit PlainScan(ItemReader& reader)
        : reader_(reader),
          data_(reader.buffer_.data()),
          position_(reader.position_),
          mask_start_(reader.mask_start_),
          stops_ahead_(reader.stops_ahead_),
          pairs_(reader.pairs_),
          carry_(reader.carry_) {}

    bool next(std::string_view& item) {
      if (stops_ahead_ == 0 && !find_stops()) return false;
      const std::size_t bit = item_scan::lowest_bit(stops_ahead_);
      stops_ahead_ &= stops_ahead_ - 1;
      const std::size_t stop_at = mask_start_ + bit;
      item = std::string_view(data_ + position_, stop_at - position_);
      position_ = stop_at + 1 + ((pairs_ >> bit) & 1);
      return true;
    }

    // True when plain items are known ahead, after finding them if need be.
    bool find_block() { return stops_ahead_ != 0 || find_stops(); }

    // The plain items known ahead, which all end in one block, taken.
    item_scan::PlainBlock take_block() {
      const std::uint64_t stops = stops_ahead_;
      const std::uint64_t pairs = pairs_ & stops;
      const std::size_t last = 63 - static_cast<std::size_t>(std::countl_zero(stops));
      const item_scan::PlainBlock block{data_ + mask_start_, data_ + position_, stops, pairs};
      position_ = mask_start_ + last + 1 + ((pairs >> last) & 1);
      stops_ahead_ = 0;
      return block;
    }

    void keep() {
      reader_.position_ = position_;
      reader_.mask_start_ = mask_start_;
      reader_.stops_ahead_ = stops_ahead_;
      reader_.pairs_ = pairs_;
      reader_.carry_ = carry_;
    }

   private:
    // Finds the next plain items: in the block behind the one scanned last while the scan
    // goes on, else in the 64 bytes from the read position on. False when the scan meets
    // an item that needs the full rules, or the end of the buffer.
    bool find_stops() {
      std::size_t at = mask_start_ + 64;
      if (carry_.ends || !carry_.going) {
        if (carry_.ends) {
          carry_ = item_scan::ScanCarry();
          return false;
        }
        at = position_;
        carry_ = item_scan::scan_from_an_item();
        reader_.last_fresh_start_ = at;
      }
      for (;;) {
        if (reader_.end_ - at <= 64) {
          carry_ = item_scan::ScanCarry();
          return false;
        }
        const item_scan::PlainStops found =
            item_scan::plain_stops(data_ + at, reader_.block_bits(at), carry_);
        mask_start_ = at;
        stops_ahead_ = found.stops;
        pairs_ = found.pairs;
        if (stops_ahead_ != 0) return true;
        if (carry_.ends) {
          carry_ = item_scan::ScanCarry();
          return false;
        }
        at += 64;
      }
    }

    ItemReader& reader_;
    const char* const data_;
    std::size_t position_;
    std::size_t mask_start_;
    std::uint64_t stops_ahead_;
    std::uint64_t pairs_;
    item_scan::ScanCarry carry_;
  };

  // Hands `visit` the items of the ordinary lines from the read position on, block after
  // block of 64 bytes (with the byte behind each readable): lines that are not empty, end in
  // CR LF and hold no other byte of at most a comma, whose items are plain. It stops at the
  // first block that is otherwise, as the first block is when it begins with an LF, and at
  // the second block in a row without a line end (a long line goes to the scan). False when
  // it took no item.
  template <typename Visit>
  [[gnu::always_inline]] bool visit_lines(Visit& visit) {
    constexpr std::uint64_t kLast = std::uint64_t{1} << 63;
    const char* const data = buffer_.data();
    const char* const end = data + end_;
    const char* const from = data + position_;
    const char* start = from;      // of the next item
    int without = 0;               // blocks in a row without a line end
    std::uint64_t line_start = 1;  // a line begins at the first byte of the block
    for (const char* block = from; end - block > 64; block += 64) {
      const block_kernels::LineBits bits = block_kernels::line_bits(block);
      std::uint64_t stops = bits.carriage_return;
      // Every CR directly followed by an LF, and every LF directly behind a CR; no CR at the
      // start of a line.
      const std::uint64_t lf_next = (bits.line_feed >> 1) | (block[64] == '\n' ? kLast : 0);
      if (bits.low != (stops | bits.line_feed) || stops != lf_next ||
          (stops & ((bits.line_feed << 1) | line_start)) != 0 ||
          (block == from && (bits.line_feed & 1) != 0)) {
        break;
      }
      line_start = bits.line_feed >> 63;
      if (stops == 0) {
        if (++without == 2) break;
        continue;
      }
      without = 0;
      do {
        const char* const stop = block + item_scan::lowest_bit(stops);
        stops &= stops - 1;
        visit(std::string_view(start, static_cast<std::size_t>(stop - start)));
        start = stop + 2;
      } while (stops != 0);
    }
    position_ = static_cast<std::size_t>(start - data);
    return start != from;
  }

  // The bits of the 64 bytes from `at` on, which must end before the last byte of the
  // buffer: from the blocks classified last, which are classified anew from `at` on when
  // they do not hold them, or when they would have to be shifted into place for a block
  // that lies well behind the last one classified anew.
  block_kernels::BlockBits block_bits(std::size_t at) {
    const std::size_t offset = at - batch_start_;
    if (at < batch_start_ || offset + 64 > 64 * batch_blocks_ ||
        (offset % 64 != 0 && at - last_fresh_start_ > 256)) {
      classify_from(at);
      return classes_[0];
    }
    if (offset % 64 == 0) return classes_[offset / 64];
    return shifted_bits(offset);
  }
  void classify_from(std::size_t at);
  block_kernels::BlockBits shifted_bits(std::size_t offset) const;
  // Forgets the plain items found ahead, after a read by the full rules.
  void forget_scan() {
    stops_ahead_ = 0;
    carry_ = item_scan::ScanCarry();
  }
  bool refill();
  bool take_byte_order_mark();
  bool skip_blanks();  // false at the end of the text
  void consume_line_end(char first);
  // Behind an item that has ended: blanks are skipped, then one comma or line end is taken
  // along and tells what ended the item; `otherwise` when another character, which begins
  // the next item, follows.
  ItemEnd end_behind_blanks(ItemEnd otherwise);
  // One step through the item begun: reads the text up to its next stop, and leaves what
  // it found for next_piece.
  void step_unquoted();
  void step_quoted();

  // The item being read piece by piece.
  struct ItemState {
    bool open = false;            // begun and not yet ended
    bool quoted = false;          //
    bool at_start = true;         // unquoted: nothing but tabs (and NUL bytes) so far
    bool handed_over = false;     // a piece has been given
    bool whole = false;           // the piece given last is the whole item
    bool closing = false;         // quoted: the closing quote has been read
    char line_end = 0;            // unquoted: the first byte of the line end that ended it
    std::size_t held_blanks = 0;  // unquoted: blanks not yet known to be inside the item
    std::size_t blanks_due = 0;   // held blanks to be given before `body`
    std::string_view body;        // the next piece of text, in the buffer
    bool body_whole = false;
    ItemEnd end = ItemEnd::end_of_text;
  };
  void end_item(ItemEnd end) {
    item_.open = false;
    item_.end = end;
  }

  // Blocks classified at a time: 4 KiB of text.
  static constexpr std::size_t kBatchBlocks = 64;

  ByteSource& source_;
  std::size_t capacity_;      // the bytes a read may put into the buffer
  std::vector<char> buffer_;  // capacity_ bytes, and 64 bytes of zeros behind them
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  // The stops of the plain items not yet read among the 64 bytes from mask_start_ on
  // (see item_scan::PlainStops); 0 when none are known. The scan goes on behind that block
  // as carry_ says.
  std::size_t mask_start_ = 0;
  std::uint64_t stops_ahead_ = 0;
  std::uint64_t pairs_ = 0;
  item_scan::ScanCarry carry_;
  // The bits of the blocks from batch_start_ on, batch_blocks_ of them.
  std::array<block_kernels::BlockBits, kBatchBlocks> classes_;
  std::size_t batch_start_ = 0;
  std::size_t batch_blocks_ = 0;
  std::size_t last_fresh_start_ = 0;  // where a scan last began at the read position
  bool source_done_ = false;
  std::optional<std::string> failure_;  // why a read failed, until it is taken
  const bool mark_ends_text_;
  bool byte_order_mark_ahead_;  // the first bytes are still to come, and may be one
  std::string held_;            // first bytes that were no byte-order mark, not yet buffered
  ItemState item_;
};

// True when `text`, written on a line of its own (`text`, CR, LF), is a plain item: read
// from the start of that line, it is the one item of the line, and it is `text` itself.
inline bool plain_line(std::string_view text) {
  return text.find_first_of(std::string_view(",\r\n", 3)) == std::string_view::npos &&
         item_scan::plain_item(text, '\r', '\n');
}

// The one item of an answer typed at the keyboard, or nothing when the line holds more
// than one item (a comma outside quotes, or more than blanks after a quoted item). Code 26
// is an ordinary character of the line.
std::optional<std::string> single_item(std::string_view line);
// The same for a line read from `line` in pieces, of which no more than the first `kept`
// characters of the item are kept: a line of any length costs no more memory.
std::optional<std::string> single_item(ByteSource& line, std::size_t kept);

}  // namespace qlx
