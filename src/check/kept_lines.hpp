// The lines that the last removal pass keeps, gathered and handed to SPEEDATA.TMP in parts.
// The first one goes at once and is written out, and then the later passes are taken as
// begun.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "files/files.hpp"
#include "text/key_lookup.hpp"

namespace qlx {

class KeptLines {
 public:
  // The longest prefix that a cursor writes in front of an item of up to eight bytes.
  static constexpr std::size_t kLongestPrefix = 32;

  // `first_written` is called once the first line is written out, or at the end when no
  // line was kept.
  KeptLines(OutFile& scratch, const std::function<void()>& first_written);

  // Lines of items that lie in the read buffer are gathered by a cursor that the caller
  // keeps in its locals: it writes at gather_at(), up to gather_limit() and at most
  // kLongestPrefix bytes, eight bytes and a line end beyond it, and hands what it has
  // written back with gathered() once it passes the limit, for the first line, and before
  // any other call; gathered() gives the place to go on writing at.
  char* gather_at() { return lines_.data() + gathered_; }
  const char* gather_limit() const { return lines_.data() + kGather; }
  bool first_pending() const { return !written_; }
  char* gathered(char* end);

  // A kept line, without its line end.
  void add(std::string_view line) {
    piece(line);
    end();
  }
  // A kept line in pieces: each piece, then the line end.
  void piece(std::string_view text);
  void end();

  // Hands over what is gathered; when no line was kept, the later passes are taken as
  // begun now.
  void finish();

 private:
  static constexpr std::size_t kGather = std::size_t{1} << 16;

  void hand_over();

  OutFile& scratch_;
  const std::function<void()>& first_written_;
  std::vector<char> lines_;
  std::size_t gathered_ = 0;
  bool a_line_ended_ = false;  // a whole line has been gathered
  bool written_ = false;       // the first line has been written out
};

}  // namespace qlx
