#include "config/configuration.hpp"

#include "files/files.hpp"

namespace qlx {

Configuration read_configuration(RunContext& run) {
  Configuration config;
  InFile file(run.files, run.traps);
  file.open(kConfigurationFile);
  config.since_text = file.read_item();
  config.board_name = file.read_item();
  config.spacer_rows = file.read_number();
  config.bulletin_file = file.read_item();
  config.text_colour = file.read_item();
  config.back_colour = file.read_item();
  for (std::string& log : config.log_file) log = file.read_item();
  for (SpeedClass& speed : config.speed_class) {
    speed.key = file.read_item();
    speed.colour = file.read_item();
  }
  file.close();
  return config;
}

}  // namespace qlx
