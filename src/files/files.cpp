/*
 * Reads text files item by item and writes them through a buffer, keeping the first failure of
 * each file and handing failed steps to a reporter where there is one. For input, an ItemReader
 * works on the byte source held beside it, and a PartSource can be slipped between the two to
 * confine reading to a byte range. For output, text() gathers bytes and tracks the column, and
 * write_buffer() hands them to the sink while counting what went out and how much of it belongs to
 * an unfinished line. A replacement file needs its steps in order: open_replacing, writes, close,
 * put_in_place.
 */
#include "files/files.hpp"

#include <algorithm>
#include <cstring>

#include "platform/platform.hpp"
#include "text/item_reader.hpp"
#include "text/layout.hpp"
#include "text/leading_number.hpp"
#include "text/number_text.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

// Bounds the memory a line without an end can take: text() writes out at 1048576 held bytes even
// in the middle of a line.
constexpr std::size_t kLongestHeldLine = std::size_t{1} << 20;
constexpr long kFileWidth = 255;

}  // namespace

// The bytes from `from` to `to` of a file, as a text of their own; it notes where the
// first end-of-file mark among them stands, where the item reader's text ends.
class InFile::PartSource final : public ByteSource {
 public:
  // `from` must not exceed `to`, because read() subtracts them unsigned; read_part sees to that.
  // The file must already stand at `from`.
  PartSource(std::unique_ptr<ByteSource> file, std::uintmax_t from, std::uintmax_t to)
      : file_(std::move(file)), at_(from), to_(to) {}

  Outcome<std::size_t> read(char* into, std::size_t size) override {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uintmax_t>(size, to_ - at_));
    if (wanted == 0) return std::size_t{0};
    Outcome<std::size_t> count = file_->read(into, wanted);
    if (!count || *count == 0) return count;
    // Only the first mark counts, and it is kept as an offset in the whole file: with at_ at 100
    // and the mark at index 5 of the bytes just read, mark_ becomes 105. This has to happen before
    // at_ moves on.
    if (!mark_) {
      const void* mark = std::memchr(into, kEndOfFileMark, *count);
      if (mark != nullptr)
        mark_ = at_ + static_cast<std::uintmax_t>(static_cast<const char*>(mark) - into);
    }
    at_ += *count;
    return count;
  }
  Outcome<SourceFacts> facts() override { return file_->facts(); }
  // The offset counts from the start of the file, not of the part, and may lie outside the part.
  Outcome<std::string> read_at(std::uintmax_t offset, std::size_t count) override {
    return file_->read_at(offset, count);
  }

  std::uintmax_t text_end() const { return mark_ ? *mark_ : to_; }
  // Where the next text of the part begins: after the end-of-file mark that ended this one.
  std::optional<std::uintmax_t> next_text() const {
    // A mark on the part's last byte leaves nothing after it: with to_ at 200, a mark at 199 gives
    // no next text, while one at 150 gives 151.
    if (!mark_ || *mark_ + 1 >= to_) return std::nullopt;
    return *mark_ + 1;
  }
  std::uintmax_t to() const { return to_; }
  // Leaves this object without a file, so it must not be read from afterwards.
  std::unique_ptr<ByteSource> release() { return std::move(file_); }

 private:
  std::unique_ptr<ByteSource> file_;
  std::uintmax_t at_;
  std::uintmax_t to_;
  std::optional<std::uintmax_t> mark_;
};

std::string replacement_name(const std::string& name) {
  return name + ".~QLX";
}

std::string resolved_name(const std::string& name) {
  return platform::absolute_name(name);
}

bool InFile::open(const std::string& name, TextOrigin origin) {
  close();
  name_ = name;
  failed_ = false;
  failure_.clear();
  Outcome<std::unique_ptr<ByteSource>> source = files_.open_read(name);
  if (!source) {
    fail("open " + name + " for reading", source.reason());
    return false;
  }
  source_ = std::move(*source);
  reader_ = std::make_unique<ItemReader>(*source_, kReadPart, origin);
  return true;
}

void InFile::close() {
  // The reader goes first because it works on *source_; part_ points into source_ as well and must
  // not outlive it.
  reader_.reset();
  part_ = nullptr;
  source_.reset();
}

void InFile::note_failure(const std::string& reason) {
  failed_ = true;
  // Later failures still set failed_ but do not replace the first text, which also is what the
  // reporter gets for every later step.
  if (!failure_.empty()) return;
  failure_ = "cannot read " +
             (name_.empty() ? std::string("a file without a name") : resolved_name(name_));
  if (!reason.empty()) failure_ += ": " + reason;
}

