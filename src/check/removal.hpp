// The removal passes of the check command: one pass per active key, in slot order, each
// dropping the items whose value equals its key.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/files.hpp"
#include "files/run_context.hpp"
#include "text/item_reader.hpp"

namespace qlx {

// Carries out all passes in one read of the copy. Each pass gets exactly the items that
// it would read back from the file the pass before it wrote, one item per line: an item
// that reads back as itself goes straight on, one that the reader would trim is trimmed
// as it would, and one that holds a comma, a line end or a leading quote is written out
// as a line and read back through an item reader of its own.
class RemovalPasses {
 public:
  // `copy` is open at its start; the passes read it to its end.
  RemovalPasses(InFile& copy, const std::vector<std::string>& keys, bool line_numbers);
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
  class Lines;
  class Keys;

  // One removal pass for one key: the next item that pass `pass` writes.
  bool remove_key(std::size_t pass, Item& item);
  // The next item that pass `pass` reads.
  bool read_pass_input(std::size_t pass, Item& item);
  bool read_copy(Item& item);

  InFile& copy_;
  bool line_numbers_;
  std::vector<std::unique_ptr<Pass>> passes_;
  std::unique_ptr<Keys> keys_;
  std::size_t reading_lines_ = 0;  // passes that read through an item reader of their own
  std::string_view held_;          // an item of the copy read ahead, not yet judged
  bool holding_ = false;
};

// Runs the removal passes for `keys` over SPEEDATA.CHK into SPEEDATA.TMP, one item per
// line. Failing steps go to the trap in force. The passes share one read of the copy, but
// the steps of the first pass come first: the copy is opened, SPEEDATA.TMP created and the
// first item written out; only then are the later passes taken as begun, and
// `later_passes_begin` is called.
void remove_keys(RunContext& run, const std::vector<std::string>& keys, bool line_numbers,
                 const std::function<void()>& later_passes_begin = {});

}  // namespace qlx
