/*
 * Checks that only blanks at the start are dropped: a blank at the end stays, and so does a tab in
 * front.
 */
#include <gtest/gtest.h>

#include "app/command_word.hpp"

namespace qlx {
namespace {

TEST(CommandWord, FromFirstNonBlankInCapitals) {
  EXPECT_EQ(command_word("get"), "GET");
  EXPECT_EQ(command_word("  Get"), "GET");
  EXPECT_EQ(command_word("GET "), "GET ");
  EXPECT_EQ(command_word("get x"), "GET X");
  EXPECT_EQ(command_word(""), "");
  EXPECT_EQ(command_word("   "), "");
  EXPECT_EQ(command_word("\tchk"), "\tCHK");
}

}  // namespace
}  // namespace qlx
