#include "bulletin/bulletin.hpp"

#include "bulletin/bulletin_command.hpp"

namespace qlx {

void write_bulletin(RunContext& run, const Configuration& config) {
  BulletinCommand command(run, config);
  command.write_bulletin_head();
  command.run_class_slots();
  command.write_summary();
}

}  // namespace qlx
