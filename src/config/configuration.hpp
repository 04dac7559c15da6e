// The board's configuration: the 45 items of INI_MORV.TXT, in the order of the file.
#pragma once

#include <array>
#include <string>

#include "textio/run_context.hpp"

namespace qlx {

inline constexpr const char* kConfigurationFile = "INI_MORV.TXT";

struct SpeedClass {
  std::string key;     // the text a speed value must equal; also the name of the class
  std::string colour;  // ANSI colour parameters of the class's row, without the "m"

  // A class is switched off by a key beginning with "-"; an empty key is active.
  bool active() const { return key.empty() || key.front() != '-'; }
};

struct Configuration {
  std::string since_text;
  std::string board_name;
  float spacer_rows = 0.0f;
  std::string bulletin_file;
  std::string text_colour;
  std::string back_colour;
  std::array<std::string, 9> log_file;
  std::array<SpeedClass, 15> speed_class;

  std::string colour_bulletin_file;  // bulletin_file followed by ".GR", formed at start-up
};

// Reads the 45 items of INI_MORV.TXT in the current directory (item 3 as a number, the
// others as texts) and closes the file. A failing step, a missing file or too few items
// among them, goes to the trap in force.
Configuration read_configuration(RunContext& run);

}  // namespace qlx
