// The walk over the fifteen speed classes: the console report of each active class, its
// count, its spacer rows and its row, and the totals that the summary is made from.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bulletin/bulletin_command.hpp"

namespace qlx {
namespace {

constexpr float kExactCounts = 16777216.0f;  // 2 to the power 24

// The item that a failing read hands on is no item of the file and is not counted (no
// plain item comes after it). An item that is not plain comes in pieces, of which no more
// is kept than the longest key has: a longer item equals no key. The plain items have a
// counter of their own, which nothing else reaches, so that its state stays in registers.
// `items` is the file, or the items of a stretch of it (see StretchItems).
template <typename Items>
void count_all_items(Items& items, SpeedKeys& keys) {
  SpeedKeys::Counter plain(keys);
  SpeedKeys::Counter pieced(keys);
  std::string held;
  bool longer = false;  // the item in pieces is longer than every key
  items.visit_items([&plain](std::string_view item) { plain.count_in_buffer(item); },
                    [&](std::string_view piece, bool) {
                      longer = longer || held.size() + piece.size() > keys.longest();
                      if (longer) {
                        held.clear();
                      } else {
                        held += piece;
                      }
                    },
                    [&](bool read) {
                      if (read && longer) {
                        pieced.count_other();
                      } else if (read) {
                        pieced(held);
                      }
                      held.clear();
                      longer = false;
                    });
}

// The items of a stretch of whole lines in memory, visited as InFile::visit_items visits
// those of a file.
class StretchItems {
 public:
  explicit StretchItems(std::string_view stretch)
      : source_(stretch), reader_(source_, stretch.size(), TextOrigin::typed_line) {}

  template <typename Visit, typename Piece, typename Done>
  void visit_items(Visit&& visit, Piece&& piece, Done&& done) {
    const ItemPieces pieces = std::ref(piece);
    for (;;) {
      reader_.visit_plain_items(visit);
      if (reader_.at_end()) return;
      reader_.read_item_pieces(pieces);
      done(true);
    }
  }

 private:
  TextSource source_;
  ItemReader reader_;
};

// Counts the stretches of whole lines that the speed data hands over, in threads of their
// own, each with its own copy of the keys. The stretches go in groups, so that the threads
// seldom wait for each other; a few groups wait at a time, in buffers of their own, and the
// file waits for a free buffer, so that memory stays flat.
class StretchCounting {
 public:
  StretchCounting(const SpeedKeys& keys, unsigned workers, std::size_t part_size) {
    for (unsigned i = 0; i < (workers + 2) * kGroup; ++i) free_.emplace_back(part_size);
    for (unsigned i = 0; i < workers; ++i) counts_.push_back(std::make_unique<SpeedKeys>(keys));
    for (const std::unique_ptr<SpeedKeys>& counted : counts_) {
      threads_.emplace_back([this, worker = counted.get()] { work(*worker); });
    }
  }
  ~StretchCounting() { stop(); }
  StretchCounting(const StretchCounting&) = delete;
  StretchCounting& operator=(const StretchCounting&) = delete;

  // The threads that count beside the one that reads: none where the processor runs
  // only one thread at a time.
  static unsigned workers() {
    const unsigned threads = std::thread::hardware_concurrency();
    return threads < 2 ? 0 : std::min(kMostWorkers, threads - 1);
  }

  // Keeps the part that holds the stretch, and gives the file a free buffer for it.
  void take(std::vector<char>& part, std::size_t from, std::size_t to) {
    if (spare_.empty()) {
      std::unique_lock<std::mutex> lock(mutex_);
      buffers_free_.wait(lock, [this] { return free_.size() >= kGroup; });
      for (std::size_t i = 0; i < kGroup; ++i) {
        spare_.push_back(std::move(free_.back()));
        free_.pop_back();
      }
    }
    std::vector<char> free = std::move(spare_.back());
    spare_.pop_back();
    free.resize(part.size());
    group_.push_back({std::move(part), from, to});
    part = std::move(free);
    if (group_.size() == kGroup) hand_over_group();
  }

  // Waits for the stretches handed over and adds their counts to `keys`.
  void finish(SpeedKeys& keys) {
    hand_over_group();
    stop();
    for (const std::unique_ptr<SpeedKeys>& counted : counts_) keys.add_counts(*counted);
  }

 private:
  static constexpr unsigned kGroup = 4;
  static constexpr unsigned kMostWorkers = 3;

  struct Stretch {
    std::vector<char> part;
    std::size_t from;
    std::size_t to;
  };
  using Group = std::vector<Stretch>;

