// Items of any bytes: the in-place scan must agree with the full rules, numbers must read,
// and the end must be reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/item_reader.hpp"
#include "text/number_text.hpp"

namespace {

std::vector<std::string> full_rules(std::string_view text) {
  qlx::TextSource source(text);
  qlx::ItemReader reader(source, 7);
  std::vector<std::string> items;
  std::string item;
  while (!reader.at_end()) {
    reader.read_item(item);
    items.push_back(item);
  }
  return items;
}

std::vector<std::string> scanned(std::string_view text, std::size_t buffer) {
  qlx::TextSource source(text);
  qlx::ItemReader reader(source, buffer);
  std::vector<std::string> items;
  std::string item;
  while (!reader.at_end()) {
    reader.visit_plain_items([&](std::string_view found) { items.emplace_back(found); });
    if (reader.at_end()) break;
    reader.read_item(item);
    items.push_back(item);
  }
  return items;
}

// Every item read in pieces and joined.
std::vector<std::string> joined_pieces(std::string_view text, std::size_t buffer) {
  qlx::TextSource source(text);
  qlx::ItemReader reader(source, buffer);
  std::vector<std::string> items;
  while (!reader.at_end()) {
    std::string item;
    reader.read_item_pieces([&](std::string_view piece, bool) { item += piece; });
    items.push_back(item);
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> expected = full_rules(text);
  if (scanned(text, 65) != expected || scanned(text, 1 << 16) != expected) std::abort();
  if (joined_pieces(text, 5) != expected || joined_pieces(text, 1 << 16) != expected) {
    std::abort();
  }

  // Numbers and items mixed, as the configuration reads them.
  qlx::TextSource source(text);
  qlx::ItemReader reader(source, 16);
  std::string item;
  for (int step = 0; !reader.at_end(); ++step) {
    if (step % 3 == 2) {
      reader.read_number_item(item);
      const float value = qlx::to_single(qlx::leading_value(item));
      if (value != value) std::abort();  // never NaN
    } else {
      reader.read_item(item);
    }
  }
  (void)qlx::single_item(text);
  return 0;
}
