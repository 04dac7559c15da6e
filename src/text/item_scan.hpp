// Finding where items end, many bytes at a time. Used by the item reader.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "text/block_kernels.hpp"
#include "text/byte_scan.hpp"

namespace qlx::item_scan {

// Bytes that end an unquoted item, or that it drops.
constexpr std::array<bool, 256> item_stops(bool number) {
  std::array<bool, 256> stops{};
  stops[static_cast<unsigned char>(',')] = true;
  stops[static_cast<unsigned char>('\r')] = true;
  stops[static_cast<unsigned char>('\n')] = true;
  stops[0] = true;
  if (number) stops[static_cast<unsigned char>(' ')] = true;
  return stops;
}

inline constexpr std::array<bool, 256> kItemStops = item_stops(false);
inline constexpr std::array<bool, 256> kNumberStops = item_stops(true);

using byte_scan::bytes_equal;
using byte_scan::load_word;

// The first byte in [at, end) that ends or interrupts an unquoted item (comma, CR, LF,
// NUL, and a blank for a number), or end.
inline const char* find_item_stop(const char* at, const char* end, bool number) {
  while (end - at >= 8) {
    const std::uint64_t word = load_word(at);
    std::uint64_t found = bytes_equal(word, ',') | bytes_equal(word, '\r') |
                          bytes_equal(word, '\n') | bytes_equal(word, 0);
    if (number) found |= bytes_equal(word, ' ');
    if (found != 0) return at + (std::countr_zero(found) >> 3);
    at += 8;
  }
  const auto& stops = number ? kNumberStops : kItemStops;
  while (at < end && !stops[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

// The plain items of a 64-byte block: those that need neither trimming nor quote handling
// nor dropping NUL bytes. `stops` has a bit at the comma or first byte of the line end that
// ends each of them; `pairs` a bit at each stop whose line end has a second byte (CR LF).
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
// the scan ends with this block when it holds such a byte: the first byte of an item that
// is a blank, tab or quote, a blank before a stop, a NUL byte, and an LF directly followed
// by a CR (a line end of two bytes that the scan leaves to the full rules).
inline PlainStops plain_stops(const char* at, const block_kernels::BlockBits& b, ScanCarry& carry) {
  constexpr std::uint64_t kLast = std::uint64_t{1} << 63;
  const std::uint64_t cr_before = std::uint64_t{carry.carriage_return};
  const std::uint64_t lf_after_cr = b.line_feed & ((b.carriage_return << 1) | cr_before);
  const std::uint64_t lone_lf = b.line_feed & ~lf_after_cr;
  const std::uint64_t cr_next = (b.carriage_return >> 1) | (at[64] == '\r' ? kLast : 0);
  const std::uint64_t lf_next = (b.line_feed >> 1) | (at[64] == '\n' ? kLast : 0);
  const std::uint64_t stops = b.comma | b.carriage_return | lone_lf;
  const std::uint64_t pairs = b.carriage_return & lf_next;
  const std::uint64_t ends = stops | lf_after_cr;
  const std::uint64_t starts = (ends << 1) | std::uint64_t{carry.start};
  const std::uint64_t blank_before = (b.blank << 1) | std::uint64_t{carry.blank};
  const std::uint64_t special =
      (starts & (b.blank | b.tab_or_quote)) | (stops & blank_before) | (lone_lf & cr_next) | b.nul;
  carry.start = (ends & kLast) != 0;
  carry.carriage_return = (b.carriage_return & kLast) != 0;
  carry.blank = (b.blank & kLast) != 0;
  if (special == 0) return {stops, pairs};
  carry.ends = true;
  const std::uint64_t usable = (std::uint64_t{1} << std::countr_zero(special)) - 1;
  return {stops & usable, pairs & usable};
}

}  // namespace qlx::item_scan
