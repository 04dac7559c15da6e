#include "app/configuration_report.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/syntax_screen.hpp"
#include "bulletin/bulletin.hpp"
#include "bulletin/bulletin_files.hpp"
#include "bulletin/summary.hpp"
#include "collect/log_scanner.hpp"
#include "files/dos_names.hpp"
#include "text/leading_number.hpp"
#include "text/number_text.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

constexpr int kValueColumn = 22;  // where the values stand, behind number and name
constexpr std::string_view kDigits = "0123456789";

// The counts of logons from which the count in the summary row is one digit longer, up to
// seven digits: the plain form of a count, which a board's speed data does not outgrow.
constexpr float kCountSteps[] = {0.0f, 10.0f, 100.0f, 1e3f, 1e4f, 1e5f, 1e6f};
constexpr float kMostLogons = 9999999.0f;

// "item 7 (log_file 1)"
std::string item_label(int number) {
  return "item " + std::to_string(number) + " (" + item_name(number) + ")";
}

// The text of item `number` as it was read; item 3 as it is written.
std::string item_text(const Configuration& config, const ItemLayout& layout, int number) {
  switch (number) {
    case 1:
      return config.since_text;
    case 2:
      return config.board_name;
    case 3:
      return layout.spacer_rows_text;
    case 4:
      return config.bulletin_file;
    case 5:
      return config.text_colour;
    case 6:
      return config.back_colour;
    default:
      break;
  }
  if (number <= 15) return config.log_file[static_cast<std::size_t>(number - 7)];
  const SpeedClass& speed = config.speed_class[static_cast<std::size_t>((number - 16) / 2)];
  return number % 2 == 0 ? speed.key : speed.colour;
}

// A value as the report shows it: between double quotes where blanks at its ends, or its
// being empty, would not show otherwise.
std::string shown_value(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  if (text.empty() || blank(text.front()) || blank(text.back())) {
    return "\"" + std::string(text) + "\"";
  }
  return std::string(text);
}

// The line ends within a text (of an item between double quotes): CR LF, LF CR, and a CR or
// an LF alone each count once.
int line_ends_in(std::string_view text) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    ++count;
    if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c) {
      ++i;
    }
  }
  return count;
}

// ANSI colour parameters: digits and semicolons, one digit at least.
bool are_colour_parameters(std::string_view text) {
  return text.find_first_not_of("0123456789;") == std::string_view::npos &&
         text.find_first_of(kDigits) != std::string_view::npos;
}

// Parameters closed by "m", as items 5 and 6 are.
bool is_closed_colour(std::string_view text) {
  return text.ends_with('m') && are_colour_parameters(text.substr(0, text.size() - 1));
}

// A text that a colour item would hold, and no file name or speed: parameters with a
// semicolon or closed by "m" (in either case).
bool looks_like_colour(std::string_view text) {
  const bool closed = text.ends_with('m') || text.ends_with('M');
  if (closed) text.remove_suffix(1);
  return are_colour_parameters(text) && (closed || text.find(';') != std::string_view::npos);
}

// The whole text is a number, as item 3 is read: nothing follows the number in it.
bool is_number(std::string_view text) {
  LeadingNumber number;
  number.feed(text);
  return !number.ended() && text.find_first_of(kDigits) != std::string_view::npos;
}

std::string without_sign_position(const std::string& number) {
  return number.empty() || number.front() != ' ' ? number : number.substr(1);
}

// A name of the configuration as the system resolves it, and what becomes of it.
struct ResolvedFile {
  std::string path;     // absolute
  std::string refusal;  // why the program refuses it; empty when it does not
  Outcome<bool> there;  // whether it is there, or why the system cannot tell
};

// A log as GET reads it, and why GET refuses it: the rule that GET holds the file to.
ResolvedFile resolve_log(RunContext& run, const std::string& name) {
  const std::string resolved = dos_file_name(name, run.options.drive_root, run.options.drive_given);
  const std::optional<std::string> refused = log_refusal(run, resolved);
  return {resolved_name(resolved), refused ? "it is " + *refused : std::string(),
          run.files.exists(resolved)};
}

// A bulletin as BLT writes it (`file`, one of bulletin_files), and why BLT refuses it.
ResolvedFile resolve_bulletin(RunContext& run, const Configuration& config,
                              const std::string& file) {
  const std::optional<BulletinRefusal> refused = bulletin_refusal(run, config, file);
  return {resolved_name(file), refused ? "it is " + refused->told : std::string(),
          run.files.exists(file)};
}

