// Each pass writes every item it keeps on a line of its own, and the next pass reads that
// file item by item again. The passes share one read of the copy all the same: while every
// pass reads at the start of a line, an item of the copy whose line is a plain item (see
// plain_line) is that same item in every pass, and is kept when no key equals its value.
// Any other item is left to the passes made literally (LiteralPasses), which take it and
// what follows until every pass reads at the start of a line again.
#include "check/removal.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "check/literal_passes.hpp"
#include "check/numbered_lines.hpp"
#include "config/board_files.hpp"
#include "config/key_lookup.hpp"
#include "text/item_reader.hpp"

namespace qlx {
namespace {

// The lines that the last pass keeps, into SPEEDATA.TMP. The first one is written out at
// once, and then the later passes are taken as begun. Once a step of the copy or of
// SPEEDATA.TMP has failed, the removal ends there: nothing more is written, and no later
// pass is begun.
class KeptLines {
 public:
  KeptLines(const InFile& copy, OutFile& scratch, const std::function<void()>& first_written)
      : copy_(copy), scratch_(scratch), first_written_(first_written) {}

  // A kept line in pieces: each piece, then the line end.
  void piece(std::string_view text) {
    if (!ended()) scratch_.text(text);
  }
  void end() {
    if (ended()) return;
    scratch_.line_end();
    if (!written_) begin_later_passes();
  }
  // A line of a plain item, behind `prefix`.
  void add(std::string_view prefix, std::string_view item) {
    if (ended()) [[unlikely]]
      return;
    line_.assign(prefix);
    line_ += item;
    line_ += "\r\n";
    scratch_.whole_line(line_);
    if (!written_) begin_later_passes();
  }
  // When no line was kept, the later passes are taken as begun now.
  void finish() {
    if (!written_) begun();
  }

 private:
  bool ended() const { return copy_.had_failure() || scratch_.had_failure(); }
  void begin_later_passes() {
    if (scratch_.flush()) begun();
  }
  void begun() {
    written_ = true;
    if (first_written_) first_written_();
  }

  const InFile& copy_;
  OutFile& scratch_;
  const std::function<void()>& first_written_;
  std::string line_;
  bool written_ = false;  // the first line has been written out
};

// True when a key equals the value of `item`, a plain item: without line numbers the item
// itself. Its first eight bytes can be read.
struct Keys {
  [[gnu::always_inline]] bool equal(std::string_view item) const {
    if (item.size() > KeyLookup::kLongestWord) return lookup.contains(item);
    return words.holds(KeyLookup::word_at(item.data(), item.size()));
  }

  const KeyLookup& lookup;
  const KeyLookup::Words words;
};

// The longest line of an item of the copy that is held to be judged here; a longer one is
// left to the passes made literally.
constexpr std::size_t kLongestHeld = std::size_t{1} << 12;

// The passes over the open copy into the open SPEEDATA.TMP, to the end of the copy or to
// the first step that fails.
void run_passes(InFile& copy, OutFile& scratch, const std::vector<std::string>& keys,
                bool line_numbers, const std::function<void()>& first_written) {
  KeptLines kept(copy, scratch, first_written);
  const KeyLookup lookup(keys);
  const Keys equal{lookup, lookup.words()};
  LinePrefixes prefixes;
  LiteralPasses passes(copy, line_numbers ? &prefixes : nullptr, keys);
  std::string line;
  std::string_view piece;
  while (!copy.at_end()) {
    // The plain items where they lie in the read buffer; the line of one behind its line
    // number is a plain item too.
    if (line_numbers) {
      copy.visit_plain_items([&](std::string_view item) {
        const std::string_view prefix = prefixes.next();
        if (!equal.equal(item)) kept.add(prefix, item);
      });
    } else {
      copy.visit_plain_items([&](std::string_view item) {
        if (!equal.equal(item)) kept.add({}, item);
      });
    }
    if (copy.at_end()) break;

    // The next item by the full rules: its line is judged here when it is a plain item.
    line.assign(line_numbers ? prefixes.next() : std::string_view());
    if (!copy.begin_item()) break;
    bool open = true;
    while (line.size() <= kLongestHeld && (open = copy.next_piece(piece))) line += piece;
    if (copy.had_failure()) break;
    if (!open && plain_line(line)) {
      if (!lookup.contains(item_value(line, line_numbers))) kept.add(line, {});
      continue;
    }
    passes.begin(std::move(line), open);
    PieceItems& last = passes.kept();
    while (last.begin_item()) {
      while (last.next_piece(piece)) kept.piece(piece);
      kept.end();
    }
    if (!passes.paused()) break;
  }
  if (!copy.had_failure() && !scratch.had_failure()) kept.finish();
}

}  // namespace

std::optional<std::string> remove_keys(RunContext& run, const std::vector<std::string>& keys,
                                       bool line_numbers,
                                       const std::function<void()>& first_written) {
  InFile copy(run.files);
  if (!copy.open(kCopyFile)) return copy.failure();
  OutFile scratch(run.files);
  if (!scratch.open_new(kScratchFile)) return scratch.failure();
  run_passes(copy, scratch, keys, line_numbers, first_written);
  if (copy.had_failure()) return copy.failure();
  if (scratch.had_failure()) return scratch.failure();
  copy.close();
  if (!scratch.close()) return scratch.failure();
  return std::nullopt;
}

}  // namespace qlx
