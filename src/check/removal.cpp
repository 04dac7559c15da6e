#include "check/removal.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "check/numbered_lines.hpp"
#include "config/board_files.hpp"
#include "text/item_scan.hpp"
#include "text/word_table.hpp"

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

// True when the item holds a comma or a line end, which split its line. (NUL bytes are
// dropped by the reader and end-of-file marks end the text before, so no item holds one.)
bool splits_its_line(std::string_view item) {
  const char* const end = item.data() + item.size();
  return item_scan::find_item_stop(item.data(), end, false) != end;
}

// Reading "item CR LF" from the start of a line: blanks skipped, then a quote begins a
// quoted item; otherwise the item runs to the CR and loses its trailing blanks and leading
// tabs. `trimmed` is set for ReadBack::trimmed.
ReadBack read_back(std::string_view item, std::string_view& trimmed) {
  if (splits_its_line(item)) return ReadBack::loose;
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

// True when the item, written on a numbered line, reads back as that line, or (for the
// empty item) as the line without the blank at its end: either way its value is the item.
bool numbered_reads_back(std::string_view item) {
  return !splits_its_line(item) && (item.empty() || item.back() != ' ');
}

// The keys of all passes, for telling at once whether any of them equals a value. A key of
// up to eight bytes is found by its word (see WordTable).
class KeyLookup {
 public:
  explicit KeyLookup(const std::vector<std::string>& keys) {
    std::vector<std::uint64_t> words;
    for (const std::string& key : keys) {
      longest_ = std::max(longest_, key.size());
      if (WordTable::is_word(key)) {
        words.push_back(WordTable::word_of(key));
      } else {
        long_keys_.push_back(key);
      }
    }
    table_ = WordTable(words);
  }

  std::size_t longest() const { return longest_; }

  bool contains(std::string_view value) const {
    if (!WordTable::is_word(value)) return contains_long(value);
    return table_.find(WordTable::word_of(value)) != table_.places();
  }

  // The lookup of a value behind whose start eight bytes can be read, without a branch on
  // its outcome for a short one: the table's layout as plain values, kept by the caller.
  struct Short {
    const std::uint64_t* words;
    std::uint64_t multiplier;

    bool contains(std::string_view value) const {
      const std::uint64_t word = WordTable::word_at(value.data(), value.size());
      return words[(word * multiplier) >> WordTable::kShift] == word;
    }
  };
  Short short_lookup() const { return {table_.words(), table_.multiplier()}; }
  bool contains_long(std::string_view value) const {
    return std::find(long_keys_.begin(), long_keys_.end(), value) != long_keys_.end();
  }

 private:
  WordTable table_;
  std::vector<std::string> long_keys_;  // the keys that are no word
  std::size_t longest_ = 0;
};

class KeptLines;

// Writes the lines of the plain items that are kept, while every pass reads at the start of
// a line, into the lines that KeptLines gathers. Its state is meant to stay in registers:
// it is a local of the scan, and the lookup's layout is its own copy.
struct LineCursor {
  static constexpr std::size_t kLongestPrefix = 32;

  // The line of an item behind whose start eight bytes can be read, when no key equals
  // it; with a line number, `prefix` goes before it. The blank at the end of a prefix
  // before an empty item is trimmed away when the line is read back, and so never written.
  template <typename Kept>
  [[gnu::always_inline]] void add(Kept& kept, std::string_view item) {
    if (item.size() > WordTable::kLongest) {
      add_long(kept, {}, item);
      return;
    }
    put(kept, at, item);
  }
  template <typename Kept>
  [[gnu::always_inline]] void add(Kept& kept, std::string_view prefix, std::string_view item) {
    if (item.size() > WordTable::kLongest || prefix.size() > kLongestPrefix) {
      add_long(kept, prefix, item);
      return;
    }
    std::memcpy(at, prefix.data(), prefix.size());
    put(kept, at + prefix.size() - (item.empty() ? 1 : 0), item);
  }

  // The item and its line end at `line`, where the line of `at` goes on.
  template <typename Kept>
  [[gnu::always_inline]] void put(Kept& kept, char* line, std::string_view item) {
    const std::size_t length = item.size();
    const bool keep = !lookup.contains(item);
    std::memcpy(line, item.data(), WordTable::kLongest);
    line[length] = '\r';
    line[length + 1] = '\n';
    at = keep ? line + length + 2 : at;
    if (keep && (at >= limit || first_pending)) {
      at = kept.gathered(at);
      first_pending = kept.first_pending();
    }
  }

  template <typename Kept>
  void add_long(Kept& kept, std::string_view prefix, std::string_view item) {
    if (long_keys.contains_long(item)) return;
    kept.gathered(at);
    kept.add(prefix, item);
    at = kept.gather_at();
    first_pending = kept.first_pending();
  }

  KeyLookup::Short lookup;
  const KeyLookup& long_keys;
  char* at;
  const char* limit;
  bool first_pending;
};

// The lines that the last pass keeps, gathered and handed to SPEEDATA.TMP in parts. The
// first one goes at once and is written out, and then the later passes are taken as begun.
class KeptLines {
 public:
  KeptLines(OutFile& scratch, const std::function<void()>& first_written)
      : scratch_(scratch), first_written_(first_written), lines_(kGather + kRoom) {}

  // Lines of items that lie in the read buffer are gathered by a cursor that the caller
  // keeps in its locals: it writes at gather_at(), up to gather_limit(), and hands what it
  // has written back with gathered() once it passes the limit, for the first line, and
  // before any other call.
  char* gather_at() { return lines_.data() + gathered_; }
  const char* gather_limit() const { return lines_.data() + kGather; }
  bool first_pending() const { return !written_; }
  char* gathered(char* end) {
    const auto gathered = static_cast<std::size_t>(end - lines_.data());
    if (gathered == gathered_) return end;
    gathered_ = gathered;
    if (gathered_ >= kGather || !written_) {
      a_line_ended_ = true;
      hand_over();
    }
    return gather_at();
  }

  // The line of an item that is kept.
  void add(std::string_view prefix, std::string_view item) {
    begin(prefix, item.empty());
    piece(item);
    end();
  }

  // A kept line in pieces: the prefix, then each piece of the item, then the line end.
  void begin(std::string_view prefix, bool empty_item) {
    if (!prefix.empty() && empty_item) prefix.remove_suffix(1);
    piece(prefix);
  }
  void piece(std::string_view text) {
    if (text.empty()) return;
    if (gathered_ + text.size() > kGather) hand_over();
    if (text.size() > kGather) {
      scratch_.text(text);
      return;
    }
    std::memcpy(lines_.data() + gathered_, text.data(), text.size());
    gathered_ += text.size();
  }
  void end() {
    piece("\r\n");
    a_line_ended_ = true;
    if (!written_) hand_over();
  }

  // Hands over what is gathered; when no line was kept, the later passes are taken as
  // begun now.
  void finish() {
    hand_over();
    if (!written_) {
      written_ = true;
      if (first_written_) first_written_();
    }
  }

 private:
  static constexpr std::size_t kGather = std::size_t{1} << 16;
  // Behind what is gathered: a prefix, eight bytes of an item and a line end.
  static constexpr std::size_t kRoom = LineCursor::kLongestPrefix + WordTable::kLongest + 2;

  void hand_over() {
    if (gathered_ > 0) scratch_.text(std::string_view(lines_.data(), gathered_));
    gathered_ = 0;
    if (!written_ && a_line_ended_ && scratch_.column() == 1) {
      written_ = true;
      scratch_.flush();
      if (first_written_) first_written_();
    }
  }

  OutFile& scratch_;
  const std::function<void()>& first_written_;
  std::vector<char> lines_;
  std::size_t gathered_ = 0;
  bool a_line_ended_ = false;  // a whole line has been gathered
  bool written_ = false;       // the first line has been written out
};

// The items of the copy file, as the reader gives them.
class CopyFileItems final : public CopyItems {
 public:
  explicit CopyFileItems(InFile& copy) : copy_(copy) {}
  bool next(std::string_view& item) override {
    if (copy_.at_end()) return false;
    item = copy_.read_item_view();
    return true;
  }

 private:
  InFile& copy_;
};

constexpr std::size_t kLinesChunk = std::size_t{1} << 16;

}  // namespace

