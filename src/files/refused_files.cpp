/*
 * Decides whether a name leads to one of a list of files that must be left alone. The constructor
 * and add_log fill the list; stood_for_by compares file identities through with_identity and then
 * falls back on directory and leaf, which also finds a file that does not exist yet.
 */
#include "files/refused_files.hpp"

#include "files/dos_names.hpp"
#include "files/files.hpp"
#include "platform/platform.hpp"
#include "text/text.hpp"

namespace qlx {

RefusedFiles::RefusedFiles(FileSystem& files, std::span<const char* const> own_files)
    : files_(files) {
  const std::string here = files.identity(".").value_or("");
  for (const char* own : own_files) {
    refused_.push_back({own, std::string("the file ") + own + " in \\QLX_PROG", own,
                        "the program's own " + resolved_name(own), own, here});
  }
}

void RefusedFiles::add_log(const std::string& resolved, std::size_t slot) {
  // Leaf and directory are taken from the end of the links, as stood_for_by takes them from its
  // own name.
  const std::string path = link_end(resolved);
  const std::string of_slot = "the log of log_file slot " + std::to_string(slot);
  refused_.push_back({path, of_slot, "the log", of_slot + ", " + resolved_name(path), leaf_of(path),
                      files_.identity(directory_of(path)).value_or("")});
}

std::optional<RefusedFile> RefusedFiles::stood_for_by(const std::string& name) const {
  const std::string end = link_end(name);
  if (const Outcome<std::string> identity = files_.identity(end)) {
    if (std::optional<RefusedFile> refused = with_identity(*identity)) return refused;
  }
  const std::string leaf = without_trailing_dots(leaf_of(end));
  const Outcome<std::string> directory = files_.identity(directory_of(end));
  if (leaf.empty() || !directory) return std::nullopt;
  // A leaf "speedata.txt." loses its dot and then differs from SPEEDATA.TXT in letter case only.
  for (const RefusedFile& refused : refused_) {
    if (refused.directory == *directory &&
        same_but_letter_case(leaf, without_trailing_dots(refused.leaf))) {
      return refused;
    }
  }
  return std::nullopt;
}

std::optional<RefusedFile> RefusedFiles::with_identity(const std::string& identity) const {
  for (const RefusedFile& refused : refused_) {
    // Asked anew on each call, since a listed file may appear or be replaced later; one without an
    // identity is passed over.
    const Outcome<std::string> its = files_.identity(refused.path);
    if (its && *its == identity) return refused;
  }
  return std::nullopt;
}

std::string link_end(const std::string& name) {
  return platform::link_end(name);
}

std::optional<std::string> not_a_file(const std::string& name) {
  std::optional<std::string> kind = platform::entry_kind(name);
  if (!kind || kind->empty()) return std::nullopt;
  return kind;
}

}  // namespace qlx
