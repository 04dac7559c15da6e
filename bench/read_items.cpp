// Reads a file item by item, as the commands do, and prints the number of items and
// their total length. Used by read_items.sh to compare the reader with wc -l.
#include <cstdio>
#include <string>

#include "files/files.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_items FILE\n");
    return 2;
  }
  qlx::InFile file(qlx::os_file_system());
  if (!file.open(argv[1])) {
    std::fprintf(stderr, "%s\n", file.failure().c_str());
    return 1;
  }
  unsigned long long items = 0;
  unsigned long long bytes = 0;
  file.visit_items([&](std::string_view item) {
    ++items;
    bytes += item.size();
  });
  std::printf("%llu items, %llu bytes\n", items, bytes);
  return 0;
}