namespace {

// A file made line by line as the reader of a pass asks for more: the one that the pass
// before it writes, or the numbered copy.
class Lines final : public ByteSource {
 public:
  // `next_line` puts the next line, with its line end, into its argument; false at the end.
  explicit Lines(std::function<bool(std::string&)> next_line) : next_line_(std::move(next_line)) {}

  std::ptrdiff_t read(char* into, std::size_t size) override {
    std::size_t given = 0;
    while (given < size) {
      if (offset_ == line_.size()) {
        line_.clear();
        offset_ = 0;
        if (ended_ || !next_line_(line_)) {
          ended_ = true;
          break;
        }
      }
      const std::size_t count = std::min(size - given, line_.size() - offset_);
      std::memcpy(into + given, line_.data() + offset_, count);
      given += count;
      offset_ += count;
    }
    return static_cast<std::ptrdiff_t>(given);
  }

 private:
  std::function<bool(std::string&)> next_line_;
  std::string line_;
  std::size_t offset_ = 0;
  bool ended_ = false;
};

}  // namespace

struct RemovalPasses::Pass {
  explicit Pass(std::string key_in) : key(std::move(key_in)) {}

  std::string key;
  // Set once an item reaches this pass that does not read back as one item of its own,
  // and kept to the end.
  std::unique_ptr<ByteSource> lines;
  std::unique_ptr<ItemReader> reader;
  std::string item;
};

