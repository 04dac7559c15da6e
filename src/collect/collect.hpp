// GET: collects the logon speeds from the board's logs into SPEEDATA.TXT.
#pragma once

#include "config/configuration.hpp"
#include "textio/run_context.hpp"

namespace qlx {

void collect_speeds(RunContext& run, const Configuration& config);

}  // namespace qlx
