// RST: SPEEDATA.TXT deleted after the operator confirms it in capitals.
#pragma once

#include "run/run_context.hpp"

namespace qlx {

void reset_speed_data(RunContext& run);

}  // namespace qlx
