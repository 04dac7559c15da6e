#include "bulletin/bulletin.hpp"

namespace qlx {

void write_bulletin(RunContext& run, const Configuration&) {
  run.console.text(" BLT is not available in this build yet.");
  run.console.line_end();
}

}  // namespace qlx
