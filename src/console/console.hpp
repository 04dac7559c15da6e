// console/ holds the operator's devices: console, terminal, keyboard, clock.
//
// The operator's console: 80 columns, 16 colours. The model keeps the column and decides
// where lines break; a sink shows the result where the console really is.
#pragma once

#include <string>
#include <string_view>

namespace qlx {

inline constexpr int kDefaultColour = -1;  // the colours of the console before any change

// Receives the finished console output.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  // Characters for the current line (code page 437 bytes, never a line break).
  virtual void put(std::string_view characters) = 0;
  virtual void line_break() = 0;
  // Foreground 0 to 15, background 0 to 7, or kDefaultColour for both.
  virtual void colours(int foreground, int background) = 0;
  virtual void clear_screen() = 0;
  virtual void bell() = 0;
  virtual void flush() = 0;
};

class Console {
 public:
  static constexpr int kWidth = 80;

  explicit Console(ConsoleSink& sink) : sink_(sink) {}

  // A text item: when it does not fit in the rest of the line and the cursor is not in
  // column 1, a line end comes first. A longer text wraps after column 80.
  void text(std::string_view item);
  // A number item: its number_text and one blank, fitted like a text item.
  void number(float value);
  void line_end();
  // The print-zone step: blanks to the next zone start (every 14 columns) when that is at
  // most column 57, else a line end.
  void zone();
  void tab_to(long column);
  void spaces(long count);
  void set_colour(int foreground, int background);
  void clear_screen();
  void beep();
  // What the operator typed, shown where the cursor is, wrapping like other output.
  void echo(std::string_view typed);
  // The terminal has moved the cursor to the next line after a typed line.
  void typed_line_done() { column_ = 1; }
  void flush() { sink_.flush(); }

  // 1 to 80, or 81 right after a character in column 80 (the cursor still on that line).
  int column() const { return column_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

 private:
  void put(std::string_view characters);
  void blanks(long count);

  ConsoleSink& sink_;
  int column_ = 1;
  int foreground_ = kDefaultColour;
  int background_ = kDefaultColour;
};

}  // namespace qlx
