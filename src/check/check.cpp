#include "check/check.hpp"

namespace qlx {

void check_speed_data(RunContext& run) {
  run.console.text(" CHK is not available in this build yet.");
  run.console.line_end();
}

}  // namespace qlx
