#include "collect/collect.hpp"

namespace qlx {

void collect_speeds(RunContext& run, const Configuration&) {
  run.console.text(" GET is not available in this build yet.");
  run.console.line_end();
}

}  // namespace qlx
