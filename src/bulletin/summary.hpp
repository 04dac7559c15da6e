// The summary of both bulletins: the centred line and the update line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qlx {

// The column from which a summary text of `length` characters is centred on `centre`:
// centre - length / 2, a half going to the even neighbour.
long summary_column(long centre, std::size_t length);

// The summary text that names the logons: "There is 1234 logons on ", the board, " - Most
// used speed: ", the key and "bps".
std::string summary_text(float item_total, std::string_view board_name, std::string_view top_key);

// True when a summary text of `length` characters stands in the summary rows of both
// bulletins without a break, with `text_colour` (item 5) ahead of it in the colour one.
bool summary_row_fits(std::size_t length, std::string_view text_colour);

}  // namespace qlx
