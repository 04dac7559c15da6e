// Taking stretches of whole lines out of a text, for a reader that needs only the items,
// and not their order: a stretch goes elsewhere, to be read on its own, and the reader
// reads the rest.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/byte_source.hpp"

namespace qlx {

// Passes on the bytes of another source, read in parts of a fixed size (as an item reader
// reads them), but hands `take` the middle of each part: from behind its first CR LF to
// behind its last one. That stretch holds whole items, the same as the reader would read
// there: before a double quote or an end-of-file mark shows up, a CR LF whose CR follows
// any byte but an LF ends a line, and the byte behind it begins an item. So the items of the
// stretches and those of the rest together are the items of the text. Nothing is taken out of the
// first part, which may begin with a byte-order mark, nor from the first part that holds a double
// quote or code 26 on. The stretch lies in `part` from `from` to `to`; `take` may swap the part for
// another buffer of the same size (which then takes its place here), and so keep it.
class LineStretches final : public ByteSource {
 public:
  using Take = std::function<void(std::vector<char>& part, std::size_t from, std::size_t to)>;

  LineStretches(std::unique_ptr<ByteSource> inner, Take take, std::size_t part_size);

  std::ptrdiff_t read(char* into, std::size_t size) override;

 private:
  // Reads the next part and keeps what of it is passed on; the outcome of the read.
  std::ptrdiff_t next_part();

  std::unique_ptr<ByteSource> inner_;
  Take take_;
  std::vector<char> part_;
  std::string rest_;       // what is passed on of a part a stretch was taken out of
  std::string_view kept_;  // what is passed on of the part read last
  std::size_t given_ = 0;  // of which this many bytes have been passed on
  bool first_ = true;
  bool taking_ = true;  // no double quote and no code 26 so far
};

}  // namespace qlx
