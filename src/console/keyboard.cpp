#include "console/keyboard.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/platform.hpp"
#include "text/item_reader.hpp"

namespace qlx {
namespace {

// The line being typed as a source of bytes for the item reader. What the reader takes is
// shown on the console where the terminal does not show the typing itself.
class TypedLine final : public ByteSource {
 public:
  TypedLine(Keyboard& keyboard, Console* echo) : keyboard_(keyboard), echo_(echo) {}

  std::ptrdiff_t read(char* into, std::size_t size) override {
    const std::size_t count = keyboard_.read_line(into, size);
    if (echo_ != nullptr) echo_->echo(std::string_view(into, count));
    return static_cast<std::ptrdiff_t>(count);
  }

  // Reads the rest of the line, and shows it.
  void drain() {
    char rest[4096];
    while (read(rest, sizeof rest) > 0) {
    }
  }

 private:
  Keyboard& keyboard_;
  Console* echo_;
};

struct Answer {
  std::string text;    // the item, cut to kLongestAnswer + 1 characters
  bool single = true;  // the line held this one item and nothing more
};

// The one item of a typed line, as single_item() takes it, read in pieces.
Answer read_answer(TypedLine& line) {
  ItemReader reader(line, 256, TextOrigin::typed_line);
  Answer answer;
  if (reader.at_end()) return answer;
  const ItemEnd end = reader.read_item_pieces([&answer](std::string_view piece, bool) {
    const std::size_t room = kLongestAnswer + 1 - answer.text.size();
    answer.text.append(piece.substr(0, room));
  });
  answer.single = end == ItemEnd::end_of_text;
  return answer;
}

}  // namespace

StandardInputKeyboard::StandardInputKeyboard() : terminal_(platform::input_is_terminal()) {}

bool StandardInputKeyboard::start_line() {
  char rest[4096];
  while (read_line(rest, sizeof rest) > 0) {
  }
  const int first = std::getchar();
  if (first == EOF) return false;
  std::ungetc(first, stdin);
  in_line_ = true;
  return true;
}

std::size_t StandardInputKeyboard::read_line(char* into, std::size_t size) {
  std::size_t count = 0;
  while (in_line_ && count < size) {
    const int c = std::getchar();
    if (c == EOF || c == '\n') {
      in_line_ = false;
    } else if (c == '\r') {
      const int next = std::getchar();
      if (next == '\n' || next == EOF) {
        in_line_ = false;
      } else {
        std::ungetc(next, stdin);
        into[count++] = '\r';
      }
    } else {
      into[count++] = static_cast<char>(c);
    }
  }
  return count;
}

std::string ask(Console& console, Keyboard& keyboard, std::string_view prompt, Question form) {
  for (;;) {
    console.text(prompt);
    if (form == Question::questioning) console.text("? ");
    console.flush();
    const bool typed = keyboard.start_line();
    const bool echo = !keyboard.shows_typing() || !typed;
    TypedLine line(keyboard, echo ? &console : nullptr);
    Answer answer;
    if (typed) {
      answer = read_answer(line);
      line.drain();
    }
    if (echo) {
      console.line_end();
    } else {
      console.typed_line_done();
    }
    if (answer.single) return answer.text;
    console.line_end();
    console.text("Redo from start");
    console.line_end();
  }
}

}  // namespace qlx