void InFile::fail(const std::string& step, const std::string& reason) {
  note_failure(reason);
  if (reporter_ != nullptr) reporter_->fail(step, failure_);
}

// Answering true makes a loop that runs until at_end() stop instead of spinning on a file that
// cannot be read.
bool InFile::fail_not_open() {
  fail("test the end of a file that is not open", "it is not open");
  return true;
}

bool InFile::fail_read(const std::string& reason) {
  fail("read " + name_, reason);
  return true;
}

Outcome<SourceFacts> InFile::facts() {
  if (source_ == nullptr) return Failure{"it is not open"};
  Outcome<SourceFacts> facts = source_->facts();
  if (facts) return facts;
  note_failure(facts.reason());
  return Failure{failure_};
}

Outcome<std::string> InFile::bytes_at(std::uintmax_t offset, std::size_t count) {
  if (source_ == nullptr) return Failure{"it is not open"};
  Outcome<std::string> bytes = source_->read_at(offset, count);
  if (bytes) return bytes;
  note_failure(bytes.reason());
  return Failure{failure_};
}

// Wraps the open source in a PartSource and starts a new reader on it. A `to` below `from` gives
// an empty part. When the seek fails, the source is left unwrapped.
bool InFile::read_part(std::uintmax_t from, std::uintmax_t to) {
  if (source_ == nullptr) return false;
  if (from > 0) {
    if (const Outcome<Done> sought = source_->seek(from); !sought) {
      note_failure(sought.reason());
      return false;
    }
  }
  // The old reader must be gone before source_ is moved away from under it.
  reader_.reset();
  auto part = std::make_unique<PartSource>(std::move(source_), from, std::max(from, to));
  part_ = part.get();
  source_ = std::move(part);
  reader_ = std::make_unique<ItemReader>(*source_, kReadPart,
                                         from == 0 ? TextOrigin::file : TextOrigin::file_part);
  return true;
}

bool InFile::read_next_text() {
  if (part_ == nullptr) return false;
  const std::optional<std::uintmax_t> next = part_->next_text();
  if (!next) return false;
  // Taken now, because the assignment to source_ below destroys the PartSource that part_ points
  // to.
  const std::uintmax_t to = part_->to();
  reader_.reset();
  // Unwrapping the file first keeps parts from nesting, one inside the other, with each further
  // text. read_part then seeks back to just after the mark, since the last read may have gone
  // beyond it.
  source_ = part_->release();
  part_ = nullptr;
  return read_part(*next, to);
}

std::uintmax_t InFile::part_end() const {
  return part_ != nullptr ? part_->text_end() : 0;
}

void InFile::fail_not_ready() {
  if (reader_ == nullptr) {
    fail("read from a file that is not open", "it is not open");
  } else {
    fail("read past the end of " + name_, "it has no more items");
  }
}

// The slower path of read_item_view, for an item that read_plain_item did not take. The view
// returned points into item_, so the next call that comes here overwrites it.
std::string_view InFile::read_any_item() {
  item_.clear();
  if (!ready_to_read()) return item_;
  reader_->read_item(item_);
  if (const std::optional<std::string> failure = reader_->take_failure()) {
    item_.clear();
    fail_read(*failure);
  }
  return item_;
}

std::string InFile::read_number_item(std::size_t kept) {
  std::string item;
  if (!ready_to_read()) return item;
  // How the item ended is kept even when the read failed; the failure is asked for separately, and
  // it empties the item.
  last_end_ = reader_->read_number_item(item, kept);
  if (const std::optional<std::string> failure = reader_->take_failure()) {
    fail_read(*failure);
    item.clear();
  }
  return item;
}

bool InFile::read_item_pieces(const ItemPieces& piece) {
  if (!ready_to_read()) return false;
  last_end_ = reader_->read_item_pieces(piece);
  if (const std::optional<std::string> failure = reader_->take_failure()) {
    fail_read(*failure);
    return false;
  }
  return true;
}

bool InFile::begin_item() {
  if (!ready_to_read()) return false;
  reader_->begin_item();  // not begun, when only blanks are left: an empty item
  if (const std::optional<std::string> failure = reader_->take_failure()) {
    fail_read(*failure);
    return false;
  }
  return true;
}

