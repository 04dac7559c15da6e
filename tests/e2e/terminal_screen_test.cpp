// The program in a real 80-column terminal (tmux), its screen read back with the colours
// of every cell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/binary.hpp"
#include "support/board.hpp"
#include "support/drive.hpp"

namespace qlx {
namespace {

struct Cell {
  char c = ' ';
  int foreground = 39;  // ANSI codes as tmux reports them; 39 and 49 are the defaults
  int background = 49;
};

using Screen = std::vector<std::vector<Cell>>;

std::string output_of(const std::string& command) {
  std::string text;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return text;
  char chunk[4096];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, pipe.get())) > 0) text.append(chunk, count);
  return text;
}

// Turns tmux's capture (text with SGR sequences) into cells. Wine's console, where the
// Windows program runs, shows the console's own colours, grey on black, in the terminal's
// default colours: they count as grey on black.
Screen parse_capture(const std::string& capture) {
  const bool windows = test::testing_windows_program();
  Screen screen(1);
  int foreground = 39;
  int background = 49;
  for (std::size_t i = 0; i < capture.size(); ++i) {
    const char c = capture[i];
    if (c == '\n') {
      screen.emplace_back();
    } else if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      const std::size_t end = capture.find('m', i);
      std::string codes = capture.substr(i + 2, end - i - 2);
      i = end;
      for (std::size_t start = 0; start <= codes.size();) {
        std::size_t stop = codes.find(';', start);
        if (stop == std::string::npos) stop = codes.size();
        const int code = stop > start ? std::stoi(codes.substr(start, stop - start)) : 0;
        if (code == 0) {
          foreground = 39;
          background = 49;
        } else if ((code >= 30 && code <= 39) || (code >= 90 && code <= 97)) {
          foreground = code;
        } else if ((code >= 40 && code <= 49) || (code >= 100 && code <= 107)) {
          background = code;
        }
        start = stop + 1;
      }
    } else {
      screen.back().push_back({c, windows && foreground == 39 ? 37 : foreground,
                               windows && background == 49 ? 40 : background});
    }
  }
  return screen;
}

std::string text_of(const std::vector<Cell>& line) {
  std::string text;
  for (const Cell& cell : line) text += cell.c;
  return text;
}

