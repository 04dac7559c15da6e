// files/ holds the files and their steps, the file system seam and the names of the
// configuration's files.
//
// Text files as the commands use them. Every step that fails (an open, a read, a write, a
// close, an end-of-file test) is kept by the file (had_failure, failure) and says so in what
// it returns; a file given a reporter also hands the step to it (BLT's, which empties the
// key in hand).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_system.hpp"
#include "text/item_reader.hpp"

namespace qlx {

// Where the files hand a step that failed: the step, and the failure as standard error
// tells it (the file as the system resolved it and the system's reason). The reporter
// shows what the failure does where it happens; what it means for the run, its caller
// decides from what the step returns.
class FailureReporter {
 public:
  virtual void fail(std::string_view step, std::string_view failure) = 0;

 protected:
  ~FailureReporter() = default;
};

// A file open for reading, or a handle that is not open.
class InFile {
 public:
  // The bytes a file is read in at a time.
  static constexpr std::size_t kReadPart = std::size_t{1} << 16;

  // Without a reporter, a failing step is kept by the file alone (see had_failure), and
  // its caller decides what it means.
  explicit InFile(FileSystem& files, FailureReporter* reporter = nullptr)
      : files_(files), reporter_(reporter) {}

  // `origin` file_part for a file of the program's own text, whose start is no file's
  // start: a byte-order mark there is text (see TextOrigin). False when it cannot be
  // opened.
  bool open(const std::string& name, TextOrigin origin = TextOrigin::file);
  // Closing a file that is not open does nothing.
  void close();
  bool is_open() const { return reader_ != nullptr; }

  // True when no character is left to read. On a file that is not open, or when the read
  // fails, the step fails and the answer is true.
  bool at_end() {
    if (reader_ == nullptr) [[unlikely]]
      return fail_not_open();
    const bool end = reader_->at_end();
    if (std::optional<std::string> failure = reader_->take_failure()) [[unlikely]]
      return fail_read(*failure);
    return end;
  }

  // The next item. Reading past the end fails; a failed read gives an empty item.
  std::string read_item() { return std::string(read_item_view()); }
  // The same item as a view that stays valid until the next read from this file.
  std::string_view read_item_view() {
    std::string_view item;
    if (reader_ == nullptr || !reader_->read_plain_item(item)) item = read_any_item();
    return item;
  }
  // Hands `visit` the plain items from here on, as ItemReader::visit_plain_items does,
  // until the next item is not plain or the file ends.
  template <typename Visit>
  void visit_plain_items(Visit&& visit) {
    if (reader_ != nullptr) reader_->visit_plain_items(visit);
  }

  // Hands `visit` every item up to the end of the file, as a view that is valid during
  // the call: the same as reading items while the file is not at its end, only faster.
  template <typename Visit>
  void visit_items(Visit&& visit) {
    for (;;) {
      visit_plain_items(visit);
      if (at_end()) return;
      visit(read_item_view());
    }
  }

  // The next item handed to `piece` in pieces (see ItemReader::read_item_pieces), so that
  // an item of any length is read without being held whole. False when the step failed:
  // the file's reporter has had it, and the pieces handed over count for nothing.
  bool read_item_pieces(const ItemPieces& piece);
  // The same item piece by piece, as the caller asks for them (see ItemReader::begin_item):
  // begin_item() is false when the step failed; next_piece() is false once the item has
  // ended, or when a read failed (had_failure tells, and the pieces count for nothing).
  bool begin_item();
  bool next_piece(std::string_view& piece);
  // As visit_items, but every item that is not plain is read with read_item_pieces: its
  // pieces go to `piece`, and then `done` learns whether it was read. No item is gathered.
  // Always inlined, so that the state of `visit` can stay in registers.
  template <typename Visit, typename Piece, typename Done>
  [[gnu::always_inline]] void visit_items(Visit&& visit, Piece&& piece, Done&& done) {
    const ItemPieces pieces = std::ref(piece);
    for (;;) {
      visit_plain_items(visit);
      if (at_end()) return;
      done(read_item_pieces(pieces));
    }
  }

