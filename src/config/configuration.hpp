// config/ holds the board's configuration and the names of its files.
//
// The board's configuration: the 45 items of INI_MORV.TXT, in the order of the file, and
// the names of the board's files (board_files.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/board_files.hpp"
#include "files/file_system.hpp"
#include "run/run_context.hpp"
#include "text/item_reader.hpp"

namespace qlx {

inline constexpr int kItems = 45;
inline constexpr std::size_t kLogSlots = 9;
inline constexpr std::size_t kSpeedSlots = 15;

// The name of item `number` (1 to 45), as the README's table and standard error name it:
// "since_text", "log_file 3", "speed_colour 15".
std::string item_name(int number);

// A log slot or a speed key that the operator has switched off: its first character is
// "-". An empty item is not switched off.
inline bool switched_off(std::string_view item) {
  return !item.empty() && item.front() == '-';
}

struct SpeedClass {
  std::string key;     // the text a speed value must equal; also the name of the class
  std::string colour;  // ANSI colour parameters of the class's row, without the "m"

  bool active() const { return !switched_off(key); }
};

struct Configuration {
  std::string since_text;
  std::string board_name;
  float spacer_rows = 0.0f;
  std::string bulletin_file;
  std::string text_colour;
  std::string back_colour;
  std::array<std::string, kLogSlots> log_file;
  std::array<SpeedClass, kSpeedSlots> speed_class;

  std::string colour_bulletin_file;  // bulletin_file followed by ".GR", formed at start-up
  // The file was written in UTF-8: its texts were turned into code page 437, and its file
  // names are UTF-8.
  bool taken_as_utf8 = false;
};

// The most characters an item may hold: more than a file name or a title needs, and few
// enough that reading one costs little memory. A longer item is a failure of the file.
inline constexpr std::size_t kLongestItem = 4096;

// A file name of the configuration as the console shows it: as the system names it where
// it is UTF-8 (the configuration was taken as UTF-8, or the name is UTF-8 on a system whose
// text is UTF-8), with "?" for what code page 437 lacks; else its bytes, which are code
// page 437.
std::string shown_name(const std::string& name, const Configuration& config);

// How the items stood in the file, for a report of how it was read: what ended each item
// (a line end, or a comma or more text on the same line), and item 3 as it is written,
// before it is taken as a number.
struct ItemLayout {
  std::array<ItemEnd, kItems> ends{};
  std::string spacer_rows_text;
};

// What reading the configuration gave: the configuration, or nothing and why, as standard
// error tells it ("/srv/bbs/QLX_PROG/INI_MORV.TXT: 44 items, 45 needed").
struct ConfigurationRead {
  std::optional<Configuration> config;
  std::string failure;
};

// Reads the 45 items of INI_MORV.TXT in the current directory (item 3 as a number, the
// others as texts) and closes the file. A file whose items are UTF-8 with characters
// beyond ASCII, all of them in code page 437, has its texts, file names apart, turned into
// code page 437; any other is code page 437 already. It cannot be read when a step fails,
// the file is missing, or it holds too few items or one longer than kLongestItem.
// `layout`, when given, learns how the items stood.
ConfigurationRead read_configuration(FileSystem& files, ItemLayout* layout = nullptr);

// How a command ends when its configuration cannot be read: `lines` on the console, and the
// failure on standard error, followed by "; " and `note` when there is one. GET ends so at a
// failing step until it has scanned a log.
struct ConfigurationStop {
  std::vector<std::string> lines;
  std::string note;

  Stopped stop(RunContext& run, std::string_view failure) const {
    return run.stop(lines,
                    note.empty() ? std::string(failure) : std::string(failure) + "; " + note);
  }
};

}  // namespace qlx
