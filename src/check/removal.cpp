// Each pass writes every item it keeps on a line of its own, and the next pass reads that
// file item by item again, so that what the next pass sees is not always the item as it
// was written: the reader trims blanks and leading tabs, a comma or line end splits the
// line, and a leading quote begins a quoted item. (The files between the passes hold the
// items' text: a byte-order mark is text there wherever it stands, also at a file's start;
// only the copy's own start can have one that is none of its text.) The passes share one read of
// the copy all the same: while every pass reads at the start of a line, an item is followed through
// them as the reader reads it back (read_back), and the line the last pass writes is kept.
// From the first item that some pass would not read back as one item of its own on, the
// passes are made one after the other (LiteralPasses).
#include "check/removal.hpp"

#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "check/kept_lines.hpp"
#include "check/literal_passes.hpp"
#include "check/numbered_lines.hpp"
#include "config/board_files.hpp"
#include "text/item_reader.hpp"
#include "text/key_lookup.hpp"

namespace qlx {
namespace {

// One item of the copy through every pass, while every pass reads at the start of a line.
class PassChain {
 public:
  PassChain(const std::vector<std::string>& keys, bool line_numbers, KeptLines& kept)
      : keys_(keys), line_numbers_(line_numbers), kept_(kept) {}

  // Follows `line`, an item of the copy, or with line numbers its numbered line, through
  // the passes and keeps the line that the last pass writes, if any. False, with nothing
  // kept, when a pass would not read it back as one item of its own.
  bool follow(std::string_view line) {
    std::optional<std::string> read;
    std::string_view item = line;
    bool settled = false;  // the item reads back as itself, and so in every later pass
    for (std::size_t pass = 0; pass < keys_.size(); ++pass) {
      // The first pass reads the copy as it is; with line numbers, and for every later
      // pass, it reads a line that the step before it wrote.
      if ((pass > 0 || line_numbers_) && !settled) {
        std::optional<std::string> back = read_back(item);
        if (!back) return false;
        settled = *back == item;
        read = std::move(back);
        item = *read;
      }
      if (item_value(item, line_numbers_) == keys_[pass]) return true;
    }
    kept_.add(item);
    return true;
  }

 private:
  const std::vector<std::string>& keys_;
  const bool line_numbers_;
  KeptLines& kept_;
};

// Writes the lines of the plain items that are kept, while every pass reads at the start of
// a line, into the lines that KeptLines gathers. A plain item reads back as itself, also
// behind its line number (see ItemReader::read_plain_item): it is the same item in every
// pass, and it is kept when no key equals it. Its state is meant to stay in registers: it
// is a local of the scan, and the lookup's layout is its own copy.
struct LineCursor {
  // The line of an item behind whose start eight bytes can be read.
  [[gnu::always_inline]] void add(KeptLines& kept, std::string_view item) {
    if (item.size() > KeyLookup::kLongestWord) {
      add_long(kept, {}, item);
      return;
    }
    put(kept, at, item);
  }
  // The same behind a line number. An empty item's numbered line is no plain item's line:
  // it is followed through the passes.
  [[gnu::always_inline]] void add(KeptLines& kept, std::string_view prefix, std::string_view item) {
    if (item.size() > KeyLookup::kLongestWord || prefix.size() > KeptLines::kLongestPrefix ||
        item.empty()) {
      add_long(kept, prefix, item);
      return;
    }
    std::memcpy(at, prefix.data(), prefix.size());
    put(kept, at + prefix.size(), item);
  }

  // The item and its line end at `line`, where the line of `at` goes on.
  [[gnu::always_inline]] void put(KeptLines& kept, char* line, std::string_view item) {
    const std::size_t length = item.size();
    const bool keep = !words.holds(KeyLookup::word_at(item.data(), length));
    std::memcpy(line, item.data(), KeyLookup::kLongestWord);
    line[length] = '\r';
    line[length + 1] = '\n';
    at = keep ? line + length + 2 : at;
    if (keep && (at >= limit || first_pending)) {
      at = kept.gathered(at);
      first_pending = kept.first_pending();
    }
  }

  void add_long(KeptLines& kept, std::string_view prefix, std::string_view item) {
    kept.gathered(at);
    if (item.empty()) {
      chain.follow(prefix);  // a line number holds no comma or line end: never loose
    } else if (!lookup.contains(item)) {
      kept.piece(prefix);
      kept.add(item);
    }
    at = kept.gather_at();
    first_pending = kept.first_pending();
  }

