#include "files/dos_names.hpp"

#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/platform.hpp"
#include "text/text.hpp"

namespace qlx {
namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

std::string joined(const std::string& directory, const std::string& entry) {
  if (directory.empty()) return entry;
  return directory.back() == '/' ? directory + entry : directory + "/" + entry;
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

}  // namespace

std::string dos_file_name(const std::string& name, const std::string& drive_root,
                          bool drive_given) {
  std::string_view rest = name;
  const bool drive_letter =
      rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) != 0 && rest[1] == ':';
  if (drive_letter) rest.remove_prefix(2);
  const bool from_root = !rest.empty() && is_separator(rest[0]);
  if (platform::resolves_dos_names()) {
    // A network name ("\\\\host\\share") names no place on the drive.
    const bool network = !drive_letter && rest.size() >= 2 && is_separator(rest[1]);
    if (!drive_given || !from_root || network) return name;
    std::string path = drive_root;
    for (const std::string& part : name_parts(rest, true)) {
      if (!path.empty() && !is_separator(path.back())) path += '\\';
      path += part;
    }
    return path;
  }
  if (name.empty() || platform::entry_exists(name)) return name;
  const bool written_for_dos = drive_letter || name.find('\\') != std::string::npos;

  const std::vector<std::string> parts = name_parts(rest, from_root);
  std::string path = from_root ? drive_root : std::string();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i];
    // DOS keeps no dots and blanks at the end of a name, as Windows does today.
    if (written_for_dos && part != "." && part != ".." && !without_trailing_dots(part).empty()) {
      part = without_trailing_dots(part);
    }
    std::string entry = entry_for(path, part);
    if (entry.empty()) {
      // Not found: a new file, or a directory that is missing, where the open fails.
      if (i + 1 < parts.size() && !written_for_dos) return name;
      entry = part;
    }
    path = joined(path, entry);
  }
  if (path.empty()) return from_root ? drive_root : name;
  return path;
}

std::string without_trailing_dots(const std::string& name) {
  std::size_t end = name.size();
  while (end > 0 && (name[end - 1] == '.' || name[end - 1] == ' ')) --end;
  return name.substr(0, end);
}

namespace {

bool is_name_separator(char c) {
  return c == '/' || (platform::resolves_dos_names() && (c == '\\' || c == ':'));
}

// Where the last part of a name begins.
std::size_t leaf_start(const std::string& name) {
  for (std::size_t i = name.size(); i > 0; --i) {
    if (is_name_separator(name[i - 1])) return i;
  }
  return 0;
}

}  // namespace

std::string leaf_of(const std::string& name) {
  return name.substr(leaf_start(name));
}

std::string directory_of(const std::string& name) {
  const std::size_t start = leaf_start(name);
  if (start == 0) return ".";
  // A root ("/", "C:\\") and a drive ("C:") keep their separator; any other directory is
  // named without it.
  const bool root = start == 1 || name[start - 1] == ':' || (start >= 2 && name[start - 2] == ':');
  return name.substr(0, root ? start : start - 1);
}

}  // namespace qlx
