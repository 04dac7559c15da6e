#include "check/removal.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "check/numbered_lines.hpp"
#include "config/board_files.hpp"
#include "text/item_scan.hpp"

namespace qlx {
namespace {

// Each pass writes every item it keeps on a line of its own, and the next pass reads that
// file item by item again. What the next pass sees is therefore not always the item as
// written: the reader trims blanks and leading tabs, a comma or line end splits the line,
// and a leading quote starts a quoted item. read_back tells how an item written on a line
// of its own reads back.
enum class ReadBack {
  same,     // as itself
  trimmed,  // as one item with blanks or tabs trimmed off
  loose,    // otherwise: it holds a comma or a line end, or begins with a quote
};

// Reading "item CR LF" from the start of a line: blanks skipped, then a quote begins a
// quoted item; otherwise the item runs to the CR and loses its trailing blanks and leading
// tabs. `trimmed` is set for ReadBack::trimmed.
ReadBack read_back(std::string_view item, std::string_view& trimmed) {
  // A comma or a line end splits it, a NUL is dropped. (No item holds an end-of-file
  // mark: the readable text ends before it.)
  const char* const end = item.data() + item.size();
  if (item_scan::find_item_stop(item.data(), end, false) != end) return ReadBack::loose;
  if (item.empty() ||
      (item.front() != ' ' && item.front() != '\t' && item.front() != '"' && item.back() != ' ')) {
    return ReadBack::same;
  }
  const std::size_t first = item.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    trimmed = std::string_view();
    return ReadBack::trimmed;
  }
  if (item[first] == '"') return ReadBack::loose;
  std::string_view text = item.substr(first);
  text.remove_suffix(text.size() - (text.find_last_not_of(' ') + 1));
  const std::size_t start = text.find_first_not_of('\t');
  text.remove_prefix(start == std::string_view::npos ? text.size() : start);
  trimmed = text;
  return ReadBack::trimmed;
}

// Up to eight bytes of `text` from `at` on, as one number.
std::uint64_t word_at(std::string_view text, std::size_t at) {
  std::uint64_t word = 0;
  if (at == text.size()) return word;
  std::memcpy(&word, text.data() + at, std::min<std::size_t>(8, text.size() - at));
  return word;
}

constexpr std::size_t kLinesChunk = std::size_t{1} << 16;

}  // namespace

// The file that pass `from` writes, made line by line as the reader of the next pass asks
// for more.
class RemovalPasses::Lines final : public ByteSource {
 public:
  Lines(RemovalPasses& passes, std::size_t from, std::string_view first)
      : passes_(passes), from_(from) {
    set_line(first);
  }

  std::ptrdiff_t read(char* into, std::size_t size) override {
    std::size_t given = 0;
    while (given < size) {
      if (offset_ == line_.size()) {
        Item item;
        if (ended_ || !passes_.remove_key(from_, item)) {
          ended_ = true;
          break;
        }
        set_line(item.text);
      }
      const std::size_t count = std::min(size - given, line_.size() - offset_);
      std::memcpy(into + given, line_.data() + offset_, count);
      given += count;
      offset_ += count;
    }
    return static_cast<std::ptrdiff_t>(given);
  }

 private:
  void set_line(std::string_view item) {
    line_.assign(item);
    line_ += "\r\n";
    offset_ = 0;
  }

  RemovalPasses& passes_;
  std::size_t from_;
  std::string line_;
  std::size_t offset_ = 0;
  bool ended_ = false;
};

// The keys of all passes, for telling at once whether any of them equals a value.
class RemovalPasses::Keys {
 public:
  explicit Keys(const std::vector<std::unique_ptr<Pass>>& passes);

  bool contain(std::string_view value) const {
    const std::uint64_t head = word_at(value, 0);
    for (std::size_t slot = hash(value, head) & mask_;; slot = (slot + 1) & mask_) {
      const Entry& entry = table_[slot];
      if (entry.key == nullptr) return false;
      if (entry.head == head && entry.key->size() == value.size() &&
          (value.size() <= 8 || std::memcmp(entry.key->data(), value.data(), value.size()) == 0)) {
        return true;
      }
    }
  }

 private:
  struct Entry {
    const std::string* key = nullptr;
    std::uint64_t head = 0;  // its first eight bytes
  };

  static std::size_t hash(std::string_view value, std::uint64_t head) {
    std::uint64_t mixed = head ^ (std::uint64_t{value.size()} << 56);
    if (value.size() > 8) mixed ^= word_at(value, value.size() - 8) * 0x9E3779B97F4A7C15u;
    mixed *= 0xBF58476D1CE4E5B9u;
    return static_cast<std::size_t>(mixed ^ (mixed >> 29));
  }

