// The log scanner: each item of a log examined for a logon, and the logons recorded.
#include <algorithm>
#include <array>

#include "collect/collect.hpp"
#include "collect/marks.hpp"
#include "platform/platform.hpp"
#include "text/number_text.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

void show_log_header(Console& console, const std::string& name) {
  console.line_end();
  console.line_end();
  console.text(" Scanning for possible login-data in file: ");
  console.text(upper_case(name));
  console.line_end();
  console.text(" s=speed detected and l=local detected");
  console.line_end();
  console.line_end();
}

// Writes the mark of a logon and its speed value. A board's logs hold few different speeds,
// so the texts of the last ones are kept. Under the skip trap of the scan nothing else
// writes to the console, so the marks go in runs.
class LogonRecorder {
 public:
  LogonRecorder(Console& console, OutFile& speeds) : marks_(console, true), speeds_(speeds) {}

  void record(const Logon& logon) {
    switch (logon.kind) {
      case LogonKind::none:
      case LogonKind::dropped:
        return;
      case LogonKind::local:
        marks_.add('l');
        speeds_.text("local\r\n");
        return;
      case LogonKind::speed:
        marks_.add('s');
        speeds_.text(speed_line(logon.speed));
        return;
    }
  }

 private:
  struct Known {
    float speed = 0.0f;
    std::string line;
  };

  // The speed's number_text without its sign position, and a line end.
  const std::string& speed_line(float speed) {
    for (std::size_t i = 0; i < known_count_; ++i) {
      if (known_[i].speed == speed) return known_[i].line;
    }
    Known& slot = known_[next_];
    next_ = (next_ + 1) % known_.size();
    known_count_ = std::max(known_count_, next_ == 0 ? known_.size() : next_);
    slot.speed = speed;
    slot.line = number_text(speed).substr(1) + "\r\n";
    return slot.line;
  }

  Marks marks_;
  OutFile& speeds_;
  std::array<Known, 16> known_;
  std::size_t known_count_ = 0;
  std::size_t next_ = 0;
};

}  // namespace

void scan_log(RunContext& run, const std::string& name, OutFile& speeds) {
  run.traps.install_skip();
  InFile log(run.files, run.traps);
  log.open(platform::dos_file_name(name));
  show_log_header(run.console, name);

  // Only the items that may hold a logon's text are read; those that lie in the read
  // buffer are examined where they are, a longer one is taken piece by piece. A logon is
  // recorded only once its item has been read without failure.
  LogonRecorder recorder(run.console, speeds);  // its last marks go when it does
  Logon whole;                                  // the logon of an item that came in one piece
  LogonScan pieces;
  bool pieced = false;
  log.visit_items_with(
      kLogonTextEnds,
      [&](std::string_view piece, bool is_whole) {
        if (is_whole) {
          whole = examine_item(piece);
        } else {
          pieces.feed(piece);
          pieced = true;
        }
      },
      [&](bool read) {
        if (read) recorder.record(pieced ? pieces.result() : whole);
        whole = Logon();
        if (pieced) pieces = LogonScan();
        pieced = false;
      });
  log.close();
}

}  // namespace qlx
