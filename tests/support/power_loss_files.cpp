#include "support/power_loss_files.hpp"

#include <algorithm>
#include <cstring>

namespace qlx::test {

class PowerLossFileSystem::Source final : public ByteSource {
 public:
  Source(std::shared_ptr<Node> node, PowerLossFileSystem& files)
      : node_(std::move(node)), files_(files) {}
  std::ptrdiff_t read(char* into, std::size_t size) override {
    if (files_.lost_) return -1;
    const std::size_t count =
        std::min(size, node_->bytes.size() - std::min(at_, node_->bytes.size()));
    std::memcpy(into, node_->bytes.data() + at_, count);
    at_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }
  std::optional<SourceFacts> facts() override {
    if (files_.lost_) return std::nullopt;
    return SourceFacts{node_->bytes.size(),
                       std::to_string(reinterpret_cast<std::uintptr_t>(node_.get()))};
  }
  std::optional<std::string> read_at(std::uintmax_t offset, std::size_t count) override {
    if (files_.lost_) return std::nullopt;
    if (offset >= node_->bytes.size()) return std::string();
    return node_->bytes.substr(static_cast<std::size_t>(offset), count);
  }
  bool seek(std::uintmax_t offset) override {
    at_ = static_cast<std::size_t>(offset);
    return !files_.lost_;
  }

 private:
  std::shared_ptr<Node> node_;
  PowerLossFileSystem& files_;
  std::size_t at_ = 0;
};

class PowerLossFileSystem::Sink final : public ByteSink {
 public:
  // `restore`: for an append, what gives the file back what it held; the name to delete
  // when the file was new.
  Sink(std::shared_ptr<Node> node, PowerLossFileSystem& files, std::string name,
       std::optional<std::string> before)
      : node_(std::move(node)), files_(files), name_(std::move(name)), before_(std::move(before)) {}
  bool write(const char* data, std::size_t size) override {
    if (!files_.change()) return false;
    node_->bytes.append(data, size);
    return true;
  }
  bool cut_back(std::uintmax_t count) override {
    if (count > node_->bytes.size() || !files_.change()) return false;
    node_->bytes.resize(node_->bytes.size() - static_cast<std::size_t>(count));
    return true;
  }
  bool close() override { return !files_.lost_; }
  bool sync() override {
    if (!files_.change()) return false;
    node_->on_disk = node_->bytes;
    return true;
  }
  bool undo_append() override {
    if (!files_.change()) return false;
    if (before_) {
      node_->bytes = *before_;
    } else {
      files_.names_.erase(name_);
    }
    return true;
  }
  std::uintmax_t size() const override { return node_->bytes.size(); }

