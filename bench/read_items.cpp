// Reads a file item by item, as the commands do, and prints the number of items and
// their total length. Used by read_items.sh to compare the reader with wc -l.
#include <cstdio>
#include <string>

#include "console/console.hpp"
#include "console/error_stream.hpp"
#include "files/files.hpp"
#include "run/traps.hpp"
#include "support/recorder.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_items FILE\n");
    return 2;
  }
  qlx::test::RecorderSink sink;
  qlx::Console console(sink);
  std::string current_text;
  const std::string version_string;
  qlx::Traps traps(console, qlx::standard_error_stream(), current_text, version_string);
  traps.install_skip();
  qlx::InFile file(qlx::os_file_system(), &traps);
  file.open(argv[1]);
  unsigned long long items = 0;
  unsigned long long bytes = 0;
  file.visit_items([&](std::string_view item) {
    ++items;
    bytes += item.size();
  });
  std::printf("%llu items, %llu bytes\n", items, bytes);
  return 0;
}
