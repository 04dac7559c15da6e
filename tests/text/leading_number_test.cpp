// The leading value of a text: fed in pieces against the whole text, and against the C
// library's conversion of the same number.
#include "text/leading_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "text/number_text.hpp"

namespace qlx {
namespace {

double leading_in_pieces(const std::string& text, std::mt19937& random) {
  LeadingNumber number;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 9)(random);
    number.feed(std::string_view(text).substr(at, size));
    at += size;
  }
  return number.value();
}

bool same_value(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

TEST(LeadingNumber, GivesWhatLeadingValueGivesForTheWholeText) {
  std::mt19937 random(22122026);
  const std::vector<std::string> texts = {
      "",
      "12:34",
      "00:15",
      "1 2:00",
      "2400",
      "-3",
      "+ 7x",
      "+-1",
      ".05",
      "0.5e3",
      "1e",
      "1E+ 5",
      "1 e - 5",
      "2d3",
      "1.2.3",
      "- .5",
      "abc",
      "\t\r\n 42",
      "0e5",
      "-0",
      "9e400",
      "1e-330",
      "3e-324",
      "2e-324",
      "1e-400",
      "1e309",
      "1.7976931348623157e308",
      "1e99999999",
      std::string(500, '0') + "1e-330",  // the rough magnitude decides here
      "0." + std::string(330, '0') + "1",
      "1" + std::string(1000, '0'),
      "1" + std::string(400, '0') + "e-420",
      // More digits than are kept, where the last ones decide the rounding.
      "4.9406564584124654e-324",
      "2.4703282292062327e-324",
      "2.4703282292062328e-324",
  };
  for (const std::string& text : texts) {
    for (int round = 0; round < 20; ++round) {
      ASSERT_TRUE(same_value(leading_in_pieces(text, random), leading_value(text)))
          << text.substr(0, 80);
    }
  }
  const std::string alphabet = "0123456789000.eE+- \t";
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::size_t length = std::uniform_int_distribution<std::size_t>(0, 40)(random);
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    ASSERT_TRUE(same_value(leading_in_pieces(text, random), leading_value(text))) << text;
  }
}

// The decimal digits of 5 to the power n.
std::string power_of_five(int n) {
  std::string digits = "1";  // least significant first
  for (int i = 0; i < n; ++i) {
    int carry = 0;
    for (char& d : digits) {
      const int product = (d - '0') * 5 + carry;
      d = static_cast<char>('0' + product % 10);
      carry = product / 10;
    }
    if (carry != 0) digits += static_cast<char>('0' + carry);
  }
  return std::string(digits.rbegin(), digits.rend());
}

// 2 to the power -n as a plain decimal text.
std::string negative_power_of_two(int n) {
  const std::string digits = power_of_five(n);
  return "0." + std::string(static_cast<std::size_t>(n) - digits.size(), '0') + digits;
}

// Halfway between two doubles a text rounds to the even one; a non-zero digit however far
// behind, beyond the digits kept, tips it to the other.
TEST(LeadingNumber, DigitsBeyondThoseKeptStillDecideTheRounding) {
  const std::string tie_at_zero = negative_power_of_two(1075);  // half the least double
  const std::string tie_above_one = "1" + negative_power_of_two(53).substr(1);
  for (const std::string& tie : {tie_at_zero, tie_above_one}) {
    const std::string tipped = tie + std::string(2000, '0') + "1";
    const std::string not_tipped = tie + std::string(2000, '0');
    EXPECT_NE(leading_value(tipped), leading_value(tie));
    EXPECT_EQ(leading_value(not_tipped), leading_value(tie));
    for (const std::string& text : {tie, tipped, not_tipped}) {
      EXPECT_EQ(leading_value(text), std::strtod(text.c_str(), nullptr)) << text.size();
    }
  }
  EXPECT_EQ(leading_value(tie_at_zero), 0.0);
  EXPECT_EQ(leading_value(tie_above_one), 1.0);
}

// Numbers with many more digits than are kept, in plain and in exponent form, give the
// correctly rounded value.
TEST(LeadingNumber, LongNumbersGiveTheNearestValue) {
  std::mt19937 random(1075);
  for (int round = 0; round < 2000; ++round) {
    std::string text = random() % 2 == 0 ? "" : "0.";
    const std::size_t zeros = random() % 400;
    if (!text.empty()) text.append(zeros, '0');
    const std::size_t digits = 1 + random() % 1500;
    for (std::size_t i = 0; i < digits; ++i) text += static_cast<char>('0' + random() % 10);
    if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 700) - 350);
    ASSERT_TRUE(same_value(leading_value(text), std::strtod(text.c_str(), nullptr)))
        << text.substr(0, 60) << "... (" << text.size() << " characters)";
  }
}

}  // namespace
}  // namespace qlx
