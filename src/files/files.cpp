#include "files/files.hpp"

#include <algorithm>

#include "text/layout.hpp"
#include "text/leading_number.hpp"
#include "text/number_text.hpp"

namespace qlx {
namespace {

constexpr std::size_t kOutputBuffer = std::size_t{1} << 16;
constexpr std::size_t kLongestHeldLine = std::size_t{1} << 20;
constexpr long kFileWidth = 255;

}  // namespace

void InFile::open(const std::string& name) {
  close();
  name_ = name;
  failed_ = false;
  source_ = files_.open_read(name);
  if (source_ == nullptr) {
    failed_ = true;
    traps_.fail("open " + name + " for reading");
    return;
  }
  reader_ = std::make_unique<ItemReader>(*source_, kReadPart);
}

void InFile::close() {
  reader_.reset();
  source_.reset();
}

bool InFile::fail_at_end(const std::string& step) {
  failed_ = true;
  traps_.fail(step);
  return true;
}

bool InFile::ready_to_read() {
  if (reader_ == nullptr) {
    failed_ = true;
    traps_.fail("read from a file that is not open");
    return false;
  }
  if (at_end()) {
    failed_ = true;
    traps_.fail("read past the end of " + name_);
    return false;
  }
  return true;
}

std::string_view InFile::read_any_item() {
  item_.clear();
  if (!ready_to_read()) return item_;
  reader_->read_item(item_);
  if (reader_->take_failure()) {
    item_.clear();
    failed_ = true;
    traps_.fail("read " + name_);
  }
  return item_;
}

float InFile::read_number() {
  std::string item;
  if (!ready_to_read()) return 0.0f;
  reader_->read_number_item(item);
  if (reader_->take_failure()) {
    failed_ = true;
    traps_.fail("read " + name_);
    return 0.0f;
  }
  return to_single(leading_value(item));
}

bool InFile::read_item_pieces(const ItemPieces& piece) {
  if (!ready_to_read()) return false;
  reader_->read_item_pieces(piece);
  if (reader_->take_failure()) {
    failed_ = true;
    traps_.fail("read " + name_);
    return false;
  }
  return true;
}

OutFile::~OutFile() {
  if (sink_ == nullptr) return;
  write_buffer();
  sink_->close();
}

void OutFile::begin(const std::string& name, std::unique_ptr<ByteSink> sink) {
  name_ = name;
  sink_ = std::move(sink);
  buffer_.clear();
  unended_ = 0;
  dropping_line_ = false;
  column_ = 1;
  failed_ = false;
}

void OutFile::open_write(const std::string& name) {
  close();
  begin(name, files_.open_write(name));
  if (sink_ == nullptr) fail("create " + name);
}

void OutFile::open_append(const std::string& name) {
  close();
  begin(name, files_.open_append(name));
  if (sink_ == nullptr) fail("open " + name + " for appending");
}

void OutFile::fail(const std::string& step) {
  failed_ = true;
  traps_.fail(step);
}

bool OutFile::write_buffer() {
  if (buffer_.empty()) return true;
  const bool written = sink_->write(buffer_.data(), buffer_.size());
  const std::size_t line_end = buffer_.rfind('\n');
  if (written) {
    unended_ =
        line_end == std::string::npos ? unended_ + buffer_.size() : buffer_.size() - (line_end + 1);
  } else {
    // The sink has left no part of the buffer in the file; a line begun by earlier writes
    // goes too, and so does the rest of the line the buffer ended in.
    if (unended_ > 0) sink_->cut_back(unended_);
    unended_ = 0;
    dropping_line_ = buffer_.back() != '\n';
  }
  buffer_.clear();
  return written;
}

void OutFile::write_out() {
  if (!write_buffer()) fail("write " + name_);
}

void OutFile::close() {
  if (sink_ == nullptr) return;
  write_out();
  const bool closed = sink_->close();
  sink_.reset();
  if (!closed) fail("close " + name_);
}

void OutFile::text(std::string_view item) {
  if (sink_ == nullptr) {
    fail("write to " + (name_.empty() ? std::string("a file") : name_) + ", which is not open");
    return;
  }
  if (dropping_line_) {
    const std::size_t line_end = item.find('\n');
    dropping_line_ = line_end == std::string_view::npos;
    buffer_ += item.substr(dropping_line_ ? item.size() : line_end + 1);
  } else {
    buffer_ += item;
  }
  const bool line_ended = !item.empty() && item.back() == '\n';
  const std::size_t carriage_return = item.rfind('\r');
  if (carriage_return != std::string_view::npos) {
    column_ = 1;
    item.remove_prefix(carriage_return + 1);
  }
  column_ += std::count_if(item.begin(), item.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 32; });
  // Written out where a line ends, once there is enough; a line longer than can be held is
  // written out in parts.
  if ((line_ended && buffer_.size() >= kOutputBuffer) || buffer_.size() >= kLongestHeldLine) {
    write_out();
  }
}

void OutFile::number(float value) {
  text(number_text(value) + " ");
}

void OutFile::blanks(std::int64_t count) {
  if (count > 0) text(std::string(static_cast<std::size_t>(count), ' '));
}

void OutFile::zone() {
  blanks(layout::zone_blanks(column_));
}

void OutFile::tab_to(long column) {
  const layout::TabStep step = layout::tab_step(column_, column, kFileWidth);
  if (step.line_end) line_end();
  blanks(step.blanks);
}

void OutFile::spaces(long count) {
  if (count > 0) blanks(count % kFileWidth);
}

void OutFile::sync() {
  if (sink_ == nullptr) return;
  write_out();
  if (sink_ != nullptr && !sink_->sync()) fail("write " + name_ + " through to the disk");
}

bool OutFile::undo_append() {
  buffer_.clear();
  if (sink_ == nullptr) return false;
  const bool undone = sink_->undo_append();
  sink_.reset();
  return undone;
}

}  // namespace qlx
