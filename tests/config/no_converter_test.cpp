// A configuration written in UTF-8 on a system where the converter to code page 437 cannot
// be found. This test program makes iconv_open fail for every conversion: it defines the
// function itself, and the program's libraries, linked into it, call that one.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

#include "config/configuration.hpp"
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

// Each character beyond ASCII, of any length, becomes one "?"; ASCII stays as it is.
TEST(NoConverter, EveryCharacterBeyondAsciiIsAQuestionMark) {
  EXPECT_EQ(platform::utf8_to_cp437("Caf\xC3\xA9 Nord"), "Caf? Nord");
  EXPECT_EQ(platform::utf8_to_cp437("\xE6\x97\xA5\xF0\x9F\x93\x9E x"), "?? x");
  EXPECT_EQ(platform::utf8_to_cp437("2400"), "2400");
}

TEST(NoConverter, TheConfigurationIsReadAllTheSame) {
  std::vector<std::string> lines = test::board_lines();
  lines[1] = "Caf\xC3\xA9 \xF0\x9F\x93\x9E";
  lines[15] =
      "l\xC3\xB6"
      "cal";
  const test::ScratchDirectory dir;
  test::write_file(dir.path() / kConfigurationFile, "\xEF\xBB\xBF" + test::crlf_lines(lines));
  const test::CurrentDirectory here(dir.path());
  test::TestRun t;
  t.run.traps.install_stop({" stopped"});
  const Configuration config = read_configuration(t.run);
  EXPECT_EQ(config.board_name, "Caf? ?");
  EXPECT_EQ(config.speed_class[0].key, "l?cal");
  EXPECT_EQ(config.speed_class[1].key, "2400");
  EXPECT_EQ(config.log_file[0], "CALLS1.LOG");
}

}  // namespace
}  // namespace qlx
