// The walk over the fifteen speed classes: the console report of each active class, its
// count, its spacer rows and its row, and the totals that the summary is made from.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "bulletin/bulletin_command.hpp"
#include "bulletin/class_counting.hpp"
#include "console/colours.hpp"

namespace qlx {
namespace {

constexpr float kExactCounts = 16777216.0f;  // 2 to the power 24

// The item that a failing read hands on is no item of the file and is not counted (no
// plain item comes after it). An item that is not plain comes in pieces, of which no more
// is kept than the longest key has: a longer item equals no key. The plain items have a
// counter of their own, which nothing else reaches, so that its state stays in registers.
void count_all_items(InFile& file, KeyCounts& counts) {
  KeyCounts::Counter plain(counts);
  KeyCounts::Counter pieced(counts);
  const std::size_t longest = counts.keys().longest();
  std::string held;
  bool longer = false;  // the item in pieces is longer than every key
  file.visit_items([&plain](std::string_view item) { plain.count_in_buffer(item); },
                   [&](std::string_view piece, bool) {
                     longer = longer || held.size() + piece.size() > longest;
                     if (longer) {
                       held.clear();
                     } else {
                       held += piece;
                     }
                   },
                   [&](bool read) {
                     if (read && longer) {
                       counts.count_other();
                     } else if (read) {
                       pieced(held);
                     }
                     held.clear();
                     longer = false;
                   });
}

}  // namespace

ItemCounts count_items(InFile& file, KeyCounts& counts) {
  count_all_items(file, counts);
  file.close();
  ItemCounts result;
  result.items = counts.seen();
  result.failed = file.had_failure();
  return result;
}

float float_count(std::uint64_t count) {
  return std::min(static_cast<float>(count), kExactCounts);
}

void BulletinCommand::run_class_slots() {
  tally_.item_total = 0.0f;
  if (config_.spacer_rows < 1.0f) write_empty_row();
  for (std::size_t slot = 0; slot < kSpeedSlots; ++slot) {
    const SpeedClass& speed = config_.speed_class[slot];
    if (!speed.active()) continue;
    tally_.class_key = speed.key;
    tally_.class_colour = speed.colour;
    scan_class(slot);
    run_.console.set_colour(kGrey, kBlack);
  }
  write_empty_row();
}

void BulletinCommand::scan_class(std::size_t slot) {
  Console& console = run_.console;
  console.text(" Scanning for all [ ");
  console.set_colour(kWhite, kBlack);
  console.text(tally_.class_key);
  console.set_colour(kGrey, kBlack);
  console.tab_to(27);
  console.text(" ] strings - ");

  tally_.class_count = 0.0f;
  count_class(slot);
  tally_.counted_sum += tally_.class_count;
  if (tally_.class_count == 0.0f) {
    console.set_colour(kLightRed, kBlack);
    console.text("Not found!");
    console.line_end();
    return;
  }
  complete_class();
  write_class_row();
  if (tally_.class_count > tally_.top_count) {
    tally_.top_count = tally_.class_count;
    tally_.top_key = tally_.class_key;
  }
}

// Every pass over the speed data would read the same items, so one pass counts all
// active classes and each class takes its own count from it. A pass that fails (a speed
// data file that is missing or cannot be read to its end) would have failed for every
// class alike, and would have emptied the key of each: so it is emptied here.
void BulletinCommand::count_class(std::size_t slot) {
  if (!counts_.done) count_active_classes();
  tally_.item_total = counts_.items;
  tally_.class_count += counts_.slot_counts[slot];
  if (counts_.failed) tally_.class_key.clear();
}

void BulletinCommand::count_active_classes() {
  counts_.done = true;
  std::vector<std::string> active_keys;
  for (const SpeedClass& speed : config_.speed_class) {
    if (speed.active()) active_keys.push_back(speed.key);
  }
  const KeyLookup keys(active_keys);
  KeyCounts counted_keys(keys);

  const bool was_open = speed_data_.is_open();
  const ItemCounts counted = count_items(speed_data_, counted_keys);
  counts_.failed = counted.failed;
  if (was_open && counted.failed) speed_data_unreadable_ = true;

  counts_.items = float_count(counted.items);
  for (std::size_t slot = 0; slot < kSpeedSlots; ++slot) {
    const SpeedClass& speed = config_.speed_class[slot];
    if (!speed.active()) continue;
    counts_.slot_counts[slot] = float_count(counted_keys.counted(keys.find(speed.key)));
  }
}

void BulletinCommand::complete_class() {
  run_.console.set_colour(kLightGreen, kBlack);
  run_.console.text("Completed!");
  run_.console.line_end();
  for (double row = 1.0; row <= static_cast<double>(config_.spacer_rows); row += 1.0) {
    write_empty_row();
  }
}

}  // namespace qlx
