/*
 * Turns console output into bytes for a terminal, pipe or file, or into calls to the system's
 * console. Text is translated through a table built once in the constructor and gathered in
 * pending_, which write_pending hands on. A colour change is only noted at first; the next
 * character, line break or screen clear sends it. Exactly one of screen_ and stream_ is set, and
 * make_standard_output_sink picks which, along with the options.
 */
#include "console/terminal.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/platform.hpp"
#include "text/cp437.hpp"

namespace qlx {
namespace {

// Palette numbers in the order of the ANSI colour codes.
constexpr std::array<int, 8> kAnsiOf = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// Bit 3 of the foreground selects the bright codes from 90 on: foreground 12 on background 1 gives
// 91 and 44. A default on either side resets both.
std::string colour_sequence(int foreground, int background) {
  if (foreground == kDefaultColour || background == kDefaultColour) return "\x1b[0m";
  const int fore = (foreground & 8) != 0 ? 90 + kAnsiOf[static_cast<std::size_t>(foreground & 7)]
                                         : 30 + kAnsiOf[static_cast<std::size_t>(foreground & 7)];
  const int back = 40 + kAnsiOf[static_cast<std::size_t>(background & 7)];
  return "\x1b[" + std::to_string(fore) + ";" + std::to_string(back) + "m";
}

StreamSink::StreamSink(std::unique_ptr<platform::ConsoleScreen> screen, TerminalOptions options)
    : screen_(std::move(screen)), options_(options) {
  make_shown();
}

StreamSink::StreamSink(std::FILE* stream, TerminalOptions options)
    : stream_(stream), options_(options) {
  make_shown();
}

void StreamSink::make_shown() {
  for (std::size_t code = 0; code < 256; ++code) {
    const auto byte = static_cast<unsigned char>(code);
    std::string& shown = shown_[code];
    if (options_.utf8) {
      shown = cp437_as_utf8(byte);
    } else if (code >= 128 && options_.in_locale_charset) {
      shown = platform::cp437_for_terminal(byte);
      // A converted character holding any control byte is replaced whole, so that the terminal
      // cannot act on part of it.
      const bool control = std::any_of(shown.begin(), shown.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 32 || (b >= 0x7F && b <= 0x9F);
      });
      if (shown.empty() || control) shown = "?";
    } else if (code < 32 || code == 127) {
      shown = "?";
    } else {
      shown = std::string(1, static_cast<char>(byte));
    }
  }
}

StreamSink::~StreamSink() {
  // The reset has to be queued before the flush, or it would never reach the terminal.
  if (coloured_) show_colours(kDefaultColour, kDefaultColour);
  flush();
}

void StreamSink::send_colours() {
  if (colours_sent_) return;
  // Marked as sent even when colours are off, so that later characters return at once.
  colours_sent_ = true;
  if (!options_.colour) return;
  show_colours(foreground_, background_);
  // Going back to the default pair clears this, and the destructor then has nothing to undo.
  coloured_ = foreground_ != kDefaultColour;
}

void StreamSink::show_colours(int foreground, int background) {
  if (screen_ != nullptr && !screen_->takes_ansi()) {
    // set_colours acts on the console directly, so text gathered earlier must be written first or
    // it would appear in the new colours.
    write_pending();
    screen_->set_colours(foreground, background);
  } else {
    pending_ += colour_sequence(foreground, background);
  }
}

void StreamSink::put(std::string_view characters) {
  send_colours();
  // Printable ASCII is itself in every character set: it goes in runs.
  const auto printable = [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 32 && code < 127;
  };
  for (std::size_t at = 0; at < characters.size();) {
    std::size_t run_end = at;
    while (run_end < characters.size() && printable(characters[run_end])) ++run_end;
    pending_.append(characters.data() + at, run_end - at);
    // A byte outside printable ASCII ends the run and is looked up by itself: "ab", 0xDF, "c"
    // becomes a run, one table entry and another run.
    if (run_end < characters.size()) {
      pending_ += shown_[static_cast<unsigned char>(characters[run_end])];
      ++run_end;
    }
    at = run_end;
  }
  if (pending_.size() >= 8192) flush();
}

void StreamSink::line_break() {
  send_colours();
  pending_ += '\n';
  // With screen control each line appears as soon as it ends; otherwise output gathers until 8192
  // bytes or an explicit flush.
  if (options_.screen_control) flush();
}

void StreamSink::colours(int foreground, int background) {
  // Several changes with no output between them cost one sequence, for the last pair.
  if (foreground == foreground_ && background == background_) return;
  foreground_ = foreground;
  background_ = background;
  colours_sent_ = false;
}

void StreamSink::clear_screen() {
  if (!options_.screen_control) return;
  // Pending colours go first so that the screen is cleared with them in force.
  send_colours();
  if (screen_ != nullptr && !screen_->takes_ansi()) {
    write_pending();
    screen_->clear();
  } else {
    pending_ += "\x1b[2J\x1b[H";
  }
}

void StreamSink::bell() {
  if (options_.screen_control) pending_ += '\a';
}

void StreamSink::write_pending() {
  if (pending_.empty()) return;
  if (screen_ != nullptr) {
    screen_->write(pending_);
  } else {
    std::fwrite(pending_.data(), 1, pending_.size(), stream_);
  }
  pending_.clear();
}

void StreamSink::flush() {
  write_pending();
  if (stream_ != nullptr) std::fflush(stream_);
}

std::unique_ptr<ConsoleSink> make_standard_output_sink(ColourChoice choice) {
  std::unique_ptr<platform::ConsoleScreen> screen = platform::open_console_screen();
  const bool terminal = screen != nullptr || platform::output_is_terminal();
  TerminalOptions options;
  // For a pipe, forced turns on screen control and colours, but none overrides it; on a terminal
  // none removes just the colours.
  options.screen_control = terminal || (choice.forced && !choice.none);
  options.colour = !choice.none && (terminal || choice.forced);
  options.utf8 = screen != nullptr || platform::terminal_uses_utf8();
  options.in_locale_charset = !options.utf8 && (terminal || !platform::pipes_take_cp437());
  if (screen != nullptr) return std::make_unique<StreamSink>(std::move(screen), options);
  return std::make_unique<StreamSink>(stdout, options);
}

}  // namespace qlx
