#include "console/terminal.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/scratch.hpp"

namespace qlx {
namespace {

// What a sink sends to a stream for a few console steps.
std::string sent(TerminalOptions options) {
  const test::ScratchDirectory dir;
  const std::string name = dir / "out";
  std::FILE* stream = std::fopen(name.c_str(), "wb");
  {
    StreamSink sink(stream, options);
    Console console(sink);
    console.text("a");
    console.set_colour(15, 4);
    console.text("\xdb");
    console.beep();
    console.line_end();
    console.set_colour(7, 1);
    console.clear_screen();
    console.text(std::string(80, 'x'));
    console.text("y");
  }
  std::fclose(stream);
  return test::read_file(name);
}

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

TEST(StreamSink, ControlCodesNeverReachTheTerminalRaw) {
  const test::ScratchDirectory dir;
  const std::string name = dir / "out";
  std::FILE* stream = std::fopen(name.c_str(), "wb");
  {
    StreamSink sink(stream, {true, true, false});
    Console console(sink);
    console.text("\x1b[2J\x07");
  }
  std::fclose(stream);
  EXPECT_EQ(test::read_file(name), "?[2J?");
}

TEST(ColourSequence, PaletteNumbersToAnsi) {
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
