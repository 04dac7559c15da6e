// The manual page docs/qlx_morv.1: it renders without a single warning, every tagged
// paragraph shows its tag as a tag, and it names the version, the sections and the files of
// the program as the program has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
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
INSTANTIATE_TEST_SUITE_P(
    Renderers, ManPageRendering,
    ::testing::Values(Renderer{"groff", {"groff", "-man", "-ww", "-z", "-Tutf8"}},
                      Renderer{"mandoc", {"mandoc", "-T", "lint"}}),
    [](const ::testing::TestParamInfo<Renderer>& renderer) { return renderer.param.tool; });

// The page as a terminal shows it, 80 columns wide, as plain text: no bold or underlining.
std::vector<std::string> rendered_lines(const std::string& tool) {
  const std::vector<std::string> command =
      tool == "groff"
          ? std::vector<std::string>{"groff", "-man", "-Tascii", "-P-cbou", "-rLL=80n", kManPage}
          : std::vector<std::string>{"mandoc", "-T", "ascii", "-O", "width=80", kManPage};
  const test::CommandResult result = test::run_command(command);
  EXPECT_EQ(result.status, 0) << result.output;
  std::vector<std::string> lines;
  std::istringstream text(result.output);
  for (std::string line; std::getline(text, line);) {
    // mandoc overstrikes bold and underlined characters: "X\bX", "_\bX".
    for (std::size_t at; (at = line.find('\b')) != std::string::npos && at > 0;) {
      line.erase(at - 1, 2);
    }
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

struct TaggedSection {
  std::string heading;
  std::vector<std::string> tags;  // as rendered, in their order
};

// Every tagged paragraph (.TP) of the page, by section. A new one gets its tag listed here.
const std::vector<TaggedSection> kTags = {
    {"COMMANDS",
     {"GET", "BLT", "CHK", "RST", "The syntax screen", "--help, -h", "--version, -V", "--config"}},
    {"FILES",
     {"/QLX_PROG", "/QLX_PROG/INI_MORV.TXT", "/QLX_PROG/SPEEDATA.TXT", "/QLX_PROG/TMPSPEED.DAT",
      "/QLX_PROG/TMPSPEED.MOV", "/QLX_PROG/LOGMARKS.DAT, /QLX_PROG/LOGMARKS.NEW",
      "/usr/libexec/qlx-morv/nightly-job", "/usr/lib/systemd/system/qlx-morv@.service",
      "bulletin_file, bulletin_file.GR", "SPEEDATA.CHK, SPEEDATA.TMP, SPEEDATA.ERR",
      "since_text (item 1)", "board_name (item 2)", "spacer_rows (item 3)",
      "bulletin_file (item 4)", "text_colour (item 5)", "back_colour (item 6)",
      "log_file (items 7 to 15)", "speed_key (items 16, 18 ... 44)",
      "speed_colour (items 17, 19 ... 45)"}},
    {"ENVIRONMENT",
     {"QLX_DRIVE", "NO_COLOR", "FORCE_COLOR, CLICOLOR_FORCE", "LANG, LC_ALL", "QLX_EXIT_STATUS",
      "QLX_LOG_MARKS"}},
    {"EXIT STATUS", {"0", "1", "2"}},
};

// True when `line` shows `tag` as the tag of a paragraph: alone on its line, or, when it is
// narrower than the indent of the paragraph's text, followed by that text where it begins.
bool shows_tag(const std::string& line, const std::string& tag) {
  const std::size_t margin = 7;  // the page's text; a paragraph's text 7 further in
  const std::string head = std::string(margin, ' ') + tag;
  if (line == head) return true;
  if (tag.size() >= margin) return false;
  const std::string gap(margin - tag.size(), ' ');
  return line.starts_with(head + gap) && line.size() > 2 * margin && line[2 * margin] != ' ';
}

class ManPageTags : public ::testing::TestWithParam<std::string> {};

// A tag line left out after ".TP" makes the first line of the text the tag, and the rest of
// the paragraph its text: no renderer warns of it.
TEST_P(ManPageTags, EveryTaggedParagraphShowsItsTag) {
  QLX_NEEDS_TOOL(GetParam());
  const std::string page = test::read_file(kManPage);
  std::size_t paragraphs = 0;
  for (std::size_t at = page.find("\n.TP\n"); at != std::string::npos;
       at = page.find("\n.TP\n", at + 1)) {
    ++paragraphs;
  }
  std::size_t listed = 0;
  for (const TaggedSection& section : kTags) listed += section.tags.size();
  EXPECT_EQ(paragraphs, listed) << "a tagged paragraph whose tag is not listed here, or one less";

  const std::vector<std::string> lines = rendered_lines(GetParam());
  for (const TaggedSection& section : kTags) {
    auto line = std::find(lines.begin(), lines.end(), section.heading);
    ASSERT_NE(line, lines.end()) << section.heading;
    const auto end = std::find_if(std::next(line), lines.end(), [](const std::string& text) {
      return !text.empty() && text.front() != ' ';
    });
    for (const std::string& tag : section.tags) {
      line =
          std::find_if(line, end, [&tag](const std::string& text) { return shows_tag(text, tag); });
      EXPECT_NE(line, end) << section.heading << ": no paragraph tagged \"" << tag
                           << "\" (in this order)";
      if (line == end) break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Renderers, ManPageTags, ::testing::Values("groff", "mandoc"),
                         [](const ::testing::TestParamInfo<std::string>& tool) {
                           return tool.param;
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
      {"COMMANDS",
       {"GET", "BLT", "CHK", "RST", "\\-\\-help", "\\-h", "\\-\\-version", "\\-V", "\\-\\-config"}},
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

// Every file that the program keeps, and so refuses as a name of the configuration, is
// listed where the page tells of refused names: under BLT and under INI_MORV.TXT.
TEST(ManPage, ListsEveryRefusedName) {
  const std::string page = test::read_file(kManPage);
  for (const std::string& section_name : {std::string("COMMANDS"), std::string("FILES")}) {
    const std::string text = section(page, section_name);
    const std::size_t refused = text.find("refused");
    ASSERT_NE(refused, std::string::npos) << section_name;
    const std::size_t from = text.rfind(".TP\n", refused);
    const std::string paragraph = text.substr(from, text.find(".TP\n", refused) - from);
    for (const char* kept : kProgramFiles) {
      EXPECT_NE(paragraph.find(kept), std::string::npos)
          << section_name << " lists no " << kept << " among the refused names";
    }
  }
}

}  // namespace
}  // namespace qlx
