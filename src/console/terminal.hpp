// Console sinks for a real terminal and for a pipe or file.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.hpp"
#include "platform/platform.hpp"

namespace qlx {

struct TerminalOptions {
  bool screen_control = false;  // clear screen and bell
  bool colour = false;          // ANSI colour sequences
  bool utf8 = false;            // code page 437 shown as UTF-8
  // Code page 437 shown in the locale's character set, for a terminal, a pipe or a file
  // that is not UTF-8; "?" for what the set lacks. No byte 0x80 to 0x9F reaches the
  // terminal as itself: some terminals take them for control codes.
  bool in_locale_charset = false;
};

// Writes the console output to a stream: for a terminal with ANSI sequences, for a pipe as
// plain lines; or to a console that takes text through the system's console calls, with
// colours as ANSI sequences where it takes them, else through the console's own calls.
// Colours are sent only when a character needs them; at the end the terminal gets its own
// colours back.
class StreamSink final : public ConsoleSink {
 public:
  StreamSink(std::FILE* stream, TerminalOptions options);
  StreamSink(std::unique_ptr<platform::ConsoleScreen> screen, TerminalOptions options);
  ~StreamSink() override;
  StreamSink(const StreamSink&) = delete;
  StreamSink& operator=(const StreamSink&) = delete;

  void put(std::string_view characters) override;
  void line_break() override;
  void colours(int foreground, int background) override;
  void clear_screen() override;
  void bell() override;
  void flush() override;

 private:
  void send_colours();
  void show_colours(int foreground, int background);
  void write_pending();

  std::FILE* stream_ = nullptr;
  std::unique_ptr<platform::ConsoleScreen> screen_;
  TerminalOptions options_;
  // How each code page 437 byte is shown, by the options.
  void make_shown();

  std::array<std::string, 256> shown_;
  std::string pending_;
  int foreground_ = kDefaultColour;
  int background_ = kDefaultColour;
  bool colours_sent_ = true;  // the terminal shows the colours asked for
  bool coloured_ = false;     // a colour other than the terminal's own was sent
};

// The ANSI sequence that selects a colour pair of the 16-colour palette.
std::string colour_sequence(int foreground, int background);

// What the environment asks of the colours (read once at start).
struct ColourChoice {
  bool none = false;    // no colours, whatever else is asked
  bool forced = false;  // colours and screen control also for a pipe or a file
};

// The sink for standard output: a terminal gets colours, a pipe plain lines, unless the
// choice says otherwise. A console that takes text through the system's console calls
// gets it as UTF-8 there.
std::unique_ptr<ConsoleSink> make_standard_output_sink(ColourChoice choice);

}  // namespace qlx