  void hand_over_group() {
    if (group_.empty()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      waiting_.push_back(std::move(group_));
    }
    group_.clear();
    work_waits_.notify_one();
  }

  void stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_waits_.notify_all();
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

  void work(SpeedKeys& keys) {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      work_waits_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      Group group = std::move(waiting_.front());
      waiting_.pop_front();
      lock.unlock();
      for (const Stretch& stretch : group) {
        StretchItems items(
            std::string_view(stretch.part.data() + stretch.from, stretch.to - stretch.from));
        count_all_items(items, keys);
      }
      lock.lock();
      for (Stretch& stretch : group) free_.push_back(std::move(stretch.part));
      lock.unlock();
      buffers_free_.notify_one();
    }
  }

  std::vector<std::unique_ptr<SpeedKeys>> counts_;
  std::vector<std::thread> threads_;
  std::vector<std::vector<char>> spare_;  // free buffers that the file takes next
  Group group_;                           // stretches not yet handed over
  std::vector<std::vector<char>> free_;
  std::deque<Group> waiting_;
  std::mutex mutex_;
  std::condition_variable work_waits_;    // a group waits to be counted, or the end
  std::condition_variable buffers_free_;  // buffers came back
  bool stopping_ = false;
};

}  // namespace

ItemCounts count_items(InFile& file, SpeedKeys& keys) {
  ItemCounts counts;
  // The order of the items does not matter to their counts: stretches of whole lines are
  // counted beside the reading of the rest.
  const unsigned workers = StretchCounting::workers();
  std::unique_ptr<StretchCounting> stretches;
  if (workers > 0) {
    stretches = std::make_unique<StretchCounting>(keys, workers, InFile::kReadPart);
    file.hand_over_line_stretches(
        [counting = stretches.get()](std::vector<char>& part, std::size_t from, std::size_t to) {
          counting->take(part, from, to);
        });
  }
  {
    // The file goes before the counting threads do, also when a stop trap ends the run:
    // nothing hands them a stretch any more.
    struct Closing {
      InFile& file;
      ~Closing() { file.close(); }
    } closing{file};
    count_all_items(file, keys);
  }
  if (stretches != nullptr) stretches->finish(keys);
  counts.items = keys.seen();
  counts.failed = file.had_failure();
  return counts;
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
    run_.console.set_colour(7, 0);
  }
  write_empty_row();
}

void BulletinCommand::scan_class(std::size_t slot) {
  Console& console = run_.console;
  console.text(" Scanning for all [ ");
  console.set_colour(15, 0);
  console.text(tally_.class_key);
  console.set_colour(7, 0);
  console.tab_to(27);
  console.text(" ] strings - ");

  tally_.class_count = 0.0f;
  count_class(slot);
  tally_.counted_sum += tally_.class_count;
  if (tally_.class_count == 0.0f) {
    console.set_colour(12, 0);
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
// class alike, and the skip trap would have emptied the key of each: so it is emptied here.
void BulletinCommand::count_class(std::size_t slot) {
  if (!counts_.done) count_active_classes();
  tally_.item_total = counts_.items;
  tally_.class_count += counts_.slot_counts[slot];
  if (counts_.failed) tally_.class_key.clear();
}

void BulletinCommand::count_active_classes() {
  counts_.done = true;
  SpeedKeys keys;
  std::array<std::size_t, kSpeedSlots> key_of_slot{};
  for (std::size_t slot = 0; slot < kSpeedSlots; ++slot) {
    const SpeedClass& speed = config_.speed_class[slot];
    if (speed.active()) key_of_slot[slot] = keys.add(speed.key);
  }

  const bool was_open = speed_data_.is_open();
  const ItemCounts counted = count_items(speed_data_, keys);
  speed_data_.close();
  counts_.failed = counted.failed;
  if (was_open && counted.failed) speed_data_unreadable_ = true;

  counts_.items = float_count(counted.items);
  for (std::size_t slot = 0; slot < kSpeedSlots; ++slot) {
    if (config_.speed_class[slot].active()) {
      counts_.slot_counts[slot] = float_count(keys.counted(key_of_slot[slot]));
    }
  }
}

void BulletinCommand::complete_class() {
  run_.console.set_colour(10, 0);
  run_.console.text("Completed!");
  run_.console.line_end();
  for (double row = 1.0; row <= static_cast<double>(config_.spacer_rows); row += 1.0) {
    write_empty_row();
  }
}

}  // namespace qlx