  // As visit_items with pieces, for a caller that needs only the items that hold one of
  // two pairs of bytes: the other items are passed over without being formed (see
  // ItemReader::skip_items_without), and each item that may hold a pair is read with
  // read_item_pieces, its pieces going to `piece` and then `done` learning whether it was
  // read. An item that lies whole in the read buffer is handed over where it is.
  template <typename Piece, typename Done>
  void visit_items_with(const block_kernels::BytePairs& pairs, Piece&& piece, Done&& done) {
    const ItemPieces pieces = std::ref(piece);
    for (;;) {
      if (reader_ != nullptr) {
        reader_->skip_items_without(pairs);
        std::string_view item;
        if (reader_->read_whole_item(item)) {
          piece(item, true);
          done(true);
          continue;
        }
      }
      if (at_end()) return;
      done(read_item_pieces(pieces));
    }
  }

  // The next item read as a number item (see ItemReader::read_number_item), of which the
  // first `kept` characters are kept. Reading past the end fails.
  std::string read_number_item(std::size_t kept);
  // What ended the item that read_item_pieces or read_number_item read last.
  ItemEnd last_item_end() const { return last_end_; }

  // For a regular file open for reading, from the open file itself (it may have been
  // renamed or replaced since it was opened): its size and identity now, and the bytes at
  // an offset. When they cannot be read, that is a failure of the file (see had_failure)
  // and the answer is the file's failure, which does not go to the reporter.
  Outcome<SourceFacts> facts();
  Outcome<std::string> bytes_at(std::uintmax_t offset, std::size_t count);
  // Before anything is read: reads only the bytes from `from` to `to` of the open file, as
  // a text of their own that ends at `to`; bytes from `from` > 0 on have no byte-order mark
  // at their start. False, as a failure of the file, when the file cannot be read so.
  bool read_part(std::uintmax_t from, std::uintmax_t to);
  // Where the readable text of a part ended: at the first end-of-file mark read in it, or
  // at its end.
  std::uintmax_t part_end() const;
  // Once the text of a part has ended at an end-of-file mark before the part's end: reads
  // the bytes after the mark, to the part's end, as the next text (a text of its own, as
  // read_part reads one). False when there is no such text, or, as a failure of the file,
  // when it cannot be read.
  bool read_next_text();

  // True when a step on this file failed since it was last opened (the open included).
  bool had_failure() const { return failed_; }
  // The first failure since the file was last opened: the file as the system resolved it
  // and the system's reason ("cannot read /srv/bbs/BOARD/CALLS1.LOG: No such file or
  // directory"); empty when there was none.
  const std::string& failure() const { return failure_; }

 private:
  class PartSource;

  std::string_view read_any_item();
  // The failure of an end-of-file test on a file that is not open. True.
  [[gnu::cold]] bool fail_not_open();
  // The failure of a read, for the reason the source gave. True.
  [[gnu::cold]] bool fail_read(const std::string& reason);
  bool ready_to_read() {
    if (reader_ != nullptr && !at_end()) [[likely]]
      return true;
    fail_not_ready();
    return false;
  }
  // A read of a file that is not open, or past its end.
  [[gnu::cold]] void fail_not_ready();
  // Keeps the first failure of the file, with the reason `reason` gives.
  void note_failure(const std::string& reason);
  void fail(const std::string& step, const std::string& reason);

  FileSystem& files_;
  FailureReporter* reporter_;
  std::string name_;
  std::unique_ptr<ByteSource> source_;
  PartSource* part_ = nullptr;  // source_, when only a part of the file is read
  std::unique_ptr<ItemReader> reader_;
  std::string item_;  // an item that read_item had to put together
  ItemEnd last_end_ = ItemEnd::end_of_text;
  bool failed_ = false;
  std::string failure_;
};

// A file open for writing or appending, or a handle that is not open. Output is kept in a
// buffer and written out at a line end once the buffer is full, and when the file is
// closed, so that the file on disk ends with a whole line while the program runs. A write
// that fails leaves the file ending at a whole line: what the write held is lost (the step
// goes to the reporter), a line that was written in parts before it is cut off again, and the
// rest of the line it was in is not written.
class OutFile {
 public:
  // The output held before it is written out, at a line end.
  static constexpr std::size_t kOutputBuffer = std::size_t{1} << 16;

