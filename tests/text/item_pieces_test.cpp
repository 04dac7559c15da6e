// Reading items in pieces, as the log scanner does, against reading them whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/item_reader.hpp"

namespace qlx {
namespace {

struct Read {
  std::string item;
  ItemEnd end;
  bool operator==(const Read&) const = default;
};

std::vector<Read> whole_items(const std::string& text, std::size_t buffer) {
  TextSource source(text);
  ItemReader reader(source, buffer);
  std::vector<Read> items;
  std::string item;
  while (!reader.at_end()) {
    const ItemEnd end = reader.read_item(item);
    items.push_back({item, end});
  }
  return items;
}

// Joins the pieces of each item; checks that a whole piece comes alone and that no piece is
// empty.
std::vector<Read> pieced_items(const std::string& text, std::size_t buffer, int& wholes) {
  TextSource source(text);
  ItemReader reader(source, buffer);
  std::vector<Read> items;
  while (!reader.at_end()) {
    std::string item;
    int pieces = 0;
    bool whole = false;
    const ItemEnd end = reader.read_item_pieces([&](std::string_view piece, bool is_whole) {
      EXPECT_FALSE(piece.empty());
      item += piece;
      ++pieces;
      whole = whole || is_whole;
    });
    if (whole) {
      EXPECT_EQ(pieces, 1) << ::testing::PrintToString(text);
      ++wholes;
    }
    items.push_back({item, end});
  }
  return items;
}

TEST(ItemPieces, JoinToTheItemsOfReadItemOnAnyText) {
  std::mt19937 random(19970101);
  const std::string alphabet = std::string("ab12 \t\t  \",\r\n\r\n") + '\0' + "\x1a";
  int wholes = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 300)(random);
    for (std::size_t i = 0; i < length; ++i) {
      std::size_t pick = std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random);
      if (alphabet[pick] == '\x1a' && random() % 4 != 0) pick = 0;
      if (alphabet[pick] == '\0' && round % 2 == 0) pick = 1;
      text += alphabet[pick];
    }
    for (const std::size_t buffer :
         {std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{1} << 16}) {
      int counted = 0;
      ASSERT_EQ(pieced_items(text, buffer, counted), whole_items(text, buffer))
          << ::testing::PrintToString(text) << " buffer " << buffer;
      wholes += counted;
    }
  }
  EXPECT_GT(wholes, 10000);  // the common case does come in one piece
}

TEST(ItemPieces, Form) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;  // of the first item, with a buffer of 8
    bool whole;
  };
  const Case cases[] = {
      {"\tab  ,x", {"ab"}, true},
      {"\"a,b\" ,x", {"a,b"}, true},
      {",x", {}, false},
      // Blanks held back at the end of the buffer come back in front of what follows them.
      {"abcde   f\r\n", {"abcde", "   ", "f"}, false},
      {std::string("ab\0cd\r\n", 7), {"ab", "cd"}, false},
      // Tabs at the start are dropped wherever the buffer ends.
      {"\t\t\t\t\t\t\t\tab\r\n", {"ab"}, true},
      {"abcdefghijk", {"abcdefgh", "ijk"}, false},
  };
  for (const Case& c : cases) {
    TextSource source(c.text);
    ItemReader reader(source, 8);
    std::vector<std::string> pieces;
    bool whole = false;
    reader.read_item_pieces([&](std::string_view piece, bool is_whole) {
      pieces.emplace_back(piece);
      whole = is_whole;
    });
    EXPECT_EQ(pieces, c.pieces) << ::testing::PrintToString(c.text);
    EXPECT_EQ(whole, c.whole) << ::testing::PrintToString(c.text);
  }
}

// An item far longer than the buffer passes in pieces no longer than the buffer.
TEST(ItemPieces, AnEnormousItemIsNeverHeld) {
  const std::string text = std::string(1000000, 'x') + "\r\nnext";
  TextSource source(text);
  ItemReader reader(source, 4096);
  std::size_t total = 0;
  std::size_t longest = 0;
  reader.read_item_pieces([&](std::string_view piece, bool) {
    total += piece.size();
    longest = std::max(longest, piece.size());
  });
  EXPECT_EQ(total, 1000000u);
  EXPECT_LE(longest, 4096u);
  std::string item;
  reader.read_item(item);
  EXPECT_EQ(item, "next");
}

}  // namespace
}  // namespace qlx
