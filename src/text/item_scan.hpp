// Finding where items end, many bytes at a time. Used by the item reader.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/block_kernels.hpp"

namespace qlx::item_scan {

// The position of the lowest bit set in `bits`, which must not be 0.
inline std::size_t lowest_bit(std::uint64_t bits) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(bits));
#else
  return static_cast<std::size_t>(std::countr_zero(bits));
#endif
}

// The plain items that end in one block of 64 bytes, as the scan hands them over: the first
// begins at `first`, in the block or before it, and each later one behind the stop of the
// one before it, one byte on, or two behind the CR of a CR LF.
struct PlainBlock {
  const char* block;    // the first byte of the block
  const char* first;    // the first byte of the first item
  std::uint64_t stops;  // a bit at the stop of each item (see PlainStops)
  std::uint64_t pairs;  // a bit at each stop that is the CR of a CR LF

  // Hands `visit` each item in turn, in locals that the compiler keeps in registers.
  template <typename Visit>
  [[gnu::always_inline]] void each(Visit&& visit) const {
    std::uint64_t ends = stops;
    const char* start = first;
    if (pairs == stops) {
      // Lines that end in CR LF, the common case.
      do {
        const char* const end = block + lowest_bit(ends);
        ends &= ends - 1;
        visit(std::string_view(start, static_cast<std::size_t>(end - start)));
        start = end + 2;
      } while (ends != 0);
      return;
    }
    // The starts of the later items, taken in step with the stops.
    std::uint64_t starts = ((stops & ~pairs) << 1) | ((stops & pairs) << 2);
    for (;;) {
      const char* const end = block + lowest_bit(ends);
      ends &= ends - 1;
      visit(std::string_view(start, static_cast<std::size_t>(end - start)));
      if (ends == 0) return;
      start = block + lowest_bit(starts);
      starts &= starts - 1;
    }
  }
};

// The one test of a plain item: an item that the reader gives as its own bytes, with
// nothing to trim, no quotes and no NUL byte to drop, so that the fast paths can hand it over
// where it lies. `text` runs from the item's start to `stop`, the comma, CR or LF that ends
// it (and holds none of them), and `after` is the byte behind the stop. A plain item is not
// empty, begins with no blank, tab or quote, ends with no blank, holds no NUL byte and does
// not end at an LF directly followed by a CR (a line end of two bytes that the fast paths
// leave to the full rules). plain_stops applies the same test to 64 bytes at a time.
inline bool plain_item(std::string_view text, char stop, char after) {
  return !text.empty() && text.front() != ' ' && text.front() != '\t' && text.front() != '"' &&
         text.back() != ' ' && text.find('\0') == std::string_view::npos &&
         !(stop == '\n' && after == '\r');
}

// The plain items of a 64-byte block: those that plain_item takes. `stops` has a bit at the comma
// or first byte of the line end that ends each of them; `pairs` a bit at each stop whose line end
// has a second byte (CR LF).
struct PlainStops {
  std::uint64_t stops = 0;
  std::uint64_t pairs = 0;
};

// What a scan of block after block carries from one block into the next, about the last
// byte of the block before.
struct ScanCarry {
  bool going = false;  // a block was scanned before, and the scan goes on behind it
  bool ends = false;   // the block scanned last holds a byte that needs the full rules
  bool start = false;  // an item begins at the first byte of the next block
  bool carriage_return = false;
  bool blank = false;
};

// A scan that begins at the first byte of an item.
inline ScanCarry scan_from_an_item() {
  ScanCarry carry;
  carry.going = true;
  carry.start = true;
  return carry;
}

// The plain items of the block at `at`, whose bits are `b`, with its 65th byte readable,
// in a scan that has reached it with `carry`; the carry is updated for the next block.
// Only the items that end before the first byte that needs the full rules are plain, and
// the scan ends with this block when it holds such a byte: a stop at the start of an item
// (an empty one), the first byte of an item that is a blank, tab or quote, a blank before a
// stop, a NUL byte, and an LF directly followed by a CR.
inline PlainStops plain_stops(const char* at, const block_kernels::BlockBits& b, ScanCarry& carry) {
  constexpr std::uint64_t kLast = std::uint64_t{1} << 63;
  const std::uint64_t cr_before = static_cast<std::uint64_t>(carry.carriage_return);
  const std::uint64_t lf_after_cr = b.line_feed & ((b.carriage_return << 1) | cr_before);
  const std::uint64_t lone_lf = b.line_feed & ~lf_after_cr;
  const std::uint64_t cr_next = (b.carriage_return >> 1) | (at[64] == '\r' ? kLast : 0);
  const std::uint64_t lf_next = (b.line_feed >> 1) | (at[64] == '\n' ? kLast : 0);
  const std::uint64_t stops = b.comma | b.carriage_return | lone_lf;
  const std::uint64_t pairs = b.carriage_return & lf_next;
  const std::uint64_t ends = stops | lf_after_cr;
  const std::uint64_t starts = (ends << 1) | static_cast<std::uint64_t>(carry.start);
  std::uint64_t special = (lone_lf & cr_next) | (stops & starts);
  if ((b.comma | b.blank | b.tab_or_quote | b.nul) != 0) {
    const std::uint64_t blank_before = (b.blank << 1) | static_cast<std::uint64_t>(carry.blank);
    special |= (starts & (b.blank | b.tab_or_quote)) | (stops & blank_before) | b.nul;
  } else if (carry.blank) {
    special |= stops & 1;
  }
  carry.start = (ends & kLast) != 0;
  carry.carriage_return = (b.carriage_return & kLast) != 0;
  carry.blank = (b.blank & kLast) != 0;
  if (special == 0) return {stops, pairs};
  carry.ends = true;
  const std::uint64_t usable = (std::uint64_t{1} << std::countr_zero(special)) - 1;
  return {stops & usable, pairs & usable};
}

}  // namespace qlx::item_scan