 private:
  std::shared_ptr<Node> node_;
  PowerLossFileSystem& files_;
  std::string name_;
  std::optional<std::string> before_;
};

void PowerLossFileSystem::put(const std::string& name, const std::string& bytes) {
  auto node = std::make_shared<Node>(Node{bytes, bytes});
  names_[name] = node;
  names_on_disk_[name] = node;
}

void PowerLossFileSystem::append(const std::string& name, const std::string& bytes) {
  const std::shared_ptr<Node> node = find(name);
  if (node == nullptr) return put(name, bytes);
  node->bytes += bytes;
  node->on_disk = node->bytes;
}

std::optional<std::string> PowerLossFileSystem::get(const std::string& name) const {
  const std::shared_ptr<Node> node = find(name);
  if (node == nullptr) return std::nullopt;
  return node->bytes;
}

void PowerLossFileSystem::restart() {
  if (lost_ && !killed_) {
    names_ = names_on_disk_;
    for (auto& [name, node] : names_) node->bytes = node->on_disk;
  }
  lost_ = false;
  lose_before_ = 0;
}

bool PowerLossFileSystem::change() {
  if (lost_) return false;
  if (++changes_ == lose_before_) {
    lost_ = true;
    return false;
  }
  return true;
}

std::shared_ptr<PowerLossFileSystem::Node> PowerLossFileSystem::find(
    const std::string& name) const {
  const auto found = names_.find(name);
  return found == names_.end() ? nullptr : found->second;
}

std::unique_ptr<ByteSource> PowerLossFileSystem::open_read(const std::string& name) {
  const std::shared_ptr<Node> node = find(name);
  if (lost_ || node == nullptr) return nullptr;
  return std::make_unique<Source>(node, *this);
}

std::unique_ptr<ByteSink> PowerLossFileSystem::open_write(const std::string& name) {
  if (!change()) return nullptr;
  std::shared_ptr<Node> node = find(name);
  if (node == nullptr) {
    node = std::make_shared<Node>();
    names_[name] = node;
  }
  node->bytes.clear();
  return std::make_unique<Sink>(node, *this, name, std::string());
}

std::unique_ptr<ByteSink> PowerLossFileSystem::open_new(const std::string& name,
                                                        const std::string&) {
  if (!change()) return nullptr;
  // A file of its own: what stood under the name before is not touched.
  auto node = std::make_shared<Node>();
  names_[name] = node;
  return std::make_unique<Sink>(node, *this, name, std::string());
}

std::unique_ptr<ByteSink> PowerLossFileSystem::open_append(const std::string& name, Links) {
  if (!change()) return nullptr;
  std::shared_ptr<Node> node = find(name);
  std::optional<std::string> before;
  if (node == nullptr) {
    node = std::make_shared<Node>();
    names_[name] = node;
  } else {
    before = node->bytes;
    // Writing begins at an end-of-file mark in the last 128 bytes.
    const std::size_t window = node->bytes.size() - std::min<std::size_t>(node->bytes.size(), 128);
    const std::size_t mark = node->bytes.find('\x1a', window);
    if (mark != std::string::npos) node->bytes.resize(mark);
  }
  return std::make_unique<Sink>(node, *this, name, std::move(before));
}

RemoveResult PowerLossFileSystem::remove(const std::string& name) {
  if (find(name) == nullptr && !lost_) return RemoveResult::missing;
  if (!change()) return RemoveResult::failed;
  names_.erase(name);
  return RemoveResult::removed;
}

bool PowerLossFileSystem::rename(const std::string& from, const std::string& to) {
  const std::shared_ptr<Node> node = find(from);
  if (node == nullptr || !change()) return false;
  names_[to] = node;
  names_.erase(from);
  return true;
}

std::optional<bool> PowerLossFileSystem::exists(const std::string& name) {
  if (lost_) return std::nullopt;
  return find(name) != nullptr;
}

std::optional<std::string> PowerLossFileSystem::identity(const std::string& name) {
  const std::shared_ptr<Node> node = find(name);
  if (lost_ || node == nullptr) return std::nullopt;
  return std::to_string(reinterpret_cast<std::uintptr_t>(node.get()));
}

std::optional<std::uintmax_t> PowerLossFileSystem::size(const std::string& name) {
  const std::shared_ptr<Node> node = find(name);
  if (lost_ || node == nullptr) return std::nullopt;
  return node->bytes.size();
}

bool PowerLossFileSystem::resize(const std::string& name, std::uintmax_t size, Links) {
  const std::shared_ptr<Node> node = find(name);
  if (node == nullptr || !change()) return false;
  node->bytes.resize(static_cast<std::size_t>(size), '\0');
  return true;
}

std::optional<std::string> PowerLossFileSystem::read_at(const std::string& name,
                                                        std::uintmax_t offset, std::size_t count) {
  const std::shared_ptr<Node> node = find(name);
  if (lost_ || node == nullptr) return std::nullopt;
  if (offset >= node->bytes.size()) return std::string();
  return node->bytes.substr(static_cast<std::size_t>(offset), count);
}

bool PowerLossFileSystem::sync_directory(const std::string&) {
  if (!change()) return false;
  names_on_disk_ = names_;
  return true;
}

}  // namespace qlx::test
