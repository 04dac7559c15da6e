/*
 * Writes start-up's own screens to the run's console: syntax, help and version. The help begins
 * with the whole syntax screen and adds fixed lines below it, while the version screen passes its
 * licence sentence through the word wrapper at the end. Both the syntax and version screens read
 * version_string from the run, so it must be set before they are called.
 */
#include "app/syntax_screen.hpp"

#include <algorithm>
#include <string>

#include "app/version.hpp"

namespace qlx {

void show_syntax_screen(RunContext& run) {
  Console& console = run.console;
  console.set_colour(15, 0);
  console.line_end();
  console.text("Syntax: QLX_MORV <parameter>");
  // Leaves room for the version with a blank on either side: a version of 20 characters gives
  // column 59, so the closing blank lands in column 80.
  console.tab_to(79 - static_cast<long>(run.version_string.size()));
  console.set_colour(7, 1);
  console.text(" ");
  console.text(run.version_string);
  console.text(" ");
  console.line_end();
  // Ends the version's colours before the command lines, which would otherwise carry them;
  // show_help's lines also print in the pair set here.
  console.set_colour(7, 0);
  console.line_end();
  console.text("BLT - This will update your bulletin with new speeds.");
  console.zone();
  console.text("GET - This will get speeds from the selected logs.");
  console.zone();
  console.text("RST - This will delete all previous data. Use with care.");
  console.zone();
  console.text("CHK - This will scan your SPEEDATA for invalid values.");
  console.line_end();
}

void show_help(RunContext& run) {
  show_syntax_screen(run);
  Console& console = run.console;
  // These lines are broken by hand and not wrapped, so a new one must fit the screen as it stands;
  // "" gives an empty line.
  for (const char* line : {
           "",
           "  qlx_morv --help, -h     show this help",
           "  qlx_morv --version, -V  show the version and the licence",
           "  qlx_morv --config       show INI_MORV.TXT item by item as the commands read",
           "                          it, and what in it looks wrong; it changes nothing",
           "",
           "The work directory is \\QLX_PROG at the root of the drive; it holds the",
           "configuration INI_MORV.TXT and the speeds in SPEEDATA.TXT. CHK works in the",
           "directory it is started in, with INI_MORV.TXT and SPEEDATA.CHK there.",
           "",
           "Environment:",
           "  QLX_DRIVE        the directory that stands for the root of the drive (else /)",
           "  QLX_LOG_MARKS=1  GET takes up log marks: it reads each log on from where the",
           "                   last GET left it; a board with LOGMARKS.DAT keeps them on",
           "  QLX_EXIT_STATUS=1  exit status 1 for a run that stopped, 2 for one that told",
           "                   of a failure (else every run ends with 0)",
           "  NO_COLOR         no colours; it wins over FORCE_COLOR and CLICOLOR_FORCE",
           "  FORCE_COLOR, CLICOLOR_FORCE  colours also for a pipe or a file",
           "",
           "The manual page tells the rest: man qlx_morv",
       }) {
    console.text(line);
    console.line_end();
  }
}

void show_version(RunContext& run) {
  run.console.text(run.version_string);
  run.console.line_end();
  flowed_text(run.console,
              std::string("Licence: MIT; free to use, change and share, without warranty. Its "
                          "text is ") +
                  kLicenceFile + ".",
              0);
}

void flowed_text(Console& console, std::string_view text, int indent) {
  // Leading blanks are kept as written. For empty or all-blank text the search gives npos, which
  // min cuts to the size so that remove_prefix stays in range.
  const std::size_t leading = std::min(text.find_first_not_of(' '), text.size());
  console.text(text.substr(0, leading));
  text.remove_prefix(leading);
  bool first = true;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    // A run of blanks yields empty words; skipping them leaves one blank between words.
    if (word.empty()) continue;
    // The 1 on the left is the blank before the word. With a width of 80 and the cursor at 75,
    // five letters still fit (81 > 81 is false) and six go to the next line. The first word is
    // never moved, and a word wider than the screen is written unsplit.
    if (!first && console.column() + 1 + static_cast<int>(word.size()) > Console::kWidth + 1) {
      console.line_end();
      console.spaces(indent);
    } else if (!first) {
      console.text(" ");
    }
    console.text(word);
    first = false;
  }
  console.line_end();
}

}  // namespace qlx
