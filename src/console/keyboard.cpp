/*
 * Reads typed lines byte by byte from the platform's console keys or standard input and turns one
 * into an answer. start_line opens a line, read_line hands it out in pieces until it returns 0,
 * and ask repeats its question until a line gives one item. in_line_ and a single put-back byte
 * carry the state between calls.
 */
#include "console/keyboard.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/platform.hpp"
#include "text/item_reader.hpp"

namespace qlx {
namespace {

// The line being typed as a source of bytes for the item reader. What the reader takes is
// shown on the console where the terminal does not show the typing itself.
class TypedLine final : public ByteSource {
 public:
  TypedLine(Keyboard& keyboard, Console* echo) : keyboard_(keyboard), echo_(echo) {}

  Outcome<std::size_t> read(char* into, std::size_t size) override {
    const std::size_t count = keyboard_.read_line(into, size);
    if (echo_ != nullptr) echo_->echo(std::string_view(into, count));
    return count;
  }

  // Reads the rest of the line, and shows it.
  void drain() {
    char rest[4096];
    while (*read(rest, sizeof rest) > 0) {
    }
  }

 private:
  Keyboard& keyboard_;
  Console* echo_;
};

}  // namespace

StandardInputKeyboard::StandardInputKeyboard()
    : keys_(platform::open_console_keys()),
      terminal_(keys_ != nullptr || platform::input_is_terminal()) {}

int StandardInputKeyboard::next_byte() {
  if (put_back_ != EOF) {
    const int byte = put_back_;
    put_back_ = EOF;
    return byte;
  }
  if (keys_ == nullptr) return std::getchar();
  char byte = 0;
  // Through unsigned char, a byte 0xFF stays 255 and is not taken for EOF.
  return keys_->read(&byte, 1) == 1 ? static_cast<unsigned char>(byte) : EOF;
}

bool StandardInputKeyboard::start_line() {
  char rest[4096];
  while (read_line(rest, sizeof rest) > 0) {
  }
  // Looking one byte ahead tells an exhausted input from an empty line, whose LF is put back for
  // read_line.
  const int first = next_byte();
  if (first == EOF) return false;
  put_back(first);
  in_line_ = true;
  return true;
}

std::size_t StandardInputKeyboard::read_line(char* into, std::size_t size) {
  std::size_t count = 0;
  while (in_line_ && count < size) {
    const int c = next_byte();
    if (c == EOF || c == '\n') {
      in_line_ = false;
    } else if (c == '\r') {
      // A CR is kept only when something else follows: "A", CR, LF gives "A", while "A", CR, "B"
      // keeps the CR and puts "B" back for the next turn or call.
      const int next = next_byte();
      if (next == '\n' || next == EOF) {
        in_line_ = false;
      } else {
        put_back(next);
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
    // An exhausted input leaves the terminal's cursor where it was, so the console then makes the
    // line end itself.
    const bool echo = !keyboard.shows_typing() || !typed;
    TypedLine line(keyboard, echo ? &console : nullptr);
    std::optional<std::string> answer = std::string();
    if (typed) {
      answer = single_item(line, kLongestAnswer + 1);
      line.drain();
    }
    if (echo) {
      console.line_end();
    } else {
      console.typed_line_done();
    }
    if (answer) return *answer;
    console.line_end();
    console.text("Redo from start");
    console.line_end();
  }
}

}  // namespace qlx
