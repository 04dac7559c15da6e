#include "collect/collect.hpp"

#include "textio/number_text.hpp"
#include "textio/text.hpp"

namespace qlx {
namespace {

void show_report_lines(Console& console) {
  console.text(" QLX_MORV report:");
  console.line_end();
  console.text(" If you already have a SPEEDATA.TXT, I'll add the speeds to that file.");
  console.line_end();
  console.text(" If you don't have this file, I'll create a new one.");
  console.line_end();
}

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

// Writes the mark of a logon and its speed value. A log holds few different speeds, so the
// text of the last one is kept for the next.
class LogonRecorder {
 public:
  LogonRecorder(Console& console, OutFile& speeds) : console_(console), speeds_(speeds) {}

  void record(const Logon& logon) {
    switch (logon.kind) {
      case LogonKind::none:
      case LogonKind::dropped:
        return;
      case LogonKind::local:
        console_.text("l");
        speeds_.text("local");
        break;
      case LogonKind::speed:
        console_.text("s");
        speeds_.text(speed_value(logon.speed));
        break;
    }
    speeds_.line_end();
  }

 private:
  // The speed's number_text without its sign position.
  const std::string& speed_value(float speed) {
    if (!known_ || speed != last_speed_) {
      last_text_ = number_text(speed).substr(1);
      last_speed_ = speed;
      known_ = true;
    }
    return last_text_;
  }

  Console& console_;
  OutFile& speeds_;
  bool known_ = false;
  float last_speed_ = 0.0f;
  std::string last_text_;
};

}  // namespace

void collect_speeds(RunContext& run, const Configuration& config) {
  show_report_lines(run.console);
  OutFile speeds(run);
  speeds.open_append(kTemporarySpeedFile);
  for (const std::string& slot : config.log_file) {
    if (!is_switched_off(slot)) scan_log(run, slot, speeds);
  }
  filter_speeds(run, speeds);
}

void scan_log(RunContext& run, const std::string& name, OutFile& speeds) {
  run.traps.install_skip();
  InFile log(run);
  log.open(name);
  show_log_header(run.console, name);

  // Items that lie in the read buffer are examined where they are; a longer one is taken
  // piece by piece. A logon is recorded only once its item has been read without failure.
  LogonRecorder recorder(run.console, speeds);
  Logon whole;  // the logon of an item that came in one piece
  LogonScan pieces;
  bool pieced = false;
  log.visit_items([&](std::string_view item) { recorder.record(examine_item(item)); },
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
