#include "text/item_reader.hpp"

#include <algorithm>
#include <cstring>

#include "text/text.hpp"

namespace qlx {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// A capacity of at least 1 keeps a read from asking for no bytes, whose answer of 0 would look
// like the end. buffer_ is sized from capacity_, which must therefore stay declared before it.
ItemReader::ItemReader(ByteSource& source, std::size_t buffer_size, TextOrigin origin)
    : source_(source),
      capacity_(std::max<std::size_t>(buffer_size, 1)),
      buffer_(capacity_ + 64),
      mark_ends_text_(origin != TextOrigin::typed_line),
      byte_order_mark_ahead_(origin == TextOrigin::file) {}

bool ItemReader::refill() {
  if (source_done_) return false;
  std::size_t count = 0;
  if (!held_.empty()) {
    count = std::min(held_.size(), capacity_);
    std::memcpy(buffer_.data(), held_.data(), count);
    held_.erase(0, count);
  } else {
    Outcome<std::size_t> read = source_.read(buffer_.data(), capacity_);
    if (!read) failure_ = read.reason();
    count = read ? *read : 0;
  }
  position_ = 0;
  end_ = 0;
  forget_scan();
  batch_blocks_ = 0;
  if (count == 0) {
    source_done_ = true;
    return false;
  }
  end_ = count;
  if (byte_order_mark_ahead_) {
    byte_order_mark_ahead_ = false;
    if (!take_byte_order_mark()) return refill();
  }
  const void* mark = mark_ends_text_ ? std::memchr(buffer_.data(), kEndOfFileMark, end_) : nullptr;
  if (mark != nullptr) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.data());
    source_done_ = true;
  }
  if (position_ < end_) return true;
  return !source_done_ && refill();
}

void ItemReader::classify_from(std::size_t at) {
  batch_start_ = at;
  // One byte must remain behind the last block: 128 bytes from `at` on give one block, 129 give
  // two. `at` must lie before end_, or the subtraction wraps around.
  batch_blocks_ = std::min(kBatchBlocks, (end_ - 1 - at) / 64);
  block_kernels::classify(buffer_.data() + at, batch_blocks_, classes_.data());
}

// Joins two neighbouring blocks: at offset 70, bits 6 to 63 of block 1 become bits 0 to 57, and
// bits 0 to 5 of block 2 fill the top. The offset must not be a multiple of 64, as a shift by 64
// is undefined; block_bits() answers that case itself.
block_kernels::BlockBits ItemReader::shifted_bits(std::size_t offset) const {
  const block_kernels::BlockBits& low = classes_[offset / 64];
  const block_kernels::BlockBits& high = classes_[offset / 64 + 1];
  const auto shift = static_cast<int>(offset % 64);
  const auto join = [shift](std::uint64_t first, std::uint64_t second) {
    return (first >> shift) | (second << (64 - shift));
  };
  return {join(low.comma, high.comma),
          join(low.carriage_return, high.carriage_return),
          join(low.line_feed, high.line_feed),
          join(low.blank, high.blank),
          join(low.tab_or_quote, high.tab_or_quote),
          join(low.nul, high.nul)};
}

bool ItemReader::skip_items_without(const block_kernels::BytePairs& pairs) {
  forget_scan();
  for (;;) {
    if (position_ == end_ && !refill()) return false;
    const char* const data = buffer_.data();
    const char* const from = data + position_;
    const char* const end = data + end_;
    const char* const hit = block_kernels::find_pair(data, from, end, pairs);
    // The item that holds the hit, or the last one, begins behind the last stop before it:
    // without quotes and NUL bytes in between, every comma, CR and LF ends an item.
    const char* const start = block_kernels::after_last_item_end(from, hit);
    position_ = static_cast<std::size_t>(start - data);
    // With no hit, an item still open at the end of the buffer stops the search too, as a pair
    // could lie across the boundary. Only a buffer used up exactly at an item's end leads to the
    // next one.
    if (hit != end || start != end) return true;
  }
}

