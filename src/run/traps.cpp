#include "run/traps.hpp"

#include "console/console.hpp"
#include "console/error_stream.hpp"

namespace qlx {

void Traps::install_stop(std::vector<std::string> lines, std::string note) {
  kind_ = Kind::stop;
  lines_ = std::move(lines);
  note_ = std::move(note);
}

void Traps::fail(std::string_view step, std::string_view failure) {
  if (kind_ == Kind::skip) {
    current_text_.clear();
    return;
  }
  std::string told = failure.empty() ? "could not " + std::string(step) : std::string(failure);
  if (kind_ == Kind::stop && !note_.empty()) told += "; " + note_;
  errors_.line(told);
  switch (kind_) {
    case Kind::skip:
      break;
    case Kind::stop:
      console_.text(version_string_);
      console_.line_end();
      for (const std::string& line : lines_) {
        console_.text(line);
        console_.line_end();
      }
      break;
    case Kind::none:
      console_.text(version_string_);
      console_.line_end();
      console_.text(" Error: could not " + std::string(step) + ".");
      console_.line_end();
      break;
  }
  throw ProgramEnd{};
}

}  // namespace qlx
