// The bulletin command step by step: the head of both bulletin files (bulletin_files.cpp),
// the walk over the fifteen speed classes with their counts and rows (class_counting.cpp),
// and the summary (summary.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "bulletin/bulletin.hpp"
#include "bulletin/bulletin_files.hpp"
#include "bulletin/key_counts.hpp"
#include "config/configuration.hpp"
#include "files/files.hpp"
#include "run/run_context.hpp"

namespace qlx {

// The counting state that the class walk, the rows and the summary share.
struct BulletinTally {
  std::string class_key;  // emptied by a failing step of the bulletin's files
  std::string class_colour;
  float class_count = 0.0f;
  float item_total = 0.0f;
  float counted_sum = 0.0f;
  float top_count = 0.0f;
  std::string top_key;
};

// BLT goes on past a failing step of its files, and the summary tells of it; the step
// empties the class key in hand, so that a row whose writing failed is ended with the key
// empty and the next class starts anew.
class KeyEmptier final : public FailureReporter {
 public:
  explicit KeyEmptier(std::string& key) : key_(key) {}
  void fail(std::string_view /*step*/, std::string_view /*failure*/) override { key_.clear(); }

 private:
  std::string& key_;
};

class BulletinCommand {
 public:
  BulletinCommand(RunContext& run, const Configuration& config, BulletinFiles files);

  // Opens the speed data and both bulletin files, shows the
  // console title and writes the heads of both files.
  void write_bulletin_head();
  // Counts and reports every active speed class and writes its rows.
  void run_class_slots();
  // Writes the summary and the update line, closes the files, puts the new bulletins in
  // place of the old ones when both are whole and tells the operator whether the bulletin
  // is ready.
  void write_summary();

 private:
  // The one pass over the speed data, made when the first active class is counted.
  struct SpeedCounts {
    bool done = false;
    bool failed = false;  // a step of the pass failed, a missing file included
    float items = 0.0f;
    std::array<float, kSpeedSlots> slot_counts{};
  };

  // One active class: its console line, its count, and when the count is above 0 its
  // spacer rows, its row and the most used speed.
  void scan_class(std::size_t slot);
  // The class's count, taken from the one pass over the speed data.
  void count_class(std::size_t slot);
  void count_active_classes();
  // For a class with a count above 0: "Completed!" on the console and the spacer rows.
  void complete_class();
  // The class's row in both bulletins; nothing when the class key has been emptied.
  void write_class_row();
  void write_empty_row();
  void show_console_title();
  void show_outcome();

  RunContext& run_;
  const Configuration& config_;
  const BulletinFiles files_;
  BulletinTally tally_;
  KeyEmptier key_emptier_{tally_.class_key};
  InFile speed_data_;
  OutFile plain_;
  OutFile colour_;
  BulletinPieces pieces_;
  SpeedCounts counts_;
  bool speed_data_unreadable_ = false;  // it exists but could not be read to its end
};

}  // namespace qlx