bool ItemReader::read_whole_item(std::string_view& item) {
  const char* const data = buffer_.data();
  const char* const stop = block_kernels::find_stop(data + position_, data + end_, false);
  const auto at = static_cast<std::size_t>(stop - data);
  const std::string_view text(data + position_, at - position_);
  if (at + 1 >= end_ || *stop == '\0' || !item_scan::plain_item(text, stop[0], stop[1])) {
    return false;
  }
  forget_scan();
  item = text;
  position_ = at + 1 + static_cast<std::size_t>(stop[0] == '\r' && stop[1] == '\n');
  return true;
}

// Passes over a byte-order mark at the start of the buffer, which holds the first bytes of
// the text. A buffer too small to tell is helped by reading on; then false: what was read
// is held for the next refill, without the mark if it was one.
bool ItemReader::take_byte_order_mark() {
  std::string_view first(buffer_.data(), end_);
  if (first.size() >= kByteOrderMark.size()) {
    if (first.starts_with(kByteOrderMark)) position_ = kByteOrderMark.size();
    return true;
  }
  if (!kByteOrderMark.starts_with(first)) return true;
  std::string head(first);
  while (head.size() < kByteOrderMark.size() && kByteOrderMark.starts_with(head)) {
    char more[3];
    const Outcome<std::size_t> count = source_.read(more, kByteOrderMark.size() - head.size());
    if (!count) failure_ = count.reason();
    if (!count || *count == 0) break;
    head.append(more, *count);
  }
  if (head == kByteOrderMark) head.clear();
  held_ = head;
  if (failure_ && held_.empty()) source_done_ = true;
  return false;
}

bool ItemReader::skip_blanks() {
  for (;;) {
    if (position_ == end_ && !refill()) return false;
    if (buffer_[position_] != ' ') return true;
    ++position_;
  }
}

// `first` is already consumed. Its partner may be the first byte of the next buffer, hence the
// refill. Two equal characters are two line ends: CR CR leaves an empty line.
void ItemReader::consume_line_end(char first) {
  const char partner = first == '\r' ? '\n' : '\r';
  if (position_ == end_ && !refill()) return;
  if (buffer_[position_] == partner) ++position_;
}

ItemEnd ItemReader::end_behind_blanks(ItemEnd otherwise) {
  if (!skip_blanks()) return ItemEnd::end_of_text;
  const char next = buffer_[position_];
  if (next == ',') {
    ++position_;
    return ItemEnd::comma;
  }
  if (next == '\r' || next == '\n') {
    ++position_;
    consume_line_end(next);
    return ItemEnd::line_end;
  }
  return otherwise;
}

ItemEnd ItemReader::read_item(std::string& item) {
  item.clear();
  return read_item_pieces([&item](std::string_view piece, bool) { item += piece; });
}

ItemEnd ItemReader::read_number_item(std::string& item, std::size_t kept) {
  forget_scan();
  item.clear();
  if (!skip_blanks()) return ItemEnd::end_of_text;
  for (;;) {
    const char* const data = buffer_.data();
    const auto at = static_cast<std::size_t>(
        block_kernels::find_stop(data + position_, data + end_, true) - data);
    // Tabs at the start are no part of the item, nor of the characters kept of it.
    if (item.empty()) {
      while (position_ < at && data[position_] == '\t') ++position_;
    }
    item.append(data + position_, std::min(at - position_, kept - std::min(kept, item.size())));
    position_ = at;
    if (at == end_) {
      if (refill()) continue;
      return ItemEnd::end_of_text;
    }
    const char stop = data[position_++];
    if (stop == '\0') continue;
    if (stop == ',') return ItemEnd::comma;
    if (stop == '\r' || stop == '\n') {
      consume_line_end(stop);
      return ItemEnd::line_end;
    }
    // A blank ends a number item; one comma or line end behind the blanks goes with it.
    return end_behind_blanks(ItemEnd::blank);
  }
}

ItemEnd ItemReader::read_item_pieces(const ItemPieces& piece) {
  if (!begin_item()) return ItemEnd::end_of_text;
  std::string_view text;
  while (next_piece(text)) piece(text, item_.whole);
  return item_.end;
}

