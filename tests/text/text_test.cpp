/*
 * Checks that upper_case changes the letters a to z and no other byte.
 */
#include <gtest/gtest.h>

#include "text/text.hpp"

namespace qlx {
namespace {

TEST(UpperCase, OnlyLettersAToZ) {
  EXPECT_EQ(upper_case("local 2400"), "LOCAL 2400");
  EXPECT_EQ(upper_case("\x81\xe1z{"), "\x81\xe1Z{");
}

}  // namespace
}  // namespace qlx