  const KeyLookup::Words words;
  const KeyLookup& lookup;
  PassChain& chain;
  char* at;
  const char* limit;
  bool first_pending;
};

// The items of the copy that need the full rules, taken one at a time while every pass
// reads at the start of a line. An item longer than every key that reads back as itself is
// kept by every pass, and goes to SPEEDATA.TMP piece by piece as it is read, without being
// held: one that is not quoted has neither a comma nor a line end nor a blank at its end,
// so its first piece tells how it reads back. What a quoted one holds decides how it reads
// back: it is held up to kLongestFollowed bytes, and a longer one is left to the passes
// one after the other, begun.
class SingleItems {
 public:
  static constexpr std::size_t kLongestFollowed = std::size_t{1} << 16;

  SingleItems(InFile& copy, const KeyLookup& lookup, PassChain& chain, KeptLines& kept,
              LinePrefixes& prefixes, bool line_numbers, bool rereads)
      : copy_(copy),
        lookup_(lookup),
        chain_(chain),
        kept_(kept),
        prefixes_(prefixes),
        line_numbers_(line_numbers),
        rereads_(rereads) {}

  // Reads the next item; false when it is the first that a pass would not read back as one
  // item of its own, or that is too long to tell (its line so far is then in loose(), and
  // loose_open() tells whether the copy has more of it), or when the read failed.
  bool take() {
    const bool may_stream = !rereads_ || !copy_.next_may_be_quoted();
    prefix_.assign(line_numbers_ ? prefixes_.next() : std::string_view());
    held_.clear();
    open_ = false;
    if (!copy_.begin_item()) return false;
    const std::size_t limit = may_stream ? lookup_.longest() : kLongestFollowed;
    std::size_t first_piece = 0;
    std::string_view piece;
    while (copy_.next_piece(piece)) {
      if (first_piece == 0) first_piece = piece.size();
      held_ += piece;
      open_ = held_.size() > limit;
      if (open_) break;
    }
    if (copy_.had_failure()) return false;
    if (open_ && may_stream &&
        (!rereads_ || reads_back_as_itself(prefix_ + held_.substr(0, first_piece)))) {
      kept_.piece(prefix_);
      kept_.piece(held_);
      while (copy_.next_piece(piece)) kept_.piece(piece);
      if (copy_.had_failure()) return false;
      kept_.end();
      return true;
    }
    held_.insert(0, prefix_);
    return !open_ && chain_.follow(held_);
  }

  bool failed() const { return copy_.had_failure(); }
  std::string& loose() { return held_; }
  bool loose_open() const { return open_; }

 private:
  static bool reads_back_as_itself(const std::string& text) {
    const std::optional<std::string> back = read_back(text);
    return back && *back == text;
  }

  InFile& copy_;
  const KeyLookup& lookup_;
  PassChain& chain_;
  KeptLines& kept_;
  LinePrefixes& prefixes_;
  const bool line_numbers_;
  const bool rereads_;
  std::string prefix_;
  std::string held_;
  bool open_ = false;  // the copy has more of the item than held_
};

// From the line of the first item that a pass would not read back as one item of its own
// (`first_line`, and the rest of its item when `first_open`), the passes one after the
// other.
void remove_literally(InFile& copy, const std::vector<std::string>& keys, bool line_numbers,
                      LinePrefixes& prefixes, std::string first_line, bool first_open,
                      KeptLines& kept) {
  CopyPieces items(copy, line_numbers ? &prefixes : nullptr, std::move(first_line), first_open);
  LiteralPasses passes(items, keys, line_numbers);
  PieceItems& last = passes.kept();
  std::string_view piece;
  while (last.begin_item()) {
    while (last.next_piece(piece)) kept.piece(piece);
    kept.end();
  }
}

}  // namespace

void remove_keys(RunContext& run, const std::vector<std::string>& keys, bool line_numbers,
                 const std::function<void()>& first_written) {
  InFile copy(run.files, &run.traps);
  copy.open(kCopyFile);
  OutFile scratch(run.files, &run.traps);
  scratch.open_new(kScratchFile);
  KeptLines kept(scratch, first_written);
  const KeyLookup lookup(keys);
  LinePrefixes prefixes;
  PassChain chain(keys, line_numbers, kept);
  // Later passes read the file the pass before wrote, and with line numbers the first pass
  // reads the numbered copy: then how each item reads back matters.
  const bool rereads = keys.size() > 1 || line_numbers;

  // The plain items are judged where they lie in the read buffer.
  SingleItems single(copy, lookup, chain, kept, prefixes, line_numbers, rereads);
  bool in_step = true;  // every pass reads at the start of a line
  while (in_step) {
    LineCursor cursor{
        lookup.words(), lookup, chain, kept.gather_at(), kept.gather_limit(), kept.first_pending(),
    };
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

  if (!in_step && !single.failed()) {
    remove_literally(copy, keys, line_numbers, prefixes, std::move(single.loose()),
                     single.loose_open(), kept);
  }
  kept.finish();
  copy.close();
  scratch.close();
}

}  // namespace qlx
