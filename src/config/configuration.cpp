#include "config/configuration.hpp"

#include <string>
#include <vector>

#include "files/files.hpp"
#include "platform/platform.hpp"
#include "text/utf8.hpp"

namespace qlx {
namespace {

// The texts of a configuration written in UTF-8, as today's editors write it, in code page
// 437, the character set of the bulletins and the console. File names stay as they are:
// the system names its files in its own character set.
void texts_to_cp437(Configuration& config) {
  std::vector<std::string*> texts = {&config.since_text, &config.board_name, &config.text_colour,
                                     &config.back_colour};
  for (SpeedClass& speed : config.speed_class) {
    texts.push_back(&speed.key);
    texts.push_back(&speed.colour);
  }
  for (std::string* text : texts) *text = platform::utf8_to_cp437(*text);
}

// True when the items are UTF-8 text that holds characters beyond ASCII; a file that is not
// UTF-8 through and through is code page 437.
bool written_in_utf8(const Configuration& config) {
  std::vector<const std::string*> items = {&config.since_text, &config.board_name,
                                           &config.bulletin_file, &config.text_colour,
                                           &config.back_colour};
  for (const std::string& log : config.log_file) items.push_back(&log);
  for (const SpeedClass& speed : config.speed_class) {
    items.push_back(&speed.key);
    items.push_back(&speed.colour);
  }
  bool beyond_ascii = false;
  for (const std::string* item : items) {
    if (!is_utf8(*item)) return false;
    beyond_ascii = beyond_ascii || !is_ascii(*item);
  }
  return beyond_ascii;
}

}  // namespace

namespace {

// The configuration, and whether a step failed while it was read.
Configuration read_items(RunContext& run, bool& failed) {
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
  failed = file.had_failure();
  if (written_in_utf8(config)) texts_to_cp437(config);
  return config;
}

}  // namespace

Configuration read_configuration(RunContext& run) {
  bool failed = false;
  return read_items(run, failed);
}

std::optional<Configuration> read_whole_configuration(RunContext& run) {
  bool failed = false;
  Configuration config = read_items(run, failed);
  if (failed) return std::nullopt;
  return config;
}

}  // namespace qlx
