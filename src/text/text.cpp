#include "text/text.hpp"

namespace qlx {

std::string upper_case(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool same_but_letter_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && upper_case(a) == upper_case(b);
}

std::string repeated(std::string_view piece, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += piece;
  return result;
}

}  // namespace qlx
