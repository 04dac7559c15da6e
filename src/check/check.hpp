// CHK: finds the values in a copy of the speed data that no configured speed accounts for.
#pragma once

#include <optional>
#include <string>

#include "files/files.hpp"
#include "run/run_context.hpp"

namespace qlx {

// Works in the current directory only; reads its own copy of the configuration there.
// Leaves what no active speed class accounts for in SPEEDATA.ERR, with a report block.
void check_speed_data(RunContext& run);

// Writes each item of `copy` (open at its start) to SPEEDATA.TMP behind its line number,
// and closes both. When SPEEDATA.TMP could not be written in full: what failed, as standard
// error tells it.
std::optional<std::string> number_items(RunContext& run, InFile& copy);

}  // namespace qlx
