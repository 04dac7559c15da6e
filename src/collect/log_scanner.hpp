// The log scanner of GET: each item of a log examined for a logon, and the logons recorded.
#pragma once

#include <optional>
#include <string>

#include "collect/log_book.hpp"
#include "files/files.hpp"
#include "run/run_context.hpp"

namespace qlx {

// Shows the header lines for the log `name` (as `shown`) and scans it item
// by item: each logon gets its mark on the console and its speed value in `speeds`, which is open
// for writing. A log that cannot be read is told on standard error.
void scan_log(RunContext& run, const std::string& name, const std::string& shown, OutFile& speeds);
// The same with log marks: scans the whole lines that the log got since the mark `book`
// has for it, or all of them when it has none, and gives `book` the mark it leaves. An end-
// of-file mark parts the log into texts of their own, each read in turn. When the log cannot
// be read, its mark stays, and the speeds this scan found in it are taken out of `speeds`
// again.
// Why GET reads no log from the file `resolved` (a log slot as dos_file_name resolved it):
// what it is instead, as standard error tells it ("the program's own ...", "a FIFO, not a
// file"); nothing when it may read it. GET holds the file it opens to this rule.
std::optional<std::string> log_refusal(RunContext& run, const std::string& resolved);

void scan_log_from_mark(RunContext& run, const std::string& name, const std::string& shown,
                        OutFile& speeds, LogBook& book);

}  // namespace qlx
