// Items of any bytes: the in-place scan must agree with the full rules, numbers must read,
// and the end must be reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/items_of.hpp"
#include "text/block_kernels.hpp"
#include "text/item_reader.hpp"
#include "text/leading_number.hpp"
#include "text/number_text.hpp"

namespace {

// The reference list with which every other way of reading is compared.
std::vector<std::string> full_rules(std::string_view text) {
  return qlx::test::items_of(text, 7);
}

std::vector<std::string> scanned(std::string_view text, std::size_t buffer) {
  qlx::TextSource source(text);
  qlx::ItemReader reader(source, buffer);
  std::vector<std::string> items;
  std::string item;
  while (!reader.at_end()) {
    // Takes the items that the in-place scan can give by itself; read_item below then takes one
    // item by the full rules, and the loop goes back to the scan. The list therefore shows whether
    // the two hand over at the right byte.
    reader.visit_plain_items([&](std::string_view found) { items.emplace_back(found); });
    // The scan may have taken the last item. Without this test read_item would be called at the
    // end and could add an item that the text does not hold.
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
    // Made anew for each item, so no piece is carried into the next one. An item that comes
    // without text is still pushed, as an empty string.
    std::string item;
    reader.read_item_pieces([&](std::string_view piece, bool) { item += piece; });
    items.push_back(item);
  }
  return items;
}

// The items at which the pair search stops, each read by the full rules: items of the text
// in their order, among them every item that holds a pair.
bool skips_only_items_without_pairs(std::string_view text,
                                    const std::vector<std::string>& expected) {
  // The two lists go together by position: 'n' with ':' and 'l' with ')'. The pairs are thus "n:"
  // and "l)", the ends of "Login:" and "(local)", and not "n)" or "l:". holds_pair must name the
  // same two.
  const qlx::block_kernels::BytePairs pairs{{'n', 'l'}, {':', ')'}};
  const auto holds_pair = [](const std::string& item) {
    return item.find("n:") != std::string::npos || item.find("l)") != std::string::npos;
  };
  qlx::TextSource source(text);
  qlx::ItemReader reader(source, 64);
  std::size_t at = 0;
  std::string item;
  while (reader.skip_items_without(pairs)) {
    reader.read_item(item);
    // Moves on to the entry equal to the item just read; entries passed on the way were skipped by
    // the search and may hold no pair. With "a", "Login:", "b" a stop at "Login:" passes "a" and
    // leaves at on "b". A stop at an item without a pair is allowed.
    for (; at < expected.size() && expected[at] != item; ++at) {
      if (holds_pair(expected[at])) return false;
    }
    // The item read is not among the entries left, so it was split wrongly or came out of order.
    if (at == expected.size()) return false;
    ++at;
  }
  // Entries after the last stop were skipped too, so the same rule holds for them.
  for (; at < expected.size(); ++at) {
    if (holds_pair(expected[at])) return false;
  }
  return true;
}

#if defined(QLX_SSE2)
bool sse2_as_portable(std::string_view text) {
  namespace kernels = qlx::block_kernels;
  const kernels::BytePairs pairs{{'n', 'l'}, {':', ')'}};
  const char* const end = text.data() + text.size();
  // Steps of 7 share no factor with the 16 bytes of an SSE2 register, so in a long text the starts
  // fall on every offset within 16.
  for (const char* from = text.data(); from <= end; from += 7) {
    const char* const pair = kernels::portable::find_pair(from, from, end, pairs);
    // The place found must be the same whichever kernel looks, and whether the first argument is
    // the search start or the start of the whole text.
    if (kernels::sse2::find_pair(from, from, end, pairs) != pair ||
        kernels::sse2::find_pair(text.data(), from, end, pairs) != pair ||
        kernels::portable::find_pair(text.data(), from, end, pairs) != pair ||
        kernels::sse2::find_digit(from, end) != kernels::portable::find_digit(from, end) ||
        kernels::sse2::after_last_item_end(text.data(), from) !=
            kernels::portable::after_last_item_end(text.data(), from)) {
      return false;
    }
  }
  // Only whole blocks of 64 bytes are classified: 200 bytes give 3 blocks, and the last 8 bytes
  // are left out. A text under 64 bytes gives none.
  const std::size_t blocks = text.size() / 64;
  std::vector<kernels::BlockBits> portable(blocks);
  std::vector<kernels::BlockBits> sse2(blocks);
  kernels::portable::classify(text.data(), blocks, portable.data());
  kernels::sse2::classify(text.data(), blocks, sse2.data());
  for (std::size_t block = 0; block < blocks; ++block) {
    const kernels::BlockBits& a = portable[block];
    const kernels::BlockBits& b = sse2[block];
    if (a.comma != b.comma || a.carriage_return != b.carriage_return ||
        a.line_feed != b.line_feed || a.blank != b.blank || a.tab_or_quote != b.tab_or_quote ||
        a.nul != b.nul) {
      return false;
    }
  }
  return true;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> expected = full_rules(text);
  // The small buffer makes items cross its end often, the large one holds a short text whole; the
  // items may not depend on it.
  if (scanned(text, 65) != expected || scanned(text, 1 << 16) != expected) std::abort();
  if (!skips_only_items_without_pairs(text, expected)) std::abort();
#if defined(QLX_SSE2)
  // The SSE2 kernel sees the bytes as the portable one does.
  if (!sse2_as_portable(text)) std::abort();
#endif
  if (joined_pieces(text, 5) != expected || joined_pieces(text, 1 << 16) != expected) {
    std::abort();
  }

  // Numbers and items mixed, as the configuration reads them.
  qlx::TextSource source(text);
  qlx::ItemReader reader(source, 16);
  std::string item;
  for (int step = 0; !reader.at_end(); ++step) {
    // Steps 2, 5, 8 and so on read a number and the others plain items, so both kinds of read
    // follow each other on one reader.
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