namespace {

// The items of the numbered copy: each item of the copy on a line behind its line number,
// read back by the reading rules (a line can give more than one item, or a part of one).
class NumberedItems final : public CopyItems {
 public:
  NumberedItems(CopyItems& copy, LinePrefixes& prefixes, std::string first)
      : copy_(copy),
        prefixes_(prefixes),
        first_(std::move(first)),
        lines_([this](std::string& line) { return next_line(line); }),
        reader_(lines_, kLinesChunk) {}

  bool next(std::string_view& item) override {
    if (reader_.at_end()) return false;
    reader_.read_item(item_);
    item = item_;
    return true;
  }

 private:
  bool next_line(std::string& line) {
    std::string_view item = first_;
    if (!has_first_ && !copy_.next(item)) return false;
    has_first_ = false;
    line.assign(prefixes_.next());
    line += item;
    line += "\r\n";
    return true;
  }

  CopyItems& copy_;
  LinePrefixes& prefixes_;
  std::string first_;
  bool has_first_ = true;
  Lines lines_;
  ItemReader reader_;
  std::string item_;
};

}  // namespace

RemovalPasses::RemovalPasses(CopyItems& copy, const std::vector<std::string>& keys,
                             bool line_numbers, std::optional<std::string> first)
    : copy_(copy), line_numbers_(line_numbers), held_(std::move(first)) {
  for (const std::string& key : keys) passes_.push_back(std::make_unique<Pass>(key));
}

RemovalPasses::~RemovalPasses() = default;

