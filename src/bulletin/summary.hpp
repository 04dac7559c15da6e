// The summary of both bulletins: the centred line and the update line.
#pragma once

#include <cstddef>

namespace qlx {

// The column from which a summary text of `length` characters is centred on `centre`:
// centre - length / 2, a half going to the even neighbour.
long summary_column(long centre, std::size_t length);

}  // namespace qlx