bool ItemReader::begin_item() {
  forget_scan();
  item_ = ItemState();
  if (!skip_blanks()) return false;
  item_.open = true;
  item_.quoted = buffer_[position_] == '"';
  if (item_.quoted) ++position_;  // the opening quote
  return true;
}

bool ItemReader::next_piece(std::string_view& piece) {
  static constexpr std::string_view kBlanks =
      "                                                                ";
  for (;;) {
    if (!item_.body.empty()) {
      // Blanks held back go before the text that shows they are inside the item.
      if (item_.blanks_due > 0) {
        piece = kBlanks.substr(0, std::min(item_.blanks_due, kBlanks.size()));
        item_.blanks_due -= piece.size();
        item_.whole = false;
        return true;
      }
      piece = item_.body;
      item_.body = {};
      item_.whole = item_.body_whole;
      item_.handed_over = true;
      return true;
    }
    if (!item_.open) return false;
    if (item_.quoted) {
      step_quoted();
    } else {
      step_unquoted();
    }
  }
}

// An unquoted item: tabs at the start are dropped as they come, and blanks are held back
// (only counted) until a character behind them shows that they are not the blanks at the
// end of the item.
void ItemReader::step_unquoted() {
  if (item_.line_end != 0) {
    consume_line_end(item_.line_end);
    end_item(ItemEnd::line_end);
    return;
  }
  if (position_ == end_ && !refill()) {
    end_item(ItemEnd::end_of_text);
    return;
  }
  const char* const data = buffer_.data();
  const auto at = static_cast<std::size_t>(
      block_kernels::find_stop(data + position_, data + end_, false) - data);
  std::string_view segment(data + position_, at - position_);
  position_ = at;
  const char stop = at == end_ ? '\0' : data[position_++];
  const bool ends = at != end_ && stop != '\0';
  if (item_.at_start) {
    while (!segment.empty() && segment.front() == '\t') segment.remove_prefix(1);
    item_.at_start = segment.empty();
  }
  const std::size_t last = segment.find_last_not_of(' ');
  if (last != std::string_view::npos) {
    item_.body = segment.substr(0, last + 1);
    item_.body_whole = !item_.handed_over && item_.held_blanks == 0 && ends;
    item_.blanks_due = item_.held_blanks;
    item_.held_blanks = 0;
    segment.remove_prefix(item_.body.size());
  }
  item_.held_blanks += segment.size();
  if (!ends) return;  // the buffer's end, or a NUL byte: the item goes on
  if (stop == ',') {
    end_item(ItemEnd::comma);
  } else {
    item_.line_end = stop;  // taken along once the text before it has been given
  }
}

void ItemReader::step_quoted() {
  if (item_.closing) {
    // After the closing quote, blanks; then a comma or a line end is taken along, and any
    // other character begins the next item.
    end_item(end_behind_blanks(ItemEnd::other));
    return;
  }
  if (position_ == end_ && !refill()) {
    end_item(ItemEnd::end_of_text);
    return;
  }
  const char* const data = buffer_.data();
  std::size_t at = position_;
  while (at < end_ && data[at] != '"' && data[at] != '\0') ++at;
  const std::string_view segment(data + position_, at - position_);
  position_ = at;
  item_.closing = at != end_ && data[at] == '"';
  if (at != end_) ++position_;  // the closing quote, or a NUL byte
  if (!segment.empty()) {
    item_.body = segment;
    item_.body_whole = !item_.handed_over && item_.closing;
  }
}

std::optional<std::string> single_item(std::string_view line) {
  TextSource source(line);
  return single_item(source, line.size());
}

std::optional<std::string> single_item(ByteSource& line, std::size_t kept) {
  ItemReader reader(line, 256, TextOrigin::typed_line);
  std::string item;
  if (reader.at_end()) return item;
  const ItemEnd end = reader.read_item_pieces([&item, kept](std::string_view piece, bool) {
    // item.size() never exceeds `kept`, so the difference cannot wrap. Later pieces add nothing
    // but are still read, so a comma far behind the limit is noticed.
    item.append(piece.substr(0, kept - item.size()));
  });
  if (end != ItemEnd::end_of_text) return std::nullopt;
  return item;
}

}  // namespace qlx