  // Without a reporter, a failing step is kept by the file alone (see had_failure), and
  // its caller decides what it means; each step also says whether it failed.
  explicit OutFile(FileSystem& files, FailureReporter* reporter = nullptr)
      : files_(files), reporter_(reporter) {}
  // At the end of the program the pending output is written; a failure is not reported. A
  // replacement that was not put in place goes.
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  // Each open is false when the file could not be opened.
  // Creates the file, or empties an existing one, never through a link.
  bool open_write(const std::string& name);
  // Makes a file of the program's own anew, as FileSystem::open_new does.
  bool open_new(const std::string& name);
  // Creates a missing file; writing begins at an end-of-file mark in the last 128 bytes.
  // With Links::refuse, as FileSystem::open_append does it.
  bool open_append(const std::string& name, Links links = Links::follow);
  // A file that takes the place of `name` in one step once it is whole, so that no reader
  // ever sees a part of it: it is written under a name of its own in the same directory
  // (replacement_name), in the image of the file it replaces, and put in place by
  // put_in_place. Failures name `name`.
  bool open_replacing(const std::string& name);
  // Writes out what is pending and closes; a replacement is written through to the disk
  // first, and waits to be put in place. Closing a file that is not open does nothing.
  // False when a step failed.
  bool close();
  // Puts a replacement that was closed without a failure in place of the file it replaces.
  // False when it could not be: a failure of the file, which goes to the reporter; the file it
  // was to replace is as it was.
  bool put_in_place();
  bool is_open() const { return sink_ != nullptr; }

  // Output items: a text as it is, a number as its number_text and one blank. Each is
  // false when the step failed: a write out that it made, or a file that is not open.
  bool text(std::string_view item);
  // A whole line, as text() writes it: `line` begins a line, ends with CR LF and holds no
  // other line end. The way a file of one value per line is written fast.
  bool whole_line(std::string_view line) {
    if (sink_ == nullptr || dropping_line_ || column_ != 1) [[unlikely]] {
      return text(line);
    }
    buffer_ += line;
    return buffer_.size() < kOutputBuffer || write_out();
  }
  bool number(float value);
  bool line_end() { return text("\r\n"); }
  bool zone();
  bool tab_to(long column);
  bool spaces(long count);

  // Writes out what is pending, so that a write that fails fails now.
  bool flush() { return sink_ == nullptr || write_out(); }
  // Writes what was written so far through to the disk.
  bool sync();
  // Closes an appended file and gives it back what it held before it was opened; false
  // when that could not be done.
  bool undo_append();

  // The bytes written to the file since it was opened, written out or pending.
  std::uintmax_t length() const { return written_ + buffer_.size(); }
  // The length of the file with what is pending: what it held when it was opened (from
  // where writing began) and what was written since.
  std::uintmax_t file_length() const {
    return (sink_ != nullptr ? sink_->size() : 0) + buffer_.size();
  }
  // Takes back what was written after the first `length` bytes since the file was opened,
  // where a line ended. False, as a failure of the file that does not go to the reporter, when
  // that could not be done.
  bool cut_to(std::uintmax_t length);

  // True when a step on this file failed since it was last opened (the open included).
  bool had_failure() const { return failed_; }
  // The first failure since the file was last opened: the file as the system resolved it
  // and the system's reason; empty when there was none.
  const std::string& failure() const { return failure_; }
  std::int64_t column() const { return column_; }

 private:
  // Takes the file that an open gave, or fails `step` for the reason why it did not open.
  bool begin(const std::string& name, Outcome<std::unique_ptr<ByteSink>> opened,
             const std::string& step);
  void note_failure(const std::string& reason);
  // Hands the buffer to the sink; its failure when that failed, and the file then ends at a
  // whole line again.
  Outcome<Done> write_buffer();
  bool write_out();
  // Keeps the failure of a step for the system's reason and hands it to the reporter; false.
  bool fail(const std::string& step, const std::string& reason);
  // Hands a failed step to the reporter, when there is one.
  void report(const std::string& step) {
    if (reporter_ != nullptr) reporter_->fail(step, failure_);
  }
  bool blanks(std::int64_t count);

  FileSystem& files_;
  FailureReporter* reporter_;
  std::string name_;
  std::string replacement_;  // where a replacement is written, until it is put in place
  std::unique_ptr<ByteSink> sink_;
  std::string buffer_;
  std::uintmax_t written_ = 0;  // bytes handed to the sink, since the file was opened
  std::uintmax_t unended_ = 0;  // bytes of an unfinished line already handed to the sink
  bool dropping_line_ = false;  // a write failed within this line: its rest is not written
  std::int64_t column_ = 1;
  bool failed_ = false;
  std::string failure_;
};

// A file's name as the system resolves it from the current directory: an absolute path.
std::string resolved_name(const std::string& name);

// The name under which a file that replaces `name` is written, in the same directory. Runs
// that write the same file keep out of each other by their lock, and a replacement that a
// killed run left is made anew by the next.
std::string replacement_name(const std::string& name);

}  // namespace qlx
