#include "app/startup.hpp"

namespace qlx {

void show_syntax_screen(RunContext& run) {
  Console& console = run.console;
  console.set_colour(15, 0);
  console.line_end();
  console.text("Syntax: QLX_MORV <parameter>");
  console.tab_to(79 - static_cast<long>(run.version_string.size()));
  console.set_colour(7, 1);
  console.text(" ");
  console.text(run.version_string);
  console.text(" ");
  console.line_end();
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

}  // namespace qlx
