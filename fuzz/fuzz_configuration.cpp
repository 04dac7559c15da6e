// A configuration file of any bytes: the reader either reads 45 items or tells why it
// cannot, and never reads beyond the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "config/configuration.hpp"
#include "text/number_text.hpp"

namespace {

// One failure serves the methods that would change something, and also identity and read_at, so a
// reader that came to need one of those two would get this reason instead of data.
const qlx::Failure kReadOnly{"Input/output error"};

// Files that hold one text under every name.
class OneTextFiles final : public qlx::FileSystem {
 public:
  // Keeps a view, not a copy: the bytes passed in must outlive this object and the sources it
  // hands out.
  explicit OneTextFiles(std::string_view text) : text_(text) {}
  qlx::Outcome<std::unique_ptr<qlx::ByteSource>> open_read(const std::string&) override {
    // Makes a new source over the whole text on each call, whatever name is asked for.
    return std::unique_ptr<qlx::ByteSource>(std::make_unique<qlx::TextSource>(text_));
  }
  qlx::Outcome<std::unique_ptr<qlx::ByteSink>> open_write(const std::string&) override {
    return kReadOnly;
  }
  qlx::Outcome<std::unique_ptr<qlx::ByteSink>> open_new(const std::string&,
                                                        const std::string&) override {
    return kReadOnly;
  }
  qlx::Outcome<std::unique_ptr<qlx::ByteSink>> open_append(const std::string&,
                                                           qlx::Links) override {
    return kReadOnly;
  }
  qlx::Outcome<qlx::RemoveResult> remove(const std::string&) override { return kReadOnly; }
  qlx::Outcome<qlx::Done> rename(const std::string&, const std::string&) override {
    return kReadOnly;
  }
  // Agrees with open_read, which has a text for any name; the case of a missing configuration file
  // is therefore not reached here.
  qlx::Outcome<bool> exists(const std::string&) override { return true; }
  qlx::Outcome<std::string> identity(const std::string&) override { return kReadOnly; }
  qlx::Outcome<std::uintmax_t> size(const std::string&) override {
    return std::uintmax_t{text_.size()};
  }
  qlx::Outcome<qlx::Done> resize(const std::string&, std::uintmax_t, qlx::Links) override {
    return kReadOnly;
  }
  qlx::Outcome<std::string> read_at(const std::string&, std::uintmax_t, std::size_t) override {
    return kReadOnly;
  }
  qlx::Outcome<qlx::Done> make_directory(const std::string&) override { return kReadOnly; }
  qlx::Outcome<qlx::Done> change_directory(const std::string&) override { return kReadOnly; }
  qlx::Outcome<qlx::Done> sync_directory(const std::string&) override { return kReadOnly; }

 private:
  std::string_view text_;
};

}  // namespace

// Having both a configuration and a reason makes the comparison below true == true, having neither
// makes it false == false, and both abort. A configuration with an empty reason gives true ==
// false and passes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  OneTextFiles files(std::string_view(reinterpret_cast<const char*>(data), size));
  const qlx::ConfigurationRead read = qlx::read_configuration(files);
  // Either a configuration or a reason, never both nor neither.
  if (read.config.has_value() == !read.failure.empty()) std::abort();
  // The result is dropped: the call is there to run the conversion on whatever number the bytes
  // produced.
  if (read.config) (void)qlx::number_text(read.config->spacer_rows);
  return 0;
}
