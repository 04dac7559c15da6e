#include "check/literal_passes.hpp"

#include <algorithm>
#include <cstring>

#include "text/item_reader.hpp"

namespace qlx {
namespace {

constexpr std::size_t kLinesChunk = std::size_t{1} << 14;

// Gives `head`, the first bytes held of an item, as its next piece once it is due, unless it
// is empty.
bool give_head(bool& due, const std::string& head, std::string_view& piece) {
  if (!due) return false;
  due = false;
  piece = head;
  return !head.empty();
}

// The text that the items of `items` make, each on a line of its own, as a pass writes
// them; read as a reader asks for more of it, and never beyond the end of a line at once,
// so that a reader that has taken a whole line has all that it was given.
class Lines final : public ByteSource {
 public:
  explicit Lines(PieceItems& items) : items_(items) {}

  Outcome<std::size_t> read(char* into, std::size_t size) override {
    std::size_t given = 0;
    while (given < size && (!pending_.empty() || more())) {
      const std::size_t count = std::min(size - given, pending_.size());
      std::memcpy(into + given, pending_.data(), count);
      given += count;
      pending_.remove_prefix(count);
      if (between_lines()) break;
    }
    return given;
  }

  // True when every line begun has been given whole.
  bool between_lines() const { return !in_item_ && pending_.empty(); }
  // Gives more lines after the items ended once.
  void read_on() { ended_ = false; }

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
    if (give_head(head_due_, head_, piece)) return true;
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

// The items that the reading rules read from the lines of `items`, a text of the program's
// own.
class ReadItems final : public PieceItems {
 public:
  explicit ReadItems(PieceItems& items)
      : lines_(items), reader_(lines_, kLinesChunk, TextOrigin::file_part) {}

  bool begin_item() override {
    beginning_ = true;
    const bool more = !reader_.at_end();
    if (more) reader_.begin_item();  // not begun when only blanks are left: an empty item
    beginning_ = false;
    return more;
  }
  bool next_piece(std::string_view& piece) override {
    if (reader_.next_piece(piece)) return true;
    after_line_end_ = reader_.item_end() == ItemEnd::line_end;
    return false;
  }

  // True while the reader waits for the next line at the start of a line, having taken
  // every line begun whole.
  bool in_step() const { return beginning_ && after_line_end_ && lines_.between_lines(); }
  void read_on() {
    lines_.read_on();
    reader_.read_on();
  }

 private:
  Lines lines_;
  ItemReader reader_;
  bool beginning_ = false;      // within begin_item
  bool after_line_end_ = true;  // the item before ended at a line end
};

// The items of the copy from the one begun on, with their line numbers where there are
// any. Where every reader of a later pass is in step when the next item is asked for, they
// pause instead: that item is left in the copy.
class CopyItems final : public PieceItems {
 public:
  CopyItems(InFile& copy, LinePrefixes* prefixes, const std::vector<ReadItems*>& readers)
      : copy_(copy), prefixes_(prefixes), readers_(readers) {}

  void begin(std::string first, bool first_open) {
    head_ = std::move(first);
    open_ = first_open;
    begun_ = true;
    paused_ = false;
  }

  bool begin_item() override {
    if (!begun_) {
      if (std::all_of(readers_.begin(), readers_.end(),
                      [](const ReadItems* reader) { return reader->in_step(); })) {
        paused_ = !copy_.at_end();
        return false;
      }
      if (copy_.at_end()) return false;
      head_.assign(prefixes_ != nullptr ? prefixes_->next() : std::string_view());
      open_ = copy_.begin_item();
      if (!open_) return false;  // the read failed
    }
    begun_ = false;
    head_due_ = true;
    return true;
  }

  bool next_piece(std::string_view& piece) override {
    if (give_head(head_due_, head_, piece)) return true;
    if (!open_) return false;
    open_ = copy_.next_piece(piece);
    return open_;
  }

  bool paused() const { return paused_; }

 private:
  InFile& copy_;
  LinePrefixes* const prefixes_;
  const std::vector<ReadItems*>& readers_;
  std::string head_;  // given before what the copy gives of the item
  bool head_due_ = false;
  bool open_ = false;    // the copy has more of the item
  bool begun_ = false;   // the item is begun, and not yet asked for
  bool paused_ = false;  // the passes paused before the end of the copy
};

LiteralPasses::LiteralPasses(InFile& copy, LinePrefixes* prefixes,
                             const std::vector<std::string>& keys)
    : copy_(std::make_unique<CopyItems>(copy, prefixes, readers_)) {
  PieceItems* items = copy_.get();
  const bool line_numbers = prefixes != nullptr;
  const auto read_lines = [&] {
    auto reader = std::make_unique<ReadItems>(*items);
    readers_.push_back(reader.get());
    items = reader.get();
    steps_.push_back(std::move(reader));
  };
  // The numbered lines are read by the reading rules before the first pass compares.
  if (line_numbers) read_lines();
  for (std::size_t pass = 0; pass < keys.size(); ++pass) {
    if (pass > 0) read_lines();
    steps_.push_back(std::make_unique<Pass>(*items, keys[pass], line_numbers));
    items = steps_.back().get();
  }
  last_ = items;
}

// Defined here, where Pass is complete, as the unique_ptr elements need.
LiteralPasses::~LiteralPasses() = default;

void LiteralPasses::begin(std::string first, bool first_open) {
  if (copy_->paused()) {
    for (ReadItems* reader : readers_) reader->read_on();
  }
  copy_->begin(std::move(first), first_open);
}

bool LiteralPasses::paused() const {
  return copy_->paused();
}

}  // namespace qlx
