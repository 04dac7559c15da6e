// CHK: finds the values in a copy of the speed data that no configured speed accounts for.
#pragma once

#include "textio/run_context.hpp"

namespace qlx {

// Works in the current directory only; reads its own copy of the configuration there.
void check_speed_data(RunContext& run);

}  // namespace qlx
