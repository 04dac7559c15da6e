// A system where the converter between character sets cannot be found. This test program makes
// iconv_open fail for every conversion: it defines the function itself, and the program's
// libraries, linked into it, call that one.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "config/configuration.hpp"
#include "console/terminal.hpp"
#include "platform/platform.hpp"
#include "support/board.hpp"
#include "support/scratch.hpp"
#include "support/test_run.hpp"

extern "C" iconv_t iconv_open(const char*, const char*) {
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

namespace qlx {
namespace {

// A terminal (or pipe) in a character set that is not UTF-8 gets "?" for every character
// of code page 437 beyond ASCII, and never a byte of its own.
TEST(NoConverter, ATerminalThatIsNotUtf8GetsQuestionMarks) {
  EXPECT_EQ(platform::cp437_for_terminal(0x82), "");
  const test::ScratchDirectory dir;
  std::FILE* file = std::fopen((dir / "out").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  {
    TerminalOptions options;
    options.in_locale_charset = true;
    StreamSink sink(file, options);
    sink.put("Caf\x82 \xDB");
  }
  std::fclose(file);
  EXPECT_EQ(test::read_file(dir.path() / "out"), "Caf? ?");
}

// The configuration needs no converter: code page 437 is the program's own table.
TEST(NoConverter, TheConfigurationIsReadAllTheSame) {
  std::vector<std::string> lines = test::board_lines();
  lines[1] = "Caf\xC3\xA9 Nord";
  lines[15] =
      "l\xC3\xB6"
      "cal";
  const test::ScratchDirectory dir;
  test::write_file(dir.path() / kConfigurationFile, "\xEF\xBB\xBF" + test::crlf_lines(lines));
  const test::CurrentDirectory here(dir.path());
  test::TestRun t;
  const Configuration config = read_configuration(t.run.files).config.value();
  EXPECT_EQ(config.board_name, "Caf\x82 Nord");
  EXPECT_EQ(config.speed_class[0].key,
            "l\x94"
            "cal");
  EXPECT_EQ(config.speed_class[1].key, "2400");
  EXPECT_EQ(config.log_file[0], "CALLS1.LOG");
}

}  // namespace
}  // namespace qlx
