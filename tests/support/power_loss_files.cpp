/*
 * Keeps files in memory and can cut the power just before a chosen change. Each file is a shared
 * node with its present bytes and the bytes that reached the disk, and the names likewise exist
 * twice, as they are now and as the disk has them. Changes pass through change(), which counts
 * them and refuses the chosen one; from then on the calls fail until restart() brings back what
 * was synced. Contents become durable through a sink's sync and names through sync_directory, so a
 * new file needs both to survive.
 */
#include "support/power_loss_files.hpp"

#include <algorithm>
#include <cstring>

namespace qlx::test {

namespace {

Failure power_off() {
  return Failure{PowerLossFileSystem::kPowerOff};
}

}  // namespace

// Shares the node with the file system, so an open source goes on reading after its name is
// removed or renamed, and sees bytes written meanwhile. Reading is not counted as a change.
class PowerLossFileSystem::Source final : public ByteSource {
 public:
  Source(std::shared_ptr<Node> node, PowerLossFileSystem& files)
      : node_(std::move(node)), files_(files) {}
  Outcome<std::size_t> read(char* into, std::size_t size) override {
    if (files_.lost_) return power_off();
    // The position may lie past the end after a seek or a cut: at 10 in a file of 4 bytes this
    // gives 4 - 4 = 0, the end of the file, where a plain subtraction would wrap round.
    const std::size_t count =
        std::min(size, node_->bytes.size() - std::min(at_, node_->bytes.size()));
    std::memcpy(into, node_->bytes.data() + at_, count);
    at_ += count;
    return count;
  }
  Outcome<SourceFacts> facts() override {
    if (files_.lost_) return power_off();
    return SourceFacts{node_->bytes.size(),
                       std::to_string(reinterpret_cast<std::uintptr_t>(node_.get()))};
  }
  Outcome<std::string> read_at(std::uintmax_t offset, std::size_t count) override {
    if (files_.lost_) return power_off();
    if (offset >= node_->bytes.size()) return std::string();
    return node_->bytes.substr(static_cast<std::size_t>(offset), count);
  }
  Outcome<Done> seek(std::uintmax_t offset) override {
    at_ = static_cast<std::size_t>(offset);
    if (files_.lost_) return power_off();
    return Done{};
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
  Outcome<Done> write(const char* data, std::size_t size) override {
    if (!files_.change()) return power_off();
    node_->bytes.append(data, size);
    return Done{};
  }
  Outcome<Done> cut_back(std::uintmax_t count) override {
    // Refused before change(), so a cut that cannot be made does not use up a counted step.
    if (count > node_->bytes.size()) return Failure{"it holds fewer bytes"};
    if (!files_.change()) return power_off();
    node_->bytes.resize(node_->bytes.size() - static_cast<std::size_t>(count));
    return Done{};
  }
  // Closing makes nothing durable: bytes written without a sync are still lost with the power.
  Outcome<Done> close() override {
    if (files_.lost_) return power_off();
    return Done{};
  }
  Outcome<Done> sync() override {
    if (!files_.change()) return power_off();
    // Only the contents reach the disk here. The name of a new file still needs sync_directory.
    node_->on_disk = node_->bytes;
    return Done{};
  }
  Outcome<Done> undo_append() override {
    if (!files_.change()) return power_off();
    // An existing file gets back all it held before the append was opened, bytes cut off at an
    // end-of-file mark included; a file the append created loses its name again.
    if (before_) {
      node_->bytes = *before_;
    } else {
      files_.names_.erase(name_);
    }
    return Done{};
  }
  std::uintmax_t size() const override { return node_->bytes.size(); }

 private:
  std::shared_ptr<Node> node_;
  PowerLossFileSystem& files_;
  std::string name_;
  std::optional<std::string> before_;
};

// Sets up a file as already durable, in name and contents, without counting a change. A handle
// opened earlier under this name keeps the old node.
void PowerLossFileSystem::put(const std::string& name, const std::string& bytes) {
  auto node = std::make_shared<Node>(Node{bytes, bytes});
  names_[name] = node;
  names_on_disk_[name] = node;
}

void PowerLossFileSystem::append(const std::string& name, const std::string& bytes) {
  const std::shared_ptr<Node> node = find(name);
  if (node == nullptr) return put(name, bytes);
  node->bytes += bytes;
  // Everything the file holds becomes durable, earlier unsynced writes included.
  node->on_disk = node->bytes;
}

std::optional<std::string> PowerLossFileSystem::get(const std::string& name) const {
  const std::shared_ptr<Node> node = find(name);
  if (node == nullptr) return std::nullopt;
  return node->bytes;
}

void PowerLossFileSystem::restart() {
  // Only a power loss takes the unsynced state away; when killed_ is set, names and bytes stay as
  // they were in memory. The names go back first, so that the loop reaches the nodes the disk
  // knows: a file renamed from A to B without sync_directory is found under A again.
  if (lost_ && !killed_) {
    names_ = names_on_disk_;
    for (auto& [name, node] : names_) node->bytes = node->on_disk;
  }
  lost_ = false;
  // The count of changes runs on, but it is at least 1 when compared, so 0 never matches and no
  // further loss comes.
  lose_before_ = 0;
}

// Must be asked before anything is modified, since the refused change must leave no trace. With
// lose_before_ at 3, two changes take effect and the third fails.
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

// The lost power is reported ahead of a missing file, so a caller cannot take an outage for an
// absent name.
Outcome<std::shared_ptr<PowerLossFileSystem::Node>> PowerLossFileSystem::reach(
    const std::string& name) const {
  if (lost_) return power_off();
  std::shared_ptr<Node> node = find(name);
  if (node == nullptr) return Failure{kNoSuchFile};
  return node;
}

Outcome<std::unique_ptr<ByteSink>> PowerLossFileSystem::sink(std::shared_ptr<Node> node,
                                                             const std::string& name,
                                                             std::optional<std::string> before) {
  return std::unique_ptr<ByteSink>(
      std::make_unique<Sink>(std::move(node), *this, name, std::move(before)));
}

Outcome<std::unique_ptr<ByteSource>> PowerLossFileSystem::open_read(const std::string& name) {
  const Outcome<std::shared_ptr<Node>> node = reach(name);
  if (!node) return Failure{node.reason()};
  return std::unique_ptr<ByteSource>(std::make_unique<Source>(*node, *this));
}

Outcome<std::unique_ptr<ByteSink>> PowerLossFileSystem::open_write(const std::string& name) {
  if (!change()) return power_off();
  std::shared_ptr<Node> node = find(name);
  if (node == nullptr) {
    node = std::make_shared<Node>();
    names_[name] = node;
  }
  // The node is kept and only its present bytes go, so the old contents return after a power loss
  // that comes before the next sync.
  node->bytes.clear();
  return sink(node, name, std::string());
}

Outcome<std::unique_ptr<ByteSink>> PowerLossFileSystem::open_new(const std::string& name,
                                                                 const std::string&) {
  if (!change()) return power_off();
  // A file of its own: what stood under the name before is not touched.
  auto node = std::make_shared<Node>();
  // The disk's names still lead to the old node until sync_directory. If that comes before the new
  // file's own sync, a power loss leaves the name on a file without the new bytes.
  names_[name] = node;
  return sink(node, name, std::string());
}

Outcome<std::unique_ptr<ByteSink>> PowerLossFileSystem::open_append(const std::string& name,
                                                                    Links) {
  if (!change()) return power_off();
  std::shared_ptr<Node> node = find(name);
  std::optional<std::string> before;
  if (node == nullptr) {
    node = std::make_shared<Node>();
    names_[name] = node;
  } else {
    // Copied before the cut below, so that undo_append can restore the mark and what follows it.
    before = node->bytes;
    // Writing begins at an end-of-file mark in the last 128 bytes.
    const std::size_t window = node->bytes.size() - std::min<std::size_t>(node->bytes.size(), 128);
    // In a file of 200 bytes the search starts at 72: a mark at 190 cuts the file to 190 bytes,
    // while one at 50 is left alone.
    const std::size_t mark = node->bytes.find('\x1a', window);
    if (mark != std::string::npos) node->bytes.resize(mark);
  }
  return sink(node, name, std::move(before));
}

Outcome<RemoveResult> PowerLossFileSystem::remove(const std::string& name) {
  // Removing a missing file changes nothing and is not counted; once the power is lost, change()
  // below gives the failure instead.
  if (find(name) == nullptr && !lost_) return RemoveResult::missing;
  if (!change()) return power_off();
  names_.erase(name);
  return RemoveResult::removed;
}

Outcome<Done> PowerLossFileSystem::rename(const std::string& from, const std::string& to) {
  const Outcome<std::shared_ptr<Node>> node = reach(from);
  if (!node) return Failure{node.reason()};
  if (!change()) return power_off();
  // The target is replaced in one counted step, and its former node stays under that name on the
  // disk until sync_directory.
  names_[to] = *node;
  names_.erase(from);
  return Done{};
}

Outcome<bool> PowerLossFileSystem::exists(const std::string& name) {
  if (lost_) return power_off();
  return find(name) != nullptr;
}

Outcome<std::string> PowerLossFileSystem::identity(const std::string& name) {
  const Outcome<std::shared_ptr<Node>> node = reach(name);
  if (!node) return Failure{node.reason()};
  // The node's address, the same text as a source's facts() give: it stays with the file through a
  // rename or open_write, while open_new gives the name another.
  return std::to_string(reinterpret_cast<std::uintptr_t>(node->get()));
}

Outcome<std::uintmax_t> PowerLossFileSystem::size(const std::string& name) {
  const Outcome<std::shared_ptr<Node>> node = reach(name);
  if (!node) return Failure{node.reason()};
  return std::uintmax_t{(*node)->bytes.size()};
}

// Growing fills with zero bytes. The disk's copy keeps its old length until a sink of this file
// syncs.
Outcome<Done> PowerLossFileSystem::resize(const std::string& name, std::uintmax_t size, Links) {
  const Outcome<std::shared_ptr<Node>> node = reach(name);
  if (!node) return Failure{node.reason()};
  if (!change()) return power_off();
  (*node)->bytes.resize(static_cast<std::size_t>(size), '\0');
  return Done{};
}

Outcome<std::string> PowerLossFileSystem::read_at(const std::string& name, std::uintmax_t offset,
                                                  std::size_t count) {
  const Outcome<std::shared_ptr<Node>> node = reach(name);
  if (!node) return Failure{node.reason()};
  if (offset >= (*node)->bytes.size()) return std::string();
  return (*node)->bytes.substr(static_cast<std::size_t>(offset), count);
}

Outcome<Done> PowerLossFileSystem::sync_directory(const std::string&) {
  if (!change()) return power_off();
  // Copies the whole table of names, whichever directory is given, so creations, renames and
  // removals become durable together; the bytes of the files do not.
  names_on_disk_ = names_;
  return Done{};
}

}  // namespace qlx::test
