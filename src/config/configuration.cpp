#include "config/configuration.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "files/files.hpp"
#include "platform/platform.hpp"
#include "text/cp437.hpp"
#include "text/leading_number.hpp"
#include "text/number_text.hpp"

namespace qlx {
namespace {

// The items of INI_MORV.TXT one after the other. A step that fails goes to the trap in
// force, with the failure as standard error tells it: the file cannot be read, it holds
// fewer than 45 items, or an item is longer than any item may be. After a failure the
// items are empty.
class ItemSource {
 public:
  ItemSource(RunContext& run, ItemLayout* layout)
      : run_(run), file_(run.files, &run.traps), layout_(layout) {
    file_.open(kConfigurationFile);
    failed_ = file_.had_failure();
  }

  std::string text() {
    std::string item;
    if (!ready()) return item;
    const bool read = file_.read_item_pieces([&item](std::string_view piece, bool) {
      item.append(piece.substr(0, kLongestItem + 1 - std::min(item.size(), kLongestItem + 1)));
    });
    if (!read) failed_ = true;
    note_end();
    return whole(std::move(item));
  }

  float number() {
    if (!ready()) return 0.0f;
    std::string item = whole(file_.read_number_item(kLongestItem + 1));
    failed_ = failed_ || file_.had_failure();
    note_end();
    const float value = to_single(leading_value(item));
    if (layout_ != nullptr) layout_->spacer_rows_text = std::move(item);
    return value;
  }

  void close() { file_.close(); }
  bool failed() const { return failed_; }

 private:
  // True when the next item can be read.
  bool ready() {
    ++number_;
    if (failed_) return false;
    if (file_.at_end()) {
      // A read that fails tells its own failure; an end that comes too soon is told here.
      failed_ = true;
      if (!file_.had_failure()) {
        run_.traps.fail("read " + std::string(kConfigurationFile),
                        resolved_name(kConfigurationFile) + ": " + std::to_string(number_ - 1) +
                            " items, " + std::to_string(kItems) + " needed");
      }
      return false;
    }
    return true;
  }

  // What ended the item just read, for the layout.
  void note_end() {
    if (layout_ == nullptr) return;
    layout_->ends[static_cast<std::size_t>(number_ - 1)] = file_.last_item_end();
  }

  // The item, unless it is longer than an item may be.
  std::string whole(std::string item) {
    if (failed_ || item.size() <= kLongestItem) return item;
    failed_ = true;
    run_.traps.fail("read " + std::string(kConfigurationFile),
                    resolved_name(kConfigurationFile) + ": item " + std::to_string(number_) + " (" +
                        item_name(number_) + ") is longer than " + std::to_string(kLongestItem) +
                        " characters");
    return {};
  }

  RunContext& run_;
  InFile file_;
  ItemLayout* layout_;
  int number_ = 0;  // of the item being read
  bool failed_;
};

// The texts of a configuration, file names apart.
std::vector<std::string*> texts_of(Configuration& config) {
  std::vector<std::string*> texts = {&config.since_text, &config.board_name, &config.text_colour,
                                     &config.back_colour};
  for (SpeedClass& speed : config.speed_class) {
    texts.push_back(&speed.key);
    texts.push_back(&speed.colour);
  }
  return texts;
}

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A configuration from today's editors, written in UTF-8, has its texts turned into code
// page 437, the character set of the bulletins and the console: when all its items are
// UTF-8, one at least holds characters beyond ASCII, and every character of its texts is
// one that code page 437 has, so that nothing is lost. Any other configuration is code
// page 437 as it stands (box glyphs such as C9 BB are UTF-8 too, of characters code page
// 437 lacks). File names stay as they are: the system names its files in its own
// character set.
void take_texts_from_utf8(Configuration& config) {
  std::vector<const std::string*> names = {&config.bulletin_file};
  for (const std::string& log : config.log_file) names.push_back(&log);
  bool beyond_ascii = false;
  std::vector<std::string> converted;
  for (std::string* text : texts_of(config)) {
    std::optional<std::string> in_cp437 = utf8_in_cp437(*text);
    if (!in_cp437) return;
    beyond_ascii = beyond_ascii || !is_ascii(*text);
    converted.push_back(std::move(*in_cp437));
  }
  for (const std::string* name : names) {
    if (!well_formed_utf8(*name)) return;
    beyond_ascii = beyond_ascii || !is_ascii(*name);
  }
  if (!beyond_ascii) return;
  std::size_t next = 0;
  for (std::string* text : texts_of(config)) *text = std::move(converted[next++]);
  config.taken_as_utf8 = true;
}

// Where the program's names are UTF-8 (Windows), the file names of a configuration in code
// page 437, as DOS editors wrote it, are turned into UTF-8 too: KÜCHE.LOG is the same file
// whichever editor saved the configuration.
void take_names_from_cp437(Configuration& config) {
  if (config.taken_as_utf8 || !platform::names_in_utf8()) return;
  std::vector<std::string*> names = {&config.bulletin_file};
  for (std::string& log : config.log_file) names.push_back(&log);
  for (std::string* name : names) {
    std::string in_utf8;
    for (const char c : *name) {
      const auto code = static_cast<unsigned char>(c);
      if (code < 0x80) {
        in_utf8 += c;
      } else {
        in_utf8 += cp437_as_utf8(code);
      }
    }
    *name = std::move(in_utf8);
  }
}

// The configuration, and whether a step failed while it was read.
Configuration read_items(RunContext& run, bool& failed, ItemLayout* layout) {
  Configuration config;
  ItemSource items(run, layout);
  config.since_text = items.text();
  config.board_name = items.text();
  config.spacer_rows = items.number();
  config.bulletin_file = items.text();
  config.text_colour = items.text();
  config.back_colour = items.text();
  for (std::string& log : config.log_file) log = items.text();
  for (SpeedClass& speed : config.speed_class) {
    speed.key = items.text();
    speed.colour = items.text();
  }
  items.close();
  failed = items.failed();
  take_texts_from_utf8(config);
  take_names_from_cp437(config);
  return config;
}

}  // namespace

std::string item_name(int number) {
  static const char* const kFirst[] = {"since_text",    "board_name",  "spacer_rows",
                                       "bulletin_file", "text_colour", "back_colour"};
  if (number <= 6) return kFirst[number - 1];
  if (number <= 15) return "log_file " + std::to_string(number - 6);
  return (number % 2 == 0 ? "speed_key " : "speed_colour ") + std::to_string((number - 14) / 2);
}

std::string shown_name(const std::string& name, const Configuration& config) {
  if (is_ascii(name) || !well_formed_utf8(name)) return name;
  static const bool system_in_utf8 = platform::terminal_uses_utf8() || platform::names_in_utf8();
  return config.taken_as_utf8 || system_in_utf8 ? utf8_shown_in_cp437(name) : name;
}

Configuration read_configuration(RunContext& run, ItemLayout* layout) {
  bool failed = false;
  return read_items(run, failed, layout);
}

std::optional<Configuration> read_whole_configuration(RunContext& run) {
  bool failed = false;
  Configuration config = read_items(run, failed, nullptr);
  if (failed) return std::nullopt;
  return config;
}

}  // namespace qlx
