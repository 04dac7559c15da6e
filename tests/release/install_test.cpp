// What `cmake --install` puts under a prefix: the program, its manual page and the documents
// beside the README, each a copy of what was built or written, and nothing else (no tests,
// benchmarks or fuzz targets).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "support/command.hpp"
#include "support/scratch.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = QLX_SOURCE_DIR;
const std::string kDocuments = "share/doc/qlx_morv/";

// Every file below `folder` of the sources, by its path relative to the sources.
std::set<std::string> source_files(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), kSource).string());
  }
  return files;
}

TEST(Installation, HoldsTheProgramTheManualPageAndTheDocumentsAndNothingElse) {
  const test::ScratchDirectory prefix;
  const test::CommandResult install =
      test::run_command({QLX_CMAKE_COMMAND, "--install", QLX_BUILD_DIR, "--prefix",
                         prefix.path().string()});
  ASSERT_EQ(install.status, 0) << install.output;

  // Installed path, and the file it is a copy of.
  std::map<std::string, fs::path> expected = {
      {"bin/qlx_morv", QLX_PROGRAM},
      {"share/man/man1/qlx_morv.1", kSource / "docs/qlx_morv.1"},
      {kDocuments + "README.md", kSource / "README.md"},
      {kDocuments + "docs/bulletin.png", kSource / "docs/bulletin.png"},
  };
  for (const char* folder : {"examples/board", "examples/systemd"}) {
    for (const std::string& file : source_files(folder)) expected[kDocuments + file] = kSource / file;
  }

  std::set<std::string> installed;
  for (const auto& entry : fs::recursive_directory_iterator(prefix.path())) {
    if (!entry.is_directory()) installed.insert(fs::relative(entry.path(), prefix.path()).string());
  }
  std::set<std::string> wanted;
  for (const auto& [path, source] : expected) wanted.insert(path);
  EXPECT_EQ(installed, wanted);

  for (const auto& [path, source] : expected) {
    if (installed.count(path) == 0) continue;
    EXPECT_EQ(test::read_file(prefix.path() / path), test::read_file(source))
        << path << " is no copy of " << source;
  }
  const fs::perms program = fs::status(prefix.path() / "bin/qlx_morv").permissions();
  EXPECT_NE(program & fs::perms::others_exec, fs::perms::none) << "bin/qlx_morv";
}

}  // namespace
}  // namespace qlx
