// Standard error: one line for each failure that the console tells of, naming the file as
// the system resolved it and the system's reason, so that a job's log says what went wrong.
#pragma once

#include <string_view>

namespace qlx {

class ErrorStream {
 public:
  virtual ~ErrorStream() = default;
  // Writes "qlx_morv: ", the text and a line end.
  virtual void line(std::string_view text) = 0;
};

// The process's standard error.
ErrorStream& standard_error_stream();

}  // namespace qlx
