// Keyboard answers: any typed lines give one answer without looping for ever, and an
// accepted answer is what single_item says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/keyboard.hpp"
#include "support/recorder.hpp"
#include "text/item_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at == text.size() || text[at] == '\n') {
      lines.push_back(text.substr(start, at - start));
      start = at + 1;
    }
  }
  qlx::test::RecorderSink sink;
  qlx::Console console(sink);
  qlx::test::ScriptedKeyboard keyboard(lines);
  const std::string answer =
      qlx::ask(console, keyboard, "Do you wish to continue ", qlx::Question::questioning);
  // The answer is the first line that holds a single item, or empty when none does.
  std::string expected;
  for (const std::string& line : lines) {
    if (const auto item = qlx::single_item(line)) {
      expected = item->substr(0, qlx::kLongestAnswer + 1);
      break;
    }
  }
  if (answer != expected) std::abort();
  return 0;
}
