#include "console/error_stream.hpp"

#include <cstdio>
#include <string>

#include "platform/platform.hpp"
#include "text/cp437.hpp"

namespace qlx {
namespace {

class StandardErrorStream final : public ErrorStream {
 public:
  // Names in the line are the system's: where the program's names are UTF-8 (Windows), the
  // line goes to a console as the characters it holds and to a pipe or a file in code page
  // 437, as the console's own text does; elsewhere its bytes go as they are.
  void line(std::string_view text) override {
    std::string whole = "qlx_morv: ";
    whole += text;
    whole += '\n';
    if (platform::names_in_utf8()) {
      if (platform::write_to_error_console(whole)) return;
      whole = utf8_shown_in_cp437(whole);
    }
    std::fwrite(whole.data(), 1, whole.size(), stderr);
    std::fflush(stderr);
  }
};

}  // namespace

ErrorStream& standard_error_stream() {
  static StandardErrorStream stream;
  return stream;
}

}  // namespace qlx
