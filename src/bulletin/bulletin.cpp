#include "bulletin/bulletin.hpp"

#include "bulletin/bulletin_command.hpp"
#include "files/run_lock.hpp"

namespace qlx {

void write_bulletin(RunContext& run, const Configuration& config) {
  const RunLock lock(run.console, ".", "\\QLX_PROG", RunLock::Mode::shared);
  BulletinCommand command(run, config);
  command.write_bulletin_head();
  command.run_class_slots();
  command.write_summary();
}

}  // namespace qlx
