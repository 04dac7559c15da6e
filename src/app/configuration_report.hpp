// --config: the configuration as the commands read it, and what in it looks wrong.
#pragma once

#include "config/configuration.hpp"
#include "run/run_context.hpp"

namespace qlx {

// Shows the 45 items of `config` with their numbers, names and values, each file name with
// the file it resolves to and whether that is there or refused, then a warning for each
// thing that looks wrong, each naming its item. A warning counts as a failure told, so that
// the exit status is 2.
void show_configuration(RunContext& run, const Configuration& config, const ItemLayout& layout);

}  // namespace qlx