class Report {
 public:
  Report(RunContext& run, const Configuration& config, const ItemLayout& layout)
      : run_(run), console_(run.console), config_(config), layout_(layout) {}

  void show() {
    flowed_text(console_,
                " " + std::string(kConfigurationFile) + " (" + resolved_name(kConfigurationFile) +
                    "), item by item as every command reads it:",
                1);
    if (config_.taken_as_utf8) {
      flowed_text(console_, " It is written in UTF-8: its texts are taken into code page 437.", 1);
    }
    console_.line_end();
    for (int number = 1; number <= kItems; ++number) show_item(number);
    check_lines();
    check_shapes();
    check_speed_keys();
    check_widths();
    show_warnings();
  }

 private:
  void show_item(int number) {
    const std::string text = item_text(config_, layout_, number);
    const bool file = number == 4 || (number >= 7 && number <= 15);
    const std::string shown_number = std::to_string(number);
    console_.text(std::string(4 - shown_number.size(), ' ') + shown_number + " " +
                  item_name(number));
    console_.tab_to(kValueColumn);
    console_.text(file ? shown_name(shown_value(text), config_) : shown_value(text));
    const bool off = (number >= 7 && number <= 15) || (number >= 16 && number % 2 == 0);
    if (off && switched_off(text)) {
      console_.text("  (switched off)");
      console_.line_end();
      return;
    }
    console_.line_end();
    if (number == 4) {
      const BulletinFiles files = bulletin_files(run_, config_);
      show_bulletin(config_.bulletin_file, files.plain);
      show_bulletin(config_.colour_bulletin_file, files.colour);
    } else if (file) {
      show_log(number, text);
    }
  }

  // The file under its name, and whether it is there or refused.
  void show_file(const ResolvedFile& file, std::string_view state) {
    console_.tab_to(kValueColumn + 2);
    flowed_text(console_, shown_name(file.path, config_) + ": " + std::string(state),
                kValueColumn + 1);
  }

  void show_bulletin(const std::string& name, const std::string& written) {
    const ResolvedFile file = resolve_bulletin(run_, config_, written);
    if (!file.refusal.empty()) {
      show_file(file, "refused, " + file.refusal);
      warn(4, item_label(4) + " gives the bulletin " + shown_name(file.path, config_) +
                  ", which is refused: " + file.refusal + ". BLT writes no bulletin.");
      return;
    }
    show_file(file, file.there && *file.there ? "there, BLT writes it anew" : "not there yet");
    // Both bulletins lie in one directory: it is told once.
    const std::string directory = directory_of(file.path);
    if (name == config_.bulletin_file && !run_.files.exists(directory).value_or(true)) {
      warn(4,
           item_label(4) + ": the directory " + shown_name(directory, config_) +
               " of the bulletins does not exist, so BLT cannot write them.",
           true);
    }
  }

  void show_log(int number, const std::string& name) {
    const ResolvedFile file = resolve_log(run_, name);
    if (!file.refusal.empty()) {
      show_file(file, "refused, " + file.refusal);
      warn(number, item_label(number) + " gives the log " + shown_name(file.path, config_) +
                       ", which is refused: " + file.refusal + ". GET does not read it.");
    } else if (!file.there.value_or(true)) {
      show_file(file, "not there");
      warn(number,
           item_label(number) + ": the log " + shown_name(file.path, config_) +
               " is not there. GET passes it over and names it on standard error.",
           true);
    } else {
      show_file(file, file.there ? "there" : "cannot tell whether it is there");
    }
  }