bool InFile::next_piece(std::string_view& piece) {
  if (reader_ == nullptr) return false;
  if (reader_->next_piece(piece)) return true;
  // The reader gives false both at the item's end and on a failed read, so the end is noted first
  // and then the failure is looked for.
  last_end_ = reader_->item_end();
  if (const std::optional<std::string> failure = reader_->take_failure()) fail_read(*failure);
  return false;
}

OutFile::~OutFile() {
  if (sink_ != nullptr) {
    // write_buffer is called directly, not write_out, so that a failure here does not reach the
    // reporter.
    write_buffer();
    sink_->close();
  }
  // Still set when the replacement was never renamed, also after a plain close(). The file is
  // removed only once its sink is closed.
  if (!replacement_.empty()) files_.remove(replacement_);
}

// Resets all the state of the previous file, pending output included, which is why each open calls
// close() first. name_ is set before a failure is noted, since the failure text is built from it.
bool OutFile::begin(const std::string& name, Outcome<std::unique_ptr<ByteSink>> opened,
                    const std::string& step) {
  name_ = name;
  sink_ = opened ? std::move(*opened) : nullptr;
  buffer_.clear();
  written_ = 0;
  unended_ = 0;
  dropping_line_ = false;
  column_ = 1;
  failed_ = false;
  failure_.clear();
  if (opened) return true;
  note_failure(opened.reason());
  report(step);
  return false;
}

bool OutFile::open_write(const std::string& name) {
  close();
  return begin(name, files_.open_write(name), "create " + name);
}

bool OutFile::open_new(const std::string& name) {
  close();
  // The empty second name means there is no file whose access the new one should take.
  return begin(name, files_.open_new(name, {}), "create " + name);
}

bool OutFile::open_replacing(const std::string& name) {
  close();
  const std::string replacement = replacement_name(name);
  // Made under a name of its own, in the image of the file it is to replace.
  // NOLINTNEXTLINE(readability-suspicious-call-argument)
  if (!begin(name, files_.open_new(replacement, name), "create " + replacement)) return false;
  // Set only after the open succeeded, so a failed open leaves nothing for put_in_place or the
  // destructor to act on.
  replacement_ = replacement;
  return true;
}

bool OutFile::put_in_place() {
  // Needs a file that is closed and had no failure at all since it was opened; otherwise the old
  // file stays. When the rename fails, replacement_ stays set and the destructor removes that
  // file.
  if (replacement_.empty() || sink_ != nullptr || failed_) return false;
  if (const Outcome<Done> renamed = files_.rename(replacement_, name_); !renamed) {
    note_failure(renamed.reason());
    report("rename " + replacement_ + " to " + name_);
    return false;
  }
  replacement_.clear();
  return true;
}

bool OutFile::open_append(const std::string& name, Links links) {
  close();
  return begin(name, files_.open_append(name, links), "open " + name + " for appending");
}

void OutFile::note_failure(const std::string& reason) {
  failed_ = true;
  if (!failure_.empty()) return;
  failure_ = "cannot write " +
             (name_.empty() ? std::string("a file without a name") : resolved_name(name_));
  if (!reason.empty()) failure_ += ": " + reason;
}

bool OutFile::fail(const std::string& step, const std::string& reason) {
  note_failure(reason);
  report(step);
  return false;
}

// Empties the buffer whether or not the write succeeds, so a failed write is not tried again. On
// success unended_ counts the bytes after the last line end: 10 bytes with the last LF at index 6
// leave 3, while a buffer without any LF adds its whole size to the earlier count.
Outcome<Done> OutFile::write_buffer() {
  if (buffer_.empty()) return Done{};
  Outcome<Done> written = sink_->write(buffer_.data(), buffer_.size());
  const std::size_t line_end = buffer_.rfind('\n');
  if (written) {
    written_ += buffer_.size();
    unended_ =
        line_end == std::string::npos ? unended_ + buffer_.size() : buffer_.size() - (line_end + 1);
  } else {
    // The sink has left no part of the buffer in the file; a line begun by earlier writes
    // goes too, and so does the rest of the line the buffer ended in.
    if (unended_ > 0 && sink_->cut_back(unended_)) written_ -= unended_;
    unended_ = 0;
    // If the buffer ended in mid-line, text() skips input up to the next LF; otherwise the next
    // text starts a line of its own.
    dropping_line_ = buffer_.back() != '\n';
  }
  buffer_.clear();
  return written;
}

bool OutFile::write_out() {
  const Outcome<Done> written = write_buffer();
  return written || fail("write " + name_, written.reason());
}

