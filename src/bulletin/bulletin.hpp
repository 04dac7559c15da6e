// BLT: counts the speeds and writes the plain and the colour bulletin.
#pragma once

#include "config/configuration.hpp"
#include "run/run_context.hpp"

namespace qlx {

void write_bulletin(RunContext& run, const Configuration& config);

}  // namespace qlx
