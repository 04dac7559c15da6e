#include "text/item_reader.hpp"

#include <algorithm>
#include <cstring>

#include "text/text.hpp"

namespace qlx {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

ItemReader::ItemReader(ByteSource& source, std::size_t buffer_size, TextOrigin origin)
    : source_(source),
      capacity_(std::max<std::size_t>(buffer_size, 1)),
      buffer_(capacity_ + 64),
      mark_ends_text_(origin != TextOrigin::typed_line),
      byte_order_mark_ahead_(origin == TextOrigin::file) {}

bool ItemReader::refill() {
  if (source_done_) return false;
  std::ptrdiff_t count = 0;
  if (!held_.empty()) {
    count = static_cast<std::ptrdiff_t>(std::min(held_.size(), capacity_));
    std::memcpy(buffer_.data(), held_.data(), static_cast<std::size_t>(count));
    held_.erase(0, static_cast<std::size_t>(count));
  } else {
    count = source_.read(buffer_.data(), capacity_);
  }
  position_ = 0;
  end_ = 0;
  forget_scan();
  batch_blocks_ = 0;
  if (count <= 0) {
    failed_ = count < 0;
    source_done_ = true;
    return false;
  }
  end_ = static_cast<std::size_t>(count);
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
  batch_blocks_ = std::min(kBatchBlocks, (end_ - 1 - at) / 64);
  block_kernels::classify(buffer_.data() + at, batch_blocks_, classes_.data());
}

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
    if (hit != end || start != end) return true;
  }
}

bool ItemReader::read_whole_item(std::string_view& item) {
  if (position_ == end_) return false;
  const char* const data = buffer_.data();
  const char first = data[position_];
  if (first == ' ' || first == '\t' || first == '"') return false;
  const char* const stop = block_kernels::find_stop(data + position_, data + end_, false);
  const auto at = static_cast<std::size_t>(stop - data);
  if (at + 1 >= end_ || at == position_ || *stop == '\0' || stop[-1] == ' ') return false;
  forget_scan();
  item = std::string_view(data + position_, at - position_);
  position_ = at + 1;
  if (*stop != ',') consume_line_end(*stop);  // the byte behind the stop is at hand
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
    const std::ptrdiff_t count = source_.read(more, kByteOrderMark.size() - head.size());
    if (count < 0) failed_ = true;
    if (count <= 0) break;
    head.append(more, static_cast<std::size_t>(count));
  }
  if (head == kByteOrderMark) head.clear();
  held_ = head;
  if (failed_ && held_.empty()) source_done_ = true;
  return false;
}

bool ItemReader::skip_blanks() {
  for (;;) {
    if (position_ == end_ && !refill()) return false;
    if (buffer_[position_] != ' ') return true;
    ++position_;
  }
}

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
  forget_scan();
  if (!skip_blanks()) return ItemEnd::end_of_text;
  if (buffer_[position_] == '"') return read_quoted_pieces(piece);
  return read_unquoted_pieces(piece);
}

// An unquoted item: tabs at the start are dropped as they come, and blanks are held back
// (only counted) until a character behind them shows that they are not the blanks at the
// end of the item.
ItemEnd ItemReader::read_unquoted_pieces(const ItemPieces& piece) {
  static constexpr std::string_view kBlanks =
      "                                                                ";
  bool handed_over = false;  // a piece has been handed over
  bool at_start = true;      // nothing but tabs (and NUL bytes) so far
  std::size_t held_blanks = 0;
  for (;;) {
    const char* const data = buffer_.data();
    const auto at = static_cast<std::size_t>(
        block_kernels::find_stop(data + position_, data + end_, false) - data);
    std::string_view segment(data + position_, at - position_);
    position_ = at;
    const char stop = at == end_ ? '\0' : data[position_++];
    const bool ends = at != end_ && stop != '\0';
    if (at_start) {
      while (!segment.empty() && segment.front() == '\t') segment.remove_prefix(1);
      at_start = segment.empty();
    }
    const std::size_t last = segment.find_last_not_of(' ');
    if (last != std::string_view::npos) {
      const std::string_view body = segment.substr(0, last + 1);
      const bool whole = !handed_over && held_blanks == 0 && ends;
      for (; held_blanks > 0; held_blanks -= std::min(held_blanks, kBlanks.size())) {
        piece(kBlanks.substr(0, std::min(held_blanks, kBlanks.size())), false);
      }
      piece(body, whole);
      handed_over = true;
      segment.remove_prefix(body.size());
    }
    held_blanks += segment.size();
    if (at == end_) {
      if (refill()) continue;
      return ItemEnd::end_of_text;
    }
    if (stop == '\0') continue;
    if (stop == ',') return ItemEnd::comma;
    consume_line_end(stop);
    return ItemEnd::line_end;
  }
}

ItemEnd ItemReader::read_quoted_pieces(const ItemPieces& piece) {
  ++position_;  // the opening quote
  bool handed_over = false;
  for (;;) {
    const char* const data = buffer_.data();
    std::size_t at = position_;
    while (at < end_ && data[at] != '"' && data[at] != '\0') ++at;
    const std::string_view segment(data + position_, at - position_);
    position_ = at;
    const bool closed = at != end_ && data[at] == '"';
    if (!segment.empty()) {
      piece(segment, !handed_over && closed);
      handed_over = true;
    }
    if (at == end_) {
      if (refill()) continue;
      return ItemEnd::end_of_text;
    }
    ++position_;
    if (closed) break;
  }
  // After the closing quote, blanks; then a comma or a line end is taken along, and any
  // other character begins the next item.
  return end_behind_blanks(ItemEnd::other);
}

std::optional<std::string> read_back(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  TextSource source(line);
  ItemReader reader(source, line.size(), TextOrigin::typed_line);
  std::string item;
  if (reader.read_item(item) != ItemEnd::line_end || !reader.at_end()) return std::nullopt;
  return item;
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
    item.append(piece.substr(0, kept - item.size()));
  });
  if (end != ItemEnd::end_of_text) return std::nullopt;
  return item;
}

}  // namespace qlx