bool OutFile::close() {
  if (sink_ == nullptr) return true;
  // Pending output goes out first, then a replacement is synced, then the sink is closed. The sink
  // is closed even when an earlier step failed, and `done` carries that failure to the result.
  bool done = write_out();
  // Whole on the disk before it takes the place of another file.
  if (!replacement_.empty() && !failed_) {
    if (const Outcome<Done> synced = sink_->sync(); !synced) {
      done = fail("write " + name_ + " through to the disk", synced.reason());
    }
  }
  // A failed step runs the reporter's code; should that close this file, the sink is already gone
  // here.
  if (sink_ == nullptr) return done;
  const Outcome<Done> closed = sink_->close();
  sink_.reset();
  return (closed || fail("close " + name_, closed.reason())) && done;
}

// `length` counts from the open, not from the start of the file. With 100 bytes written and 50
// pending, 120 keeps 20 pending bytes, and 80 drops the buffer and cuts 20 bytes off the file. The
// column and line state restart as at the beginning of a line, so `length` must be a line end.
bool OutFile::cut_to(std::uintmax_t length) {
  if (sink_ == nullptr) return false;
  if (length >= written_) {
    buffer_.resize(
        static_cast<std::size_t>(std::min<std::uintmax_t>(length - written_, buffer_.size())));
  } else {
    buffer_.clear();
    if (const Outcome<Done> cut = sink_->cut_back(written_ - length); !cut) {
      note_failure(cut.reason());
      return false;
    }
    written_ = length;
  }
  unended_ = 0;
  dropping_line_ = false;
  column_ = 1;
  return true;
}

bool OutFile::text(std::string_view item) {
  if (sink_ == nullptr) {
    return fail(
        "write to " + (name_.empty() ? std::string("a file") : name_) + ", which is not open",
        "it is not open");
  }
  if (dropping_line_) {
    // While a line is being dropped, only what follows its LF is kept: "rest\r\nnext" adds just
    // "next", and an item without LF adds nothing.
    const std::size_t line_end = item.find('\n');
    dropping_line_ = line_end == std::string_view::npos;
    buffer_ += item.substr(dropping_line_ ? item.size() : line_end + 1);
  } else {
    buffer_ += item;
  }
  const bool line_ended = !item.empty() && item.back() == '\n';
  // The column restarts after the last CR, and control characters take no width: "ab\r\ncd" leaves
  // column 3. The cast to unsigned char makes bytes from 128 up count as one column each.
  const std::size_t carriage_return = item.rfind('\r');
  if (carriage_return != std::string_view::npos) {
    column_ = 1;
    item.remove_prefix(carriage_return + 1);
  }
  column_ += std::count_if(item.begin(), item.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 32; });
  // Written out where a line ends, once there is enough; a line longer than can be held is
  // written out in parts.
  if ((line_ended && buffer_.size() >= OutFile::kOutputBuffer) ||
      buffer_.size() >= kLongestHeldLine) {
    return write_out();
  }
  return true;
}

bool OutFile::number(float value) {
  return text(number_text(value) + " ");
}

bool OutFile::blanks(std::int64_t count) {
  return count <= 0 || text(std::string(static_cast<std::size_t>(count), ' '));
}

bool OutFile::zone() {
  return blanks(layout::zone_blanks(column_));
}

bool OutFile::tab_to(long column) {
  const layout::TabStep step = layout::tab_step(column_, column, kFileWidth);
  // Two steps: the blanks are written also when the line end failed.
  const bool ended = !step.line_end || line_end();
  return blanks(step.blanks) && ended;
}

bool OutFile::spaces(long count) {
  // Whole widths fall away: 300 gives 45 blanks and 255 gives none.
  return count <= 0 || blanks(count % kFileWidth);
}

bool OutFile::sync() {
  if (sink_ == nullptr) return true;
  const bool written = write_out();
  if (sink_ == nullptr) return written;
  const Outcome<Done> synced = sink_->sync();
  // The sync is tried even when the write out failed, and either failure makes the result false.
  return (synced || fail("write " + name_ + " through to the disk", synced.reason())) && written;
}

bool OutFile::undo_append() {
  // Pending output is dropped, not written, as it would be undone anyway. The sink is given up
  // even when the undo fails, and that failure shows only in the result, not in had_failure().
  buffer_.clear();
  if (sink_ == nullptr) return false;
  const bool undone = static_cast<bool>(sink_->undo_append());
  sink_.reset();
  return undone;
}

}  // namespace qlx
