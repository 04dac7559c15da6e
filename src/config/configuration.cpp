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

// The items of INI_MORV.TXT one after the other. After a step that failed (the file cannot
// be read, it holds fewer than 45 items, or an item is longer than any item may be), the
// items are empty and failure() tells the first failure.
class ItemSource {
 public:
  ItemSource(FileSystem& files, ItemLayout* layout) : file_(files), layout_(layout) {
    if (!file_.open(kConfigurationFile)) failure_ = file_.failure();
  }

  std::string text() {
    std::string item;
    if (!ready()) return item;
    const bool read = file_.read_item_pieces([&item](std::string_view piece, bool) {
      item.append(piece.substr(0, kLongestItem + 1 - std::min(item.size(), kLongestItem + 1)));
    });
    if (!read) failure_ = file_.failure();
    note_end();
    return whole(std::move(item));
  }

  float number() {
    if (!ready()) return 0.0f;
    std::string item = file_.read_number_item(kLongestItem + 1);
    if (file_.had_failure()) failure_ = file_.failure();
    item = whole(std::move(item));
    note_end();
    const float value = to_single(leading_value(item));
    if (layout_ != nullptr) layout_->spacer_rows_text = std::move(item);
    return value;
  }

  void close() { file_.close(); }
  const std::string& failure() const { return failure_; }

 private:
  // True when the next item can be read.
  bool ready() {
    ++number_;
    if (!failure_.empty()) return false;
    if (file_.at_end()) {
      // A read that fails tells its own failure; an end that comes too soon is told here.
      failure_ = file_.had_failure()
                     ? file_.failure()
                     : resolved_name(kConfigurationFile) + ": " + std::to_string(number_ - 1) +
                           " items, " + std::to_string(kItems) + " needed";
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
    if (!failure_.empty() || item.size() <= kLongestItem) return item;
    failure_ = resolved_name(kConfigurationFile) + ": item " + std::to_string(number_) + " (" +
               item_name(number_) + ") is longer than " + std::to_string(kLongestItem) +
               " characters";
    return {};
  }

  InFile file_;
  ItemLayout* layout_;
  int number_ = 0;  // of the item being read
  std::string failure_;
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

}  // namespace

ConfigurationRead read_configuration(FileSystem& files, ItemLayout* layout) {
  Configuration config;
  ItemSource items(files, layout);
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
  if (!items.failure().empty()) return {std::nullopt, items.failure()};
  take_texts_from_utf8(config);
  take_names_from_cp437(config);
  return {std::move(config), {}};
}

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

}  // namespace qlx