// A tmux server of its own with one 80 x 25 window running the program in a locale.
class Terminal {
 public:
  Terminal(const test::ScratchDrive& drive, const std::string& arguments,
           const std::string& locale = "C")
      : socket_("qlx_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++)) {
    const std::string program = "env QLX_DRIVE='" + drive.root() + "' LC_ALL=" + locale + " '" +
                                test::binary_path() + "' " + arguments + "; sleep 60";
    tmux("-f /dev/null new-session -d -x 80 -y 25 -s main \"" + program + "\"");
  }
  ~Terminal() { tmux("kill-server"); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The screen once it shows `text`, or as it is after five seconds.
  Screen screen_showing(const std::string& text) {
    std::string capture;
    for (int attempt = 0; attempt < 100; ++attempt) {
      capture = tmux("capture-pane -p -e -N -t main");
      if (capture.find(text) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return parse_capture(capture);
  }

  void type(const std::string& keys) { tmux("send-keys -t main '" + keys + "' Enter"); }

 private:
  std::string tmux(const std::string& arguments) {
    return output_of("tmux -u -L " + socket_ + " " + arguments + " 2>/dev/null");
  }

  static inline int counter_ = 0;
  std::string socket_;
};

std::size_t line_with(const Screen& screen, const std::string& text) {
  for (std::size_t i = 0; i < screen.size(); ++i) {
    if (text_of(screen[i]).find(text) != std::string::npos) return i;
  }
  return screen.size();
}

TEST(Terminal, SyntaxScreenVersionBlockIsGreyOnBlueInColumns66To80) {
  QLX_NEEDS_TOOL("tmux");
  const test::ScratchDrive drive;
  drive.configure(test::board_lines());
  Terminal terminal(drive, "");
  const Screen screen = terminal.screen_showing("CHK -");
  const std::size_t row = line_with(screen, "Syntax: QLX_MORV <parameter>");
  ASSERT_LT(row, screen.size());
  const auto& line = screen[row];
  ASSERT_GE(line.size(), 80u);
  EXPECT_EQ(text_of(line).substr(65, 15), " QLX_MORV 2.10 ");
  for (std::size_t column = 1; column <= 80; ++column) {
    const Cell& cell = line[column - 1];
    const bool block = column >= 66;
    EXPECT_EQ(cell.foreground, block ? 37 : 97) << "column " << column;
    EXPECT_EQ(cell.background, block ? 44 : 40) << "column " << column;
  }
  // The line end after column 80 adds no empty line: the next line is the empty one of
  // the layout, then the command lines.
  EXPECT_EQ(text_of(screen[row + 1]).find_first_not_of(' '), std::string::npos);
  EXPECT_EQ(text_of(screen[row + 2]).substr(0, 5), "BLT -");
}

TEST(Terminal, ResetWarningIsWhiteOnRedAndTheTypingWhiteOnBlack) {
  QLX_NEEDS_TOOL("tmux");
  const test::ScratchDrive drive;
  drive.configure(test::board_lines());
  drive.put("SPEEDATA.TXT", "2400\r\n");
  Terminal terminal(drive, "RST");
  const Screen asking = terminal.screen_showing("Do you wish to continue ? ");
  const std::size_t row = line_with(asking, " Warning: This will delete your SPEEDATA.TXT ");
  ASSERT_LT(row, asking.size());
  const std::string warning = " Warning: This will delete your SPEEDATA.TXT ";
  for (std::size_t column = 0; column < warning.size(); ++column) {
    EXPECT_EQ(asking[row][column].foreground, 97) << "column " << column + 1;
    EXPECT_EQ(asking[row][column].background, 41) << "column " << column + 1;
  }
  // The 81-character questions wrap their last character onto a line of its own.
  EXPECT_EQ(text_of(asking[row + 3]).substr(0, 1), "?");
  EXPECT_EQ(text_of(asking[row + 5]).substr(0, 1), "!");

  terminal.type("no");
  const Screen answered = terminal.screen_showing("Procedure aborted");
  const std::size_t prompt = line_with(answered, "Do you wish to continue ? no");
  ASSERT_LT(prompt, answered.size());
  const Cell& typed = answered[prompt][26];
  EXPECT_EQ(typed.c, 'n');
  EXPECT_EQ(typed.foreground, 97);
  EXPECT_EQ(typed.background, 40);
  EXPECT_TRUE(drive.has("SPEEDATA.TXT"));
}

// The title box of BLT on a UTF-8 terminal: its block glyphs fill columns 2 to 79 of its
// three lines.
TEST(Terminal, TheTitleBoxShowsItsBlockGlyphsInPlace) {
  QLX_NEEDS_TOOL("tmux");
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no locale C.UTF-8";
  std::setlocale(LC_CTYPE, "C");
  const test::ScratchDrive drive;
  drive.configure(test::board_lines());
  drive.put("SPEEDATA.TXT", "2400\r\n");
  Terminal terminal(drive, "BLT", "C.UTF-8");
  const Screen screen = terminal.screen_showing("Scanning for all [");
  const std::size_t row = line_with(screen, " Making a new fresh bulletin.");
  ASSERT_LT(row + 1, screen.size());
  ASSERT_GE(row, 1u);
  const std::string full = "\u2588";
  std::string upper;
  std::string lower;
  for (int i = 0; i < 76; ++i) {
    upper += "\u2580";
    lower += "\u2584";
  }
  EXPECT_EQ(text_of(screen[row - 1]), " " + full + upper + full);
  const std::string title = text_of(screen[row]);
  EXPECT_TRUE(
      title.starts_with(" " + full + " Making a new fresh bulletin." + std::string(20, ' ')))
      << title;
  EXPECT_TRUE(title.ends_with("   QLX_MORV 2.10 " + full)) << title;
  // 79 columns: the two blocks of three bytes each, and 77 characters of one byte.
  EXPECT_EQ(title.size(), 77u + 2u * full.size()) << title;
  EXPECT_EQ(text_of(screen[row + 1]), " " + full + lower + full);
}

}  // namespace
}  // namespace qlx
