/*
 * Sends each failure to stderr as one prefixed line, built whole for a single write and flushed at
 * once, through one shared stream object.
 */
#include "console/error_stream.hpp"

#include <cstdio>
#include <string>

namespace qlx {
namespace {

class StandardErrorStream final : public ErrorStream {
 public:
  void line(std::string_view text) override {
    std::string whole = "qlx_morv: ";
    whole += text;
    whole += '\n';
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
