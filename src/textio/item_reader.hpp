// Reading text item by item: one line, or the part of a line up to a comma, trimmed, or the
// text between double quotes. A line ends at CR LF, CR, LF or LF CR. The readable text ends
// at the first end-of-file mark (code 26) or at the physical end.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qlx {

// Where bytes come from: a file, or a text in memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; returns how many, 0 at the end, -1 when the read failed.
  virtual std::ptrdiff_t read(char* into, std::size_t size) = 0;
};

class TextSource final : public ByteSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  std::ptrdiff_t read(char* into, std::size_t size) override;

 private:
  std::string_view text_;
};

// What ended an item.
enum class ItemEnd {
  comma,        // a comma, consumed
  line_end,     // a line end, consumed
  blank,        // a blank ending a number item, with what followed it consumed
  end_of_text,  // the end of the readable text
  other,        // a character after a closing quote, left to begin the next item
};

class ItemReader {
 public:
  explicit ItemReader(ByteSource& source, std::size_t buffer_size = std::size_t{1} << 18);

  // True when no character is left before the end of the readable text.
  bool at_end() { return position_ == end_ && !refill(); }

  // The next item. Blanks before it are skipped; an unquoted item loses tabs at its start
  // and blanks at its end; NUL bytes are dropped. Meant for when at_end() is false; a
  // last line of blanks gives an empty item.
  ItemEnd read_item(std::string& item);

  // The next item of a number: as read_item, but a blank ends it as a comma does (blanks
  // and then one comma or line end behind it are consumed) and quotes are ordinary.
  ItemEnd read_number_item(std::string& item);

  // True when a read from the source failed since the last call. After a failure the
  // text counts as ended.
  bool take_failure() {
    const bool failed = failed_;
    failed_ = false;
    return failed;
  }

 private:
  bool refill();
  bool skip_blanks();  // false at the end of the text
  void consume_line_end(char first);
  ItemEnd read_unquoted(std::string& item, const bool* stops);
  ItemEnd read_quoted(std::string& item);

  ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  bool source_done_ = false;
  bool failed_ = false;
};

// The one item of an answer typed at the keyboard, or nothing when the line holds more
// than one item (a comma outside quotes, or more than blanks after a quoted item).
std::optional<std::string> single_item(std::string_view line);

}  // namespace qlx
