#include "check/literal_passes.hpp"

#include <algorithm>
#include <cstring>

namespace qlx {
namespace {

constexpr std::size_t kLinesChunk = std::size_t{1} << 14;

// The text that the items of `items` make, each on a line of its own, as a pass writes
// them; read as a reader asks for more of it.
class Lines final : public ByteSource {
 public:
  explicit Lines(PieceItems& items) : items_(items) {}

  std::ptrdiff_t read(char* into, std::size_t size) override {
    std::size_t given = 0;
    while (given < size && (!pending_.empty() || more())) {
      const std::size_t count = std::min(size - given, pending_.size());
      std::memcpy(into + given, pending_.data(), count);
      given += count;
      pending_.remove_prefix(count);
    }
    return static_cast<std::ptrdiff_t>(given);
  }

 private:
  // The next bytes into pending_; false at the end.
  bool more() {
    if (ended_) return false;
    if (!in_item_) {
      if (!items_.begin_item()) {
        ended_ = true;
        return false;
      }
      in_item_ = true;
    }
    if (items_.next_piece(pending_)) return true;
    in_item_ = false;
    pending_ = "\r\n";
    return true;
  }

  PieceItems& items_;
  std::string_view pending_;
  bool in_item_ = false;
  bool ended_ = false;
};

// The items that the reading rules read from `text`, a text of the program's own.
class ReadItems final : public PieceItems {
 public:
  explicit ReadItems(std::unique_ptr<ByteSource> text)
      : text_(std::move(text)), reader_(*text_, kLinesChunk, TextOrigin::file_part) {}

  bool begin_item() override {
    if (reader_.at_end()) return false;
    reader_.begin_item();  // not begun when only blanks are left: an empty item
    return true;
  }
  bool next_piece(std::string_view& piece) override { return reader_.next_piece(piece); }

 private:
  std::unique_ptr<ByteSource> text_;
  ItemReader reader_;
};

// One removal pass: the items of `items` that it keeps. Of each item it holds the first
// bytes, up to a few beyond the longest item that can equal its key, and then knows.
class Pass final : public PieceItems {
 public:
  Pass(PieceItems& items, std::string key, bool line_numbers)
      : items_(items),
        key_(std::move(key)),
        line_numbers_(line_numbers),
        longest_equal_(key_.size() + (line_numbers ? kLongestLinePrefix : 0)) {}

  bool begin_item() override {
    for (;;) {
      if (!items_.begin_item()) return false;
      head_.clear();
      rest_ = {};
      std::string_view piece;
      open_ = true;
      while (head_.size() <= longest_equal_ && (open_ = items_.next_piece(piece))) {
        const std::size_t taken = std::min(piece.size(), longest_equal_ + 1 - head_.size());
        head_.append(piece.substr(0, taken));
        rest_ = piece.substr(taken);
      }
      head_due_ = true;
      if (open_ || item_value(head_, line_numbers_) != key_) return true;
    }
  }

  bool next_piece(std::string_view& piece) override {
    if (head_due_) {
      head_due_ = false;
      if (!head_.empty()) {
        piece = head_;
        return true;
      }
    }
    if (!rest_.empty()) {
      piece = rest_;
      rest_ = {};
      return true;
    }
    if (!open_) return false;
    open_ = items_.next_piece(piece);
    return open_;
  }

 private:
  PieceItems& items_;
  const std::string key_;
  const bool line_numbers_;
  const std::size_t longest_equal_;
  std::string head_;       // the first bytes of the item
  std::string_view rest_;  // the rest of the piece that head_ ends in
  bool head_due_ = false;
  bool open_ = false;  // the item has more than head_
};

}  // namespace

bool CopyPieces::begin_item() {
  if (first_) {
    first_ = false;
    head_due_ = true;
    return true;
  }
  head_.assign(prefixes_ != nullptr ? prefixes_->next() : std::string_view());
  head_due_ = true;
  open_ = !copy_.at_end() && copy_.begin_item();
  if (!open_) head_.clear();
  return open_;
}

bool CopyPieces::next_piece(std::string_view& piece) {
  if (head_due_) {
    head_due_ = false;
    if (!head_.empty()) {
      piece = head_;
      return true;
    }
  }
  if (!open_) return false;
  open_ = copy_.next_piece(piece);
  return open_;
}

LiteralPasses::LiteralPasses(PieceItems& copy, const std::vector<std::string>& keys,
                             bool line_numbers) {
  PieceItems* items = &copy;
  // The numbered lines are read by the reading rules before the first pass compares.
  if (line_numbers) {
    steps_.push_back(std::make_unique<ReadItems>(std::make_unique<Lines>(*items)));
    items = steps_.back().get();
  }
  for (std::size_t pass = 0; pass < keys.size(); ++pass) {
    if (pass > 0) {
      steps_.push_back(std::make_unique<ReadItems>(std::make_unique<Lines>(*items)));
      items = steps_.back().get();
    }
    steps_.push_back(std::make_unique<Pass>(*items, keys[pass], line_numbers));
    items = steps_.back().get();
  }
  last_ = items;
}

LiteralPasses::~LiteralPasses() = default;

}  // namespace qlx
