// BLT: counts the speeds and writes the plain and the colour bulletin.
#pragma once

#include "config/configuration.hpp"
#include "run/run_context.hpp"

namespace qlx {

// The most empty framed rows that may stand before a class row: a bulletin is read on a
// caller's screen of 25 lines, and a spacer_rows beyond this is a slip of the pen (1E+20
// would write bulletins for ever). BLT refuses more.
inline constexpr float kMostSpacerRows = 100.0f;

void write_bulletin(RunContext& run, const Configuration& config);

}  // namespace qlx