  // Items that share a line: a comma without double quotes, text behind the number of
  // item 3 or behind a closing double quote. Every item behind them stands one place on.
  void check_lines() {
    int line = 1;
    int first_on_line = 1;
    for (int number = 1; number <= kItems; ++number) {
      const std::string text = item_text(config_, layout_, number);
      const int inner = number == 3 ? 0 : line_ends_in(text);
      if (inner > 0) {
        warn(0, item_label(number) + " runs over " + std::to_string(inner + 1) +
                    " lines, from line " + std::to_string(line) +
                    ": a double quote opens it, and only the next double quote ends it.");
      }
      line += inner;
      const ItemEnd end = layout_.ends[static_cast<std::size_t>(number - 1)];
      const bool last_on_line = end == ItemEnd::line_end || end == ItemEnd::end_of_text;
      if (!last_on_line && number < kItems) continue;
      if (number > first_on_line) {
        const int extra = number - first_on_line;
        const std::string joined = extra == 1 ? " and " : " to ";
        warn(0, "Line " + std::to_string(line) + " holds items " + std::to_string(first_on_line) +
                    joined + std::to_string(number) + " (" + item_name(first_on_line) + joined +
                    item_name(number) + "): " + why_shared(first_on_line, number) +
                    " Every item behind them stands " +
                    (extra == 1 ? std::string("one place") : std::to_string(extra) + " places") +
                    " on, and the last items of the file are never read.");
      }
      ++line;
      first_on_line = number + 1;
    }
  }

  // Why items `first` to `last` stand on one line.
  std::string why_shared(int first, int last) const {
    for (int number = first; number < last; ++number) {
      switch (layout_.ends[static_cast<std::size_t>(number - 1)]) {
        case ItemEnd::comma:
          return "a comma ends an item, unless the text is between double quotes.";
        case ItemEnd::blank:
          return "a blank ends the number of item 3, and the text behind it is the next item.";
        case ItemEnd::other:
          return "the text behind a closing double quote is the next item.";
        default:
          break;
      }
    }
    return "more than one item stands on it.";
  }

  // Items that do not look like what their place holds.
  void check_shapes() {
    if (!is_number(layout_.spacer_rows_text)) {
      warn(3, item_label(3) + " is " + shown_value(layout_.spacer_rows_text) +
                  ", which is no number: it reads as " +
                  without_sign_position(qlx::number_text(config_.spacer_rows)) + ".");
    } else if (config_.spacer_rows > kMostSpacerRows) {
      warn(3, item_label(3) + " is more than " +
                  without_sign_position(qlx::number_text(kMostSpacerRows)) +
                  ": BLT writes no bulletin.");
    }
    if (looks_like_colour(config_.bulletin_file)) not_a_file_name(4);
    for (int number = 7; number <= 15; ++number) {
      const std::string& log = config_.log_file[static_cast<std::size_t>(number - 7)];
      if (!switched_off(log) && looks_like_colour(log)) not_a_file_name(number);
    }
    if (!is_closed_colour(config_.text_colour)) {
      not_a_colour(5, "ANSI colour parameters closed by m, such as 1;33;44m");
    } else if (config_.text_colour.size() < 5 ||
               (config_.text_colour[4] != ';' && config_.text_colour[4] != 'm')) {
      warn(5, item_label(5) + " is " + shown_value(config_.text_colour) +
                  ": its first four characters, which colour the column header, are no list of "
                  "parameters by themselves (1;33;44m gives 1;33).");
    }
    if (!is_closed_colour(config_.back_colour)) {
      not_a_colour(6, "ANSI colour parameters closed by m, such as 44m");
    }
    for (std::size_t slot = 0; slot < kSpeedSlots; ++slot) {
      const SpeedClass& speed = config_.speed_class[slot];
      if (!speed.active()) continue;
      const int key = 16 + 2 * static_cast<int>(slot);
      if (looks_like_colour(speed.key)) {
        warn(key,
             item_label(key) + " is " + shown_value(speed.key) +
                 ", which looks like a colour, not a speed: is an item missing or split before "
                 "it?");
      }
      if (!are_colour_parameters(speed.colour)) {
        not_a_colour(key + 1, "ANSI colour parameters without m, such as 1;32");
      }
    }
  }

  void not_a_file_name(int number) {
    warn(
        number,
        item_label(number) + " is " + shown_value(item_text(config_, layout_, number)) +
            ", which looks like a colour, not a file name: is an item missing or split before it?");
  }

  void not_a_colour(int number, const std::string& wanted) {
    warn(number, item_label(number) + " is " + shown_value(item_text(config_, layout_, number)) +
                     ", which is not " + wanted + ".");
  }

