// The removal passes of the check command: one pass per active key, in slot order, each
// dropping the items whose value equals its key; with line numbers, the numbering before
// them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/run_context.hpp"

namespace qlx {

// Runs the numbering, when `line_numbers` is set, and the removal passes for `keys` over
// SPEEDATA.CHK into SPEEDATA.TMP, one item per line. The first step that fails ends them:
// what failed, as standard error tells it; nothing when they went through. The passes share one
// read of the copy, and the numbering goes with it; but the steps that the first of them takes come
// first: the copy is opened, SPEEDATA.TMP created and the first item written out; only then are the
// later ones taken as begun, and `first_written` is called.
std::optional<std::string> remove_keys(RunContext& run, const std::vector<std::string>& keys,
                                       bool line_numbers,
                                       const std::function<void()>& first_written = {});

}  // namespace qlx
