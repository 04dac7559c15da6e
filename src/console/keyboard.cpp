#include "console/keyboard.hpp"

#include <cstdio>
#include <optional>

#include "platform/platform.hpp"
#include "text/item_reader.hpp"

namespace qlx {

StandardInputKeyboard::StandardInputKeyboard() : terminal_(platform::input_is_terminal()) {}

bool StandardInputKeyboard::read_line(std::string& line) {
  line.clear();
  int c = 0;
  while ((c = std::getchar()) != EOF && c != '\n') line += static_cast<char>(c);
  if (c == EOF && line.empty()) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string ask(Console& console, Keyboard& keyboard, std::string_view prompt, Question form) {
  for (;;) {
    console.text(prompt);
    if (form == Question::questioning) console.text("? ");
    console.flush();
    std::string line;
    const bool typed = keyboard.read_line(line);
    if (!keyboard.shows_typing() || !typed) {
      console.echo(line);
      console.line_end();
    } else {
      console.typed_line_done();
    }
    if (std::optional<std::string> answer = single_item(line)) return *answer;
    console.line_end();
    console.text("Redo from start");
    console.line_end();
  }
}

}  // namespace qlx