bool RemovalPasses::next(std::string_view& item) {
  if (passes_.empty()) return copy_.next(item);
  if (reading_lines_ == 0 && !held_) {
    // Every pass reads at the start of a line: an item that reads back as itself is the
    // same item in every pass, and the first key equal to its value removes it. With a
    // single pass an item is judged once, as the copy gives it, and how it would read back
    // does not matter; with more, an item that would read back otherwise than as itself
    // changes from pass to pass, and from it on the passes are made one after the other
    // (each through an item reader of its own) exactly as the files would hold them.
    const bool rereads = passes_.size() > 1;
    for (;;) {
      std::string_view text;
      if (!copy_.next(text)) return false;
      std::string_view trimmed;
      if (rereads && read_back(text, trimmed) != ReadBack::same) {
        held_ = std::string(text);
        break;
      }
      const std::string_view value = item_value(text, line_numbers_);
      const bool removed =
          std::any_of(passes_.begin(), passes_.end(),
                      [value](const std::unique_ptr<Pass>& pass) { return pass->key == value; });
      if (!removed) {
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
  if (held_) {
    passes_.front()->item = std::move(*held_);
    held_.reset();
    item = {passes_.front()->item, false};
    return true;
  }
  std::string_view text;
  if (!copy_.next(text)) return false;
  item = {text, false};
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
        current.lines = std::make_unique<Lines>([this, pass, first = std::string(before.text),
                                                 started = false](std::string& line) mutable {
          if (started) {
            Item written;
            if (!remove_key(pass - 1, written)) return false;
            line.assign(written.text);
          } else {
            line.assign(first);
            started = true;
          }
          line += "\r\n";
          return true;
        });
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

namespace {

// The items of the copy that need the full rules, taken one at a time while every pass
// reads at the start of a line: an item longer than every key is kept, and goes to
// SPEEDATA.TMP piece by piece as it is read, without being held. (A quoted one, when its
// line is read back, is held whole: what it holds decides how it reads back.)
class SingleItems {
 public:
  SingleItems(InFile& copy, const KeyLookup& lookup, KeptLines& kept, LinePrefixes& prefixes,
              bool line_numbers, bool rereads)
      : copy_(copy),
        lookup_(lookup),
        kept_(kept),
        prefixes_(prefixes),
        line_numbers_(line_numbers),
        rereads_(rereads) {}

  // Reads the next item; false when it is the first that does not read back as itself
  // (it is then in loose()), or when the read failed.
  bool take() {
    // A quoted item may hold anything; an unquoted one holds no comma or line end and ends
    // with no blank, but may begin with a blank or a quote (behind the tabs it loses),
    // which matters unless the line begins with its number.
    bool may_stream = !rereads_ || !copy_.next_may_be_quoted();
    held_.clear();
    streaming_ = false;
    const bool read = copy_.read_item_pieces([&](std::string_view piece, bool) {
      if (held_.empty() && !streaming_ && rereads_ && !line_numbers_ &&
          (piece.front() == ' ' || piece.front() == '"')) {
        may_stream = false;
      }
      if (streaming_) {
        kept_.piece(piece);
      } else if (may_stream && held_.size() + piece.size() > lookup_.longest()) {
        streaming_ = true;
        kept_.begin(prefix(), false);
        kept_.piece(held_);
        kept_.piece(piece);
      } else {
        held_ += piece;
      }
    });
    if (!read) return false;
    if (streaming_) {
      kept_.end();
      return true;
    }
    if (rereads_) {
      std::string_view trimmed;
      const bool same =
          line_numbers_ ? numbered_reads_back(held_) : read_back(held_, trimmed) == ReadBack::same;
      if (!same) return false;
    }
    const std::string_view line_prefix = prefix();
    if (!lookup_.contains(held_)) kept_.add(line_prefix, held_);
    return true;
  }

  bool failed() const { return copy_.had_failure(); }
  std::string& loose() { return held_; }

 private:
  std::string_view prefix() { return line_numbers_ ? prefixes_.next() : std::string_view(); }

  InFile& copy_;
  const KeyLookup& lookup_;
  KeptLines& kept_;
  LinePrefixes& prefixes_;
  const bool line_numbers_;
  const bool rereads_;
  std::string held_;
  bool streaming_ = false;
};

}  // namespace

void remove_keys(RunContext& run, const std::vector<std::string>& keys, bool line_numbers,
                 const std::function<void()>& first_written) {
  InFile copy(run.files, run.traps);
  copy.open(kCopyFile);
  OutFile scratch(run.files, run.traps);
  scratch.open_write(kScratchFile);
  KeptLines kept(scratch, first_written);
  const KeyLookup lookup(keys);
  LinePrefixes prefixes;
  // Later passes read the file the pass before wrote, and with line numbers the first pass
  // reads the numbered copy: then how each item reads back matters.
  const bool rereads = keys.size() > 1 || line_numbers;

  // While every pass reads at the start of a line, an item that reads back as itself is
  // the same item in every pass, and its value is the item itself (with line numbers the
  // text behind its number): it is kept when no key equals it. The plain ones are judged
  // where they lie in the read buffer.
  SingleItems single(copy, lookup, kept, prefixes, line_numbers, rereads);
  bool in_step = true;  // every pass reads at the start of a line
  while (in_step) {
    LineCursor cursor{lookup.short_lookup(), lookup, kept.gather_at(), kept.gather_limit(),
                      kept.first_pending()};
    if (line_numbers) {
      copy.visit_plain_items(
          [&](std::string_view item) { cursor.add(kept, prefixes.next(), item); });
    } else {
      copy.visit_plain_items([&](std::string_view item) { cursor.add(kept, item); });
    }
    kept.gathered(cursor.at);
    if (copy.at_end()) break;
    in_step = single.take();
    if (!in_step && single.failed()) break;
  }

  // From the first item that reads back otherwise on, the passes are made exactly as the
  // files would hold them.
  if (!in_step && !single.failed()) {
    CopyFileItems items(copy);
    std::unique_ptr<NumberedItems> numbered;
    CopyItems* source = &items;
    std::optional<std::string> first = std::move(single.loose());
    if (line_numbers) {
      numbered = std::make_unique<NumberedItems>(items, prefixes, std::move(*first));
      source = numbered.get();
      first.reset();
    }
    RemovalPasses passes(*source, keys, line_numbers, std::move(first));
    std::string_view item;
    while (passes.next(item)) kept.add(std::string_view(), item);
  }
  kept.finish();
  copy.close();
  scratch.close();
}

}  // namespace qlx
