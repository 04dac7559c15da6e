// The removal passes of the check command: one pass per active key, in slot order, each
// dropping the items whose value equals its key; with line numbers, the numbering before
// them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/files.hpp"
#include "files/run_context.hpp"
#include "text/item_reader.hpp"

namespace qlx {

// Where the passes take the items of the copy from, one after the other.
class CopyItems {
 public:
  virtual ~CopyItems() = default;
  // The next item, valid until the next call; false at the end.
  virtual bool next(std::string_view& item) = 0;
};

// Carries out all passes in one read of the copy. Each pass gets exactly the items that
// it would read back from the file the pass before it wrote, one item per line: an item
// that reads back as itself goes straight on, one that the reader would trim is trimmed
// as it would, and one that holds a comma, a line end or a leading quote is written out
// as a line and read back through an item reader of its own.
class RemovalPasses {
 public:
  // `copy` gives the items of the copy from its start, or from where an earlier reading
  // left it at the start of a line; `first`, when given, is the item before them.
  RemovalPasses(CopyItems& copy, const std::vector<std::string>& keys, bool line_numbers,
                std::optional<std::string> first = std::nullopt);
  ~RemovalPasses();
  RemovalPasses(const RemovalPasses&) = delete;
  RemovalPasses& operator=(const RemovalPasses&) = delete;

  // The next item that the last pass writes, valid until the next call; false at the end.
  bool next(std::string_view& item);

 private:
  struct Item {
    std::string_view text;
    bool settled = false;  // known to read back as itself
  };
  struct Pass;

  // One removal pass for one key: the next item that pass `pass` writes.
  bool remove_key(std::size_t pass, Item& item);
  // The next item that pass `pass` reads.
  bool read_pass_input(std::size_t pass, Item& item);
  bool read_copy(Item& item);

  CopyItems& copy_;
  bool line_numbers_;
  std::vector<std::unique_ptr<Pass>> passes_;
  std::size_t reading_lines_ = 0;    // passes that read through an item reader of their own
  std::optional<std::string> held_;  // an item of the copy read ahead, not yet judged
};

// Runs the numbering, when `line_numbers` is set, and the removal passes for `keys` over
// SPEEDATA.CHK into SPEEDATA.TMP, one item per line. Failing steps go to the trap in force.
// The passes share one read of the copy, and the numbering goes with it; but the steps
// that the first of them takes come first: the copy is opened, SPEEDATA.TMP created and
// the first item written out; only then are the later ones taken as begun, and
// `first_written` is called.
void remove_keys(RunContext& run, const std::vector<std::string>& keys, bool line_numbers,
                 const std::function<void()>& first_written = {});

}  // namespace qlx
