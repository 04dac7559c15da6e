/*
 * Keeps the one trap in force and lets it decide what a failed step does: fail() either empties
 * the shared current text and returns, or tells the failure and throws ProgramEnd.
 */
#include "run/traps.hpp"

#include "console/console.hpp"
#include "console/error_stream.hpp"

namespace qlx {

void Traps::install_stop(std::vector<std::string> lines, std::string note) {
  kind_ = Kind::stop;
  lines_ = std::move(lines);
  note_ = std::move(note);
}

Traps::InForce Traps::in_force() const {
  InForce trap;
  trap.kind_ = kind_;
  trap.lines_ = lines_;
  return trap;
}

void Traps::put_back(InForce trap) {
  kind_ = trap.kind_;
  lines_ = std::move(trap.lines_);
}

void Traps::show_stop_lines(const std::vector<std::string>& lines) {
  console_.text(version_string_);
  console_.line_end();
  for (const std::string& line : lines) {
    console_.text(line);
    console_.line_end();
  }
}

void Traps::stop_told(const std::vector<std::string>& lines) {
  show_stop_lines(lines);
  throw ProgramEnd{};
}

void Traps::fail(std::string_view step, std::string_view failure) {
  if (kind_ == Kind::skip) {
    current_text_.clear();
    return;
  }
  // A step "open X" without a failure text gives "could not open X"; under a stop trap with the
  // note "N" it becomes "could not open X; N".
  std::string told = failure.empty() ? "could not " + std::string(step) : std::string(failure);
  if (kind_ == Kind::stop && !note_.empty()) told += "; " + note_;
  errors_.line(told);
  switch (kind_) {
    case Kind::skip:
      break;
    case Kind::stop:
      show_stop_lines(lines_);
      break;
    case Kind::none:
      // The console names only the step here, even when standard error was given a fuller failure.
      console_.text(version_string_);
      console_.line_end();
      console_.text(" Error: could not " + std::string(step) + ".");
      console_.line_end();
      break;
  }
  throw ProgramEnd{};
}

}  // namespace qlx
