// The manual page docs/qlx_morv.1: it renders without a single warning, and it names the
// version, the sections and the files of the program as the program has them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/version.hpp"
#include "config/board_files.hpp"
#include "support/binary.hpp"
#include "support/command.hpp"
#include "support/scratch.hpp"

namespace qlx {
namespace {

const std::string kManPage = std::string(QLX_SOURCE_DIR) + "/docs/qlx_morv.1";

// The text from the heading `name` to the next heading.
std::string section(const std::string& page, const std::string& name) {
  const std::string heading = ".SH " + name + "\n";
  const std::size_t start = page.find(heading);
  if (start == std::string::npos) return {};
  const std::size_t end = page.find("\n.SH ", start + heading.size());
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

struct Renderer {
  std::string tool;
  std::vector<std::string> arguments;
};

void PrintTo(const Renderer& renderer, std::ostream* out) {
  *out << renderer.tool;
}

class ManPageRendering : public ::testing::TestWithParam<Renderer> {};

TEST_P(ManPageRendering, GivesNoWarning) {
  QLX_NEEDS_TOOL(GetParam().tool);
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.push_back(kManPage);
  const test::CommandResult result = test::run_command(arguments);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.status, 0);
}

// groff is what man(1) uses on Linux, mandoc what it uses on macOS and the BSDs.
INSTANTIATE_TEST_SUITE_P(Renderers, ManPageRendering,
                         ::testing::Values(Renderer{"groff", {"groff", "-t", "-man", "-ww", "-z",
                                                               "-Tutf8"}},
                                           Renderer{"mandoc", {"mandoc", "-T", "lint"}}),
                         [](const ::testing::TestParamInfo<Renderer>& renderer) {
                           return renderer.param.tool;
                         });

TEST(ManPage, HasItsSectionsInTheirOrder) {
  const std::string page = test::read_file(kManPage);
  std::size_t previous = 0;
  for (const char* name : {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "FILES", "ENVIRONMENT",
                           "EXIT STATUS", "EXAMPLES", "SEE ALSO"}) {
    const std::size_t at = page.find(std::string("\n.SH ") + name + "\n");
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GT(at, previous) << name << " is out of order";
    previous = at;
  }
}

TEST(ManPage, NamesTheVersionThatTheProgramShows) {
  const std::string page = test::read_file(kManPage);
  const std::string version = std::string(kVersionString).substr(std::string("QLX_MORV ").size());
  EXPECT_NE(page.find("\n.TH QLX_MORV 1 "), std::string::npos);
  EXPECT_NE(page.find("\"qlx_morv " + version + "\""), std::string::npos) << "in .TH";
  // The line that --version prints, as the program prints it.
  const test::BinaryResult printed = test::run_binary({"--version"}, {});
  ASSERT_TRUE(printed.output.starts_with(std::string(kVersionString) + "\n")) << printed.output;
  EXPECT_NE(section(page, "COMMANDS").find(kVersionString), std::string::npos)
      << "the line of --version";
}

TEST(ManPage, SectionsNameWhatTheProgramHas) {
  struct Row {
    std::string section;
    std::vector<std::string> names;  // as the page writes them, "\-" for "-"
  };
  const Row rows[] = {
      {"COMMANDS", {"GET", "BLT", "CHK", "RST", "\\-\\-help", "\\-h", "\\-\\-version", "\\-V"}},
      {"FILES",
       {kWorkDirectory, kConfigurationFile, kSpeedDataFile, kTemporarySpeedFile, kMoveRecordFile,
        kCopyFile, kScratchFile, kResultFile}},
      {"ENVIRONMENT",
       {"QLX_DRIVE", "NO_COLOR", "FORCE_COLOR", "CLICOLOR_FORCE", "LANG", "LC_ALL",
        "QLX_EXIT_STATUS"}},
  };
  const std::string page = test::read_file(kManPage);
  for (const Row& row : rows) {
    const std::string text = section(page, row.section);
    ASSERT_NE(text, "") << row.section;
    for (const std::string& name : row.names) {
      EXPECT_NE(text.find(name), std::string::npos) << row.section << " does not name " << name;
    }
  }
}

}  // namespace
}  // namespace qlx
