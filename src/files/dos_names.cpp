#include "files/dos_names.hpp"

#include <cctype>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"

namespace qlx {
namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

std::string joined(const std::string& directory, const std::string& entry) {
  if (directory.empty()) return entry;
  return directory.back() == '/' ? directory + entry : directory + "/" + entry;
}

bool same_but_letter_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The entry of `directory` (empty for the current one) that is `part` as written, or else
// its only match in another letter case; empty when there is neither.
std::string entry_for(const std::string& directory, const std::string& part) {
  if (part == "." || part == ".." || platform::entry_exists(joined(directory, part))) return part;
  const std::optional<std::vector<std::string>> entries =
      platform::directory_entries(directory.empty() ? "." : directory);
  if (!entries) return {};
  std::string found;
  int matches = 0;
  for (const std::string& entry : *entries) {
    if (same_but_letter_case(entry, part)) {
      found = entry;
      ++matches;
    }
  }
  return matches == 1 ? found : std::string();
}

// The parts of a name between its separators; in a name that starts at the root, "." and
// ".." are taken as DOS took them, ".." at the root staying there.
std::vector<std::string> name_parts(std::string_view name, bool from_root) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start < name.size();) {
    std::size_t end = start;
    while (end < name.size() && !is_separator(name[end])) ++end;
    const std::string part(name.substr(start, end - start));
    start = end + 1;
    if (part.empty()) continue;
    if (from_root && part == ".") continue;
    if (from_root && part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return parts;
}

// A name as DOS compares it: without the dots and blanks at its end.
std::string_view without_trailing_dots(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name;
}

}  // namespace

std::string dos_file_name(const std::string& name, const std::string& drive_root) {
  if (platform::resolves_dos_names() || name.empty() || platform::entry_exists(name)) {
    return name;
  }
  std::string_view rest = name;
  const bool drive_letter =
      rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':';
  if (drive_letter) rest.remove_prefix(2);
  const bool written_for_dos = drive_letter || name.find('\\') != std::string::npos;
  const bool from_root = !rest.empty() && is_separator(rest[0]);

  const std::vector<std::string> parts = name_parts(rest, from_root);
  std::string path = from_root ? drive_root : std::string();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string entry = entry_for(path, parts[i]);
    if (entry.empty()) {
      // Not found: a new file, or a directory that is missing, where the open fails.
      if (i + 1 < parts.size() && !written_for_dos) return name;
      entry = parts[i];
    }
    path = joined(path, entry);
  }
  if (path.empty()) return from_root ? drive_root : name;
  return path;
}

const char* kept_file_named(FileSystem& files, const std::string& resolved,
                            std::span<const char* const> kept_files) {
  for (const char* kept : kept_files) {
    if (files.same_file(resolved, kept)) return kept;
  }
  // A file that is not there yet: its directory is the work directory, and its name one
  // of the program's own.
  const std::filesystem::path path(resolved);
  const std::string leaf = path.filename().string();
  const std::string directory = path.has_parent_path() ? path.parent_path().string() : ".";
  if (leaf.empty() || !files.same_file(directory, ".")) return nullptr;
  for (const char* kept : kept_files) {
    if (same_but_letter_case(without_trailing_dots(leaf), kept)) return kept;
  }
  return nullptr;
}

}  // namespace qlx
