#include "console/terminal.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "support/scratch.hpp"
#include "text/cp437.hpp"

namespace qlx {
namespace {

// A few console steps, through a sink that is gone at their end.
void console_steps(std::unique_ptr<StreamSink> sink) {
  Console console(*sink);
  console.text("a");
  console.set_colour(15, 4);
  console.text("\xdb");
  console.beep();
  console.line_end();
  // Set before the clearing, so the expected bytes have the new colours in front of the clear
  // sequence.
  console.set_colour(7, 1);
  console.clear_screen();
  // Fills the line exactly; the line end seen in the output comes with the "y".
  console.text(std::string(80, 'x'));
  console.text("y");
}

// What a sink sends to a stream for the console steps.
std::string sent(TerminalOptions options) {
  const test::ScratchDirectory dir;
  const std::string name = dir / "out";
  std::FILE* stream = std::fopen(name.c_str(), "wb");
  // The sink is handed over and is gone before fclose, since the closing colour reset is still
  // written to the stream after the last step.
  console_steps(std::make_unique<StreamSink>(stream, options));
  std::fclose(stream);
  return test::read_file(name);
}

// A console of the system's own calls, which notes its colour and clearing calls in the
// text it shows.
class NotingScreen final : public platform::ConsoleScreen {
 public:
  // The text is kept by reference, because the sink owns this screen and destroys it before the
  // test looks at what was shown. The string must outlive the sink.
  NotingScreen(bool ansi, std::string& shown) : ansi_(ansi), shown_(shown) {}
  bool takes_ansi() const override { return ansi_; }
  void write(std::string_view utf8) override { shown_ += utf8; }
  void set_colours(int foreground, int background) override {
    shown_ += "<" + std::to_string(foreground) + "," + std::to_string(background) + ">";
  }
  void clear() override { shown_ += "<clear>"; }

 private:
  bool ansi_;
  std::string& shown_;
};

TEST(StreamSink, TerminalGetsColoursScreenControlAndUtf8) {
  EXPECT_EQ(sent({true, true, true}), "a\x1b[97;41m\xe2\x96\x88\a\n\x1b[37;44m\x1b[2J\x1b[H" +
                                          std::string(80, 'x') + "\ny\x1b[0m");
}

TEST(StreamSink, TerminalWithoutColourKeepsScreenControl) {
  EXPECT_EQ(sent({true, false, false}), "a\xdb\a\n\x1b[2J\x1b[H" + std::string(80, 'x') + "\ny");
}

TEST(StreamSink, PipeGetsPlainLines) {
  EXPECT_EQ(sent({false, false, false}), "a\xdb\n" + std::string(80, 'x') + "\ny");
}

TEST(StreamSink, AConsoleOfTheSystemsCallsGetsUtf8AndColoursItsWay) {
  struct Row {
    bool ansi;
    std::string shown;
  };
  // Where the screen takes ANSI, colours and clearing arrive as sequences within the text.
  // Otherwise they arrive as calls, and the reset at the end is a call with -1 for both colours.
  const Row rows[] = {
      {true, "a\x1b[97;41m\xe2\x96\x88\a\n\x1b[37;44m\x1b[2J\x1b[H" + std::string(80, 'x') +
                 "\ny\x1b[0m"},
      {false, "a<15,4>\xe2\x96\x88\a\n<7,1><clear>" + std::string(80, 'x') + "\ny<-1,-1>"},
  };
  for (const Row& row : rows) {
    std::string shown;
    console_steps(std::make_unique<StreamSink>(std::make_unique<NotingScreen>(row.ansi, shown),
                                               TerminalOptions{true, true, true}));
    EXPECT_EQ(shown, row.shown) << row.ansi;
  }
}

TEST(StreamSink, ControlCodesNeverReachTheTerminalRaw) {
  const test::ScratchDirectory dir;
  const std::string name = dir / "out";
  std::FILE* stream = std::fopen(name.c_str(), "wb");
  {
    StreamSink sink(stream, {true, true, false});
    Console console(sink);
    // ESC and BEL inside a text come out as "?", unlike beep(), which does send the bell.
    console.text("\x1b[2J\x07");
  }
  std::fclose(stream);
  EXPECT_EQ(test::read_file(name), "?[2J?");
}

TEST(ColourSequence, PaletteNumbersToAnsi) {
  // The palette has blue as 1 and red as 4, ANSI the other way round, and 8 more means bright. So
  // 12 is 8 + 4, bright red, 91; background 6 is red and green, 43.
  EXPECT_EQ(colour_sequence(7, 0), "\x1b[37;40m");
  EXPECT_EQ(colour_sequence(12, 0), "\x1b[91;40m");
  EXPECT_EQ(colour_sequence(10, 0), "\x1b[92;40m");
  EXPECT_EQ(colour_sequence(1, 6), "\x1b[34;43m");
  EXPECT_EQ(colour_sequence(kDefaultColour, kDefaultColour), "\x1b[0m");
}

// The table agrees with the system's own conversion of code page 437.
TEST(Cp437, AgreesWithIconv) {
  const test::ScratchDirectory dir;
  std::string high;
  // The lower codes are left out: iconv takes code 1 for a control character, while the table
  // gives its picture, a smiling face.
  for (int code = 128; code < 256; ++code) high += static_cast<char>(code);
  test::write_file(dir.path() / "cp437", high);
  const std::string command =
      "iconv -f CP437 -t UTF-8 '" + (dir / "cp437") + "' > '" + (dir / "utf8") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string mine;
  for (int code = 128; code < 256; ++code) mine += cp437_as_utf8(static_cast<unsigned char>(code));
  EXPECT_EQ(mine, test::read_file(dir.path() / "utf8"));
  EXPECT_EQ(cp437_as_utf8('A'), "A");
  EXPECT_EQ(cp437_as_utf8(1), "\xe2\x98\xba");
}

}  // namespace
}  // namespace qlx