  // Two active classes of one key count the same logons twice.
  void check_speed_keys() {
    std::map<std::string, std::vector<int>> items_of;
    for (std::size_t slot = 0; slot < kSpeedSlots; ++slot) {
      const SpeedClass& speed = config_.speed_class[slot];
      if (speed.active()) items_of[speed.key].push_back(16 + 2 * static_cast<int>(slot));
    }
    for (const auto& [key, items] : items_of) {
      if (items.size() < 2) continue;
      std::string numbers;
      std::string names;
      for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string between = i == 0 ? "" : i + 1 == items.size() ? " and " : ", ";
        numbers += between + std::to_string(items[i]);
        names += between + item_name(items[i]);
      }
      warn(items.front(), "Items " + numbers + " (" + names + ") are all " + shown_value(key) +
                              ": each of their rows counts its logons, and the summary counts "
                              "them " +
                              std::to_string(items.size()) + " times.");
    }
  }

  // board_name and since_text in the rows of the bulletins: the title row holds both before
  // the version, the summary row the board name, the count of logons and the most used
  // speed, at worst the longest active key.
  void check_widths() {
    const std::string& board = config_.board_name;
    const std::string& since = config_.since_text;
    const std::string& version = run_.version_string;
    if (!title_row_fits(board, since, version)) {
      std::size_t most = 0;
      while (title_row_fits(std::string(most + 1, 'x'), "", version)) ++most;
      warn(1, item_label(1) + " and " + item_label(2) + " are " +
                  std::to_string(board.size() + since.size()) +
                  " characters together, more than the " + std::to_string(most) +
                  " that the title row of the bulletins holds before the version: the row breaks "
                  "there.");
    }
    std::string key;
    for (const SpeedClass& speed : config_.speed_class) {
      if (speed.active() && speed.key.size() > key.size()) key = speed.key;
    }
    const auto fits = [&](float logons, std::size_t name_length) {
      return summary_row_fits(summary_text(logons, std::string(name_length, 'x'), key).size(),
                              config_.text_colour);
    };
    const float* breaks = std::find_if(std::begin(kCountSteps), std::end(kCountSteps),
                                       [&](float logons) { return !fits(logons, board.size()); });
    if (breaks == std::end(kCountSteps)) return;
    if (!fits(0.0f, 0)) {
      // No name at all fits: the colour ahead of the text takes the room.
      warn(5, item_label(5) + " is " + std::to_string(config_.text_colour.size()) +
                  " characters long: the summary row of the colour bulletin breaks whatever "
                  "board_name and the number of logons (8 characters keep it in place).");
      return;
    }
    std::size_t most = 0;
    while (fits(kMostLogons, most + 1)) ++most;
    const std::string from =
        *breaks == 0.0f ? "whatever the number of logons"
                        : "from " + without_sign_position(qlx::number_text(*breaks)) + " logons on";
    warn(2, item_label(2) + " is " + std::to_string(board.size()) +
                " characters long: the summary row of the bulletins breaks " + from +
                (key.empty() ? ""
                             : " (when " + key + " or another speed of " +
                                   std::to_string(key.size()) + " characters is the most used)") +
                ". At most " + std::to_string(most) + " characters hold up to " +
                without_sign_position(qlx::number_text(kMostLogons)) + " logons.");
  }

  // A warning about item `item`; 0 for one about the lines of the file, which comes first,
  // as what it tells moves the items behind it. A file that is not there comes behind what
  // else is told of its item, which may tell why.
  void warn(int item, std::string text, bool missing_file = false) {
    warnings_.emplace_back(2 * item + (missing_file ? 1 : 0), std::move(text));
  }

  void show_warnings() {
    console_.line_end();
    if (warnings_.empty()) {
      console_.text(" No warnings: every item looks like what its place holds.");
      console_.line_end();
      return;
    }
    console_.text(" " + std::to_string(warnings_.size()) +
                  (warnings_.size() == 1 ? " warning:" : " warnings:"));
    console_.line_end();
    std::stable_sort(warnings_.begin(), warnings_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [item, warning] : warnings_) {
      warning.front() = upper_case(warning.substr(0, 1)).front();
      console_.text(" - ");
      flowed_text(console_, warning, 3);
    }
    run_.told_of_a_failure = true;
  }

  RunContext& run_;
  Console& console_;
  const Configuration& config_;
  const ItemLayout& layout_;
  std::vector<std::pair<int, std::string>> warnings_;
};

}  // namespace

void show_configuration(RunContext& run, const Configuration& config, const ItemLayout& layout) {
  Report(run, config, layout).show();
}

}  // namespace qlx