  std::vector<Entry> table_;
  std::size_t mask_ = 0;
};

struct RemovalPasses::Pass {
  explicit Pass(std::string key_in) : key(std::move(key_in)) {}

  std::string key;
  // Set once an item reaches this pass that does not read back as one item of its own,
  // and kept to the end.
  std::unique_ptr<Lines> lines;
  std::unique_ptr<ItemReader> reader;
  std::string item;
};

RemovalPasses::Keys::Keys(const std::vector<std::unique_ptr<Pass>>& passes) {
  std::size_t size = 64;
  while (size < 4 * passes.size()) size *= 2;
  table_.resize(size);
  mask_ = size - 1;
  for (const std::unique_ptr<Pass>& pass : passes) {
    const std::string& key = pass->key;
    if (contain(key)) continue;
    const std::uint64_t head = word_at(key, 0);
    std::size_t slot = hash(key, head) & mask_;
    while (table_[slot].key != nullptr) slot = (slot + 1) & mask_;
    table_[slot] = {&key, head};
  }
}

RemovalPasses::RemovalPasses(InFile& copy, const std::vector<std::string>& keys, bool line_numbers)
    : copy_(copy), line_numbers_(line_numbers) {
  for (const std::string& key : keys) passes_.push_back(std::make_unique<Pass>(key));
  keys_ = std::make_unique<Keys>(passes_);
}

RemovalPasses::~RemovalPasses() = default;

bool RemovalPasses::next(std::string_view& item) {
  if (passes_.empty()) return false;
  if (reading_lines_ == 0 && !holding_) {
    // Every pass reads at the start of a line: an item that reads back as itself is the
    // same item in every pass, and the first key equal to its value removes it. With a
    // single pass an item is judged once, as the copy gives it, and how it would read back
    // does not matter; with more, an item that would read back otherwise than as itself
    // changes from pass to pass, and from it on the passes are made one after the other
    // (each through an item reader of its own) exactly as the files would hold them.
    const bool rereads = passes_.size() > 1;
    for (;;) {
      if (copy_.at_end()) return false;
      const std::string_view text = copy_.read_item_view();
      std::string_view trimmed;
      if (rereads && read_back(text, trimmed) != ReadBack::same) {
        held_ = text;
        holding_ = true;
        break;
      }
      if (!keys_->contain(item_value(text, line_numbers_))) {
        item = text;
        return true;
      }
    }
  }
  Item last;
  if (!remove_key(passes_.size() - 1, last)) return false;
  item = last.text;
  return true;
}

bool RemovalPasses::remove_key(std::size_t pass, Item& item) {
  const std::string& key = passes_[pass]->key;
  for (;;) {
    if (!read_pass_input(pass, item)) return false;
    if (item_value(item.text, line_numbers_) != key) return true;
  }
}

bool RemovalPasses::read_copy(Item& item) {
  if (holding_) {
    holding_ = false;
    item = {held_, false};
    return true;
  }
  if (copy_.at_end()) return false;
  item = {copy_.read_item_view(), false};
  return true;
}

bool RemovalPasses::read_pass_input(std::size_t pass, Item& item) {
  if (pass == 0) return read_copy(item);
  Pass& current = *passes_[pass];
  if (current.reader == nullptr) {
    Item before;
    if (!remove_key(pass - 1, before)) return false;
    if (before.settled) {
      item = before;
      return true;
    }
    std::string_view trimmed;
    switch (read_back(before.text, trimmed)) {
      case ReadBack::same:
        item = {before.text, true};
        return true;
      case ReadBack::trimmed:
        item = {trimmed, false};
        return true;
      case ReadBack::loose:
        current.lines = std::make_unique<Lines>(*this, pass - 1, before.text);
        current.reader = std::make_unique<ItemReader>(*current.lines, kLinesChunk);
        ++reading_lines_;
        break;
    }
  }
  if (current.reader->at_end()) return false;
  current.reader->read_item(current.item);
  item = {current.item, false};
  return true;
}

void remove_keys(RunContext& run, const std::vector<std::string>& keys, bool line_numbers,
                 const std::function<void()>& later_passes_begin) {
  InFile copy(run.files, run.traps);
  copy.open(kCopyFile);
  OutFile scratch(run.files, run.traps);
  scratch.open_write(kScratchFile);
  RemovalPasses passes(copy, keys, line_numbers);
  std::string line;
  std::string_view item;
  bool first = true;
  while (passes.next(item)) {
    line.assign(item);
    line += "\r\n";
    scratch.text(line);
    if (first) {
      scratch.flush();
      if (later_passes_begin) later_passes_begin();
      first = false;
    }
  }
  if (first && later_passes_begin) later_passes_begin();
  copy.close();
  scratch.close();
}

}  // namespace qlx
