// The framed title that the bulletin command and the checker show at the top of the
// console.
#pragma once

#include <string_view>

#include "console/console.hpp"

namespace qlx {

// Three lines of 79 characters, grey on blue in a frame of block glyphs: the title in light
// red, `gap` blanks and the date in white, three blanks and the version. Then an empty line
// in grey on black. The first blank is in the colours in force.
void show_title_box(Console& console, std::string_view title, long gap, std::string_view date,
                    std::string_view version);

}  // namespace qlx
