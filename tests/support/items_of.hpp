// Every item of a text by the full rules alone, as the text tests compare against it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/item_reader.hpp"

namespace qlx::test {

// The items read while the reader is not at the end.
inline std::vector<std::string> items_of(std::string_view text, std::size_t buffer_size,
                                         TextOrigin origin = TextOrigin::file) {
  TextSource source(text);
  ItemReader reader(source, buffer_size, origin);
  std::vector<std::string> items;
  std::string item;
  while (!reader.at_end()) {
    reader.read_item(item);
    items.push_back(item);
  }
  return items;
}

}  // namespace qlx::test
