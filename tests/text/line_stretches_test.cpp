// Stretches of whole lines taken out of a text: with the rest, they hold the items of the
// text.
#include "text/line_stretches.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/items_of.hpp"
#include "text/item_reader.hpp"

namespace qlx {
namespace {

using Items = std::vector<std::string>;

Items items_of(std::string_view text, TextOrigin origin) {
  return test::items_of(text, 1000, origin);
}

// A source that gives a text in reads of at most `most` bytes.
class ShortReads final : public ByteSource {
 public:
  ShortReads(std::string_view text, std::size_t most) : text_(text), most_(most) {}
  std::ptrdiff_t read(char* into, std::size_t size) override {
    return source_.read(into, std::min(size, most_));
  }

 private:
  std::string_view text_;
  // Built from text_, so it must stay declared below it: members are initialised in order of
  // declaration.
  TextSource source_{text_};
  std::size_t most_;
};

// Reads each random text through LineStretches, which hands some stretches to the callback and
// leaves the rest to the ItemReader. The items of both together must equal those of the text read
// whole.
TEST(LineStretches, TheStretchesAndTheRestHoldTheItemsOfTheText) {
  std::mt19937 random(1997);
  const std::vector<std::string> pieces = {
      "2400", "a b", " x",   "y ", "\t", ",",    "\r\n",         "\r\n",
      "\r",   "\n",  "\n\r", "",   "\"", "\x1a", "\xEF\xBB\xBF", std::string(1, '\0')};
  int taken = 0;
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const std::size_t length = 200 + random() % 5000;
    while (text.size() < length) {
      std::size_t pick = random() % pieces.size();
      if (pick >= 12 && random() % 40 != 0) pick = 6;  // quotes, marks and the rest are rare
      text += pieces[pick];
    }
    for (const std::size_t part : {std::size_t{16}, std::size_t{100}, std::size_t{1000}}) {
      Items stretched;
      auto source = std::make_unique<ShortReads>(text, part + random() % 7);
      LineStretches lines(
          std::move(source),
          [&](std::vector<char>& bytes, std::size_t from, std::size_t to) {
            const std::string_view stretch(bytes.data() + from, to - from);
            EXPECT_TRUE(stretch.ends_with("\r\n"));
            // The bytes before a stretch must close a line as well, so a stretch starting at
            // offset 0 would fail here.
            EXPECT_TRUE(std::string_view(bytes.data(), from).ends_with("\r\n"));
            const Items found = items_of(stretch, TextOrigin::typed_line);
            stretched.insert(stretched.end(), found.begin(), found.end());
            ++taken;
          },
          part);
      ItemReader reader(lines, 64);
      Items items;
      std::string item;
      while (!reader.at_end()) {
        reader.read_item(item);
        items.push_back(item);
      }
      // The callback fills stretched while the reader runs, so it is added only after the loop.
      // Stretched items lose their place in the text, hence the sorting; a lost or doubled item
      // still shows.
      items.insert(items.end(), stretched.begin(), stretched.end());
      Items expected = items_of(text, TextOrigin::file);
      std::sort(items.begin(), items.end());
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(items, expected) << ::testing::PrintToString(text) << " parts of " << part;
    }
  }
  // With no stretch taken the comparison above would prove little. 300 rounds with 3 part sizes
  // make 900 runs, so this asks for more than one stretch a run on average.
  EXPECT_GT(taken, 1000);
}

}  // namespace
}  // namespace qlx
