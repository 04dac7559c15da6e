#include "text/line_stretches.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qlx {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr char kEndOfFileMark = 26;

// A CR LF behind which an item begins: the CR ends a line, as it does where the byte
// before it is no LF (after an LF a CR may be its partner, and the LF behind it a line end
// whose partner is the byte after it). The first at `from` or after, the last before `to`.
std::size_t line_end_after(std::string_view bytes, std::size_t from) {
  for (std::size_t at = bytes.find(kCrLf, from); at != std::string_view::npos;
       at = bytes.find(kCrLf, at + 1)) {
    if (bytes[at - 1] != '\n') return at;
  }
  return std::string_view::npos;
}

std::size_t line_end_before(std::string_view bytes, std::size_t to) {
  for (std::size_t at = bytes.rfind(kCrLf, to - 1); at != std::string_view::npos && at > 0;
       at = bytes.rfind(kCrLf, at - 1)) {
    if (bytes[at - 1] != '\n') return at;
  }
  return std::string_view::npos;
}

}  // namespace

LineStretches::LineStretches(std::unique_ptr<ByteSource> inner, Take take, std::size_t part_size)
    : inner_(std::move(inner)), take_(std::move(take)), part_(part_size) {}

std::ptrdiff_t LineStretches::next_part() {
  const std::ptrdiff_t outcome = inner_->read(part_.data(), part_.size());
  given_ = 0;
  kept_ = std::string_view(part_.data(), outcome > 0 ? static_cast<std::size_t>(outcome) : 0);
  taking_ = taking_ && kept_.find('"') == std::string_view::npos &&
            kept_.find(kEndOfFileMark) == std::string_view::npos;
  if (taking_ && !first_ && !kept_.empty()) {
    const std::size_t first = line_end_after(kept_, 1);
    const std::size_t last = line_end_before(kept_, kept_.size());
    if (first != std::string_view::npos && last != std::string_view::npos && last > first) {
      const std::size_t head_end = first + kCrLf.size();
      const std::size_t tail_start = last + kCrLf.size();
      // The head and the tail go on as one run, which the part no longer has to hold.
      rest_.assign(kept_.substr(0, head_end));
      rest_.append(kept_.substr(tail_start));
      kept_ = rest_;
      take_(part_, head_end, tail_start);
    }
  }
  if (!kept_.empty()) first_ = false;
  return outcome;
}

std::ptrdiff_t LineStretches::read(char* into, std::size_t size) {
  if (given_ == kept_.size()) {
    const std::ptrdiff_t outcome = next_part();
    if (outcome <= 0) return outcome;
  }
  const std::size_t count = std::min(size, kept_.size() - given_);
  std::memcpy(into, kept_.data() + given_, count);
  given_ += count;
  return static_cast<std::ptrdiff_t>(count);
}

}  // namespace qlx
