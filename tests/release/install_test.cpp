// What `cmake --install` puts under a prefix: the program, the nightly job's script and its
// units for systemd, the manual page and changelog compressed, and the documents beside the
// README, each a copy of what was built or written, and nothing else (no tests, benchmarks
// or fuzz targets).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/command.hpp"
#include "support/scratch.hpp"

namespace qlx {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = QLX_SOURCE_DIR;
// The documents under the name of the Debian package.
const std::string kDocuments = "share/doc/qlx-morv/";

// Every file below `folder` of the sources, by its path relative to the sources.
std::set<std::string> source_files(const std::string& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), kSource).string());
  }
  return files;
}

// The bytes that gzip gives back from a compressed file.
std::string decompressed(const fs::path& path) {
  const test::CommandResult result = test::run_command({"gzip", "-dc", path.string()});
  EXPECT_EQ(result.status, 0) << path << ": " << result.output;
  return result.output;
}

TEST(Installation, HoldsTheProgramTheManualPageAndTheDocumentsAndNothingElse) {
  const test::ScratchDirectory prefix;
  const test::CommandResult install = test::run_command(
      {QLX_CMAKE_COMMAND, "--install", QLX_BUILD_DIR, "--prefix", prefix.path().string()});
  ASSERT_EQ(install.status, 0) << install.output;

  // Installed path, and the file it is a copy of (or, for a .gz, the file it holds).
  std::map<std::string, fs::path> expected = {
      {"bin/qlx_morv", QLX_PROGRAM},
      {"libexec/qlx-morv/nightly-job", kSource / "examples/nightly-job.sh"},
      {"share/man/man1/qlx_morv.1.gz", kSource / "docs/qlx_morv.1"},
      {kDocuments + "README.md", kSource / "README.md"},
      {kDocuments + "copyright", kSource / "debian/copyright"},
      {kDocuments + "changelog.gz", kSource / "debian/changelog"},
      {kDocuments + "docs/bulletin.png", kSource / "docs/bulletin.png"},
      {kDocuments + "examples/INI_MORV.TXT", kSource / "examples/INI_MORV.TXT"},
  };
  for (const std::string& file : source_files("examples/board")) {
    expected[kDocuments + file] = kSource / file;
  }
  // The units for systemd; the service names the job's script under the prefix.
  expected["lib/systemd/system/qlx-morv@.timer"] = kSource / "examples/systemd/qlx-morv@.timer";
  expected["lib/systemd/system/qlx-morv@.service"] = kSource / "examples/systemd/qlx-morv@.service";

  std::set<std::string> installed;
  for (const auto& entry : fs::recursive_directory_iterator(prefix.path())) {
    if (!entry.is_directory()) installed.insert(fs::relative(entry.path(), prefix.path()).string());
  }
  std::set<std::string> wanted;
  for (const auto& [path, source] : expected) wanted.insert(path);
  EXPECT_EQ(installed, wanted);

  const std::string job = "/libexec/qlx-morv/nightly-job";
  for (const auto& [path, source] : expected) {
    if (installed.count(path) == 0) continue;
    const fs::path file = prefix.path() / path;
    std::string copy = test::read_file(source);
    if (file.extension() == ".service") {
      const std::size_t at = copy.find("ExecStart=/usr" + job + "\n");
      ASSERT_NE(at, std::string::npos) << source;
      copy.replace(at, std::string("ExecStart=/usr").size(), "ExecStart=" + prefix.path().string());
    }
    EXPECT_EQ(file.extension() == ".gz" ? decompressed(file) : test::read_file(file), copy)
        << path << " is no copy of " << source;
  }
  for (const char* program : {"bin/qlx_morv", "libexec/qlx-morv/nightly-job"}) {
    const fs::perms permissions = fs::status(prefix.path() / program).permissions();
    EXPECT_NE(permissions & fs::perms::others_exec, fs::perms::none) << program;
  }
}

// What the installed program points at, --version at the licence and standard error of a
// missing configuration at the starter configuration, is where the installation put it,
// under the prefix as under /usr, where the Debian package installs.
TEST(Installation, TheProgramPointsAtTheLicenceAndTheStarterWhereTheyAre) {
  const test::ScratchDirectory prefix;
  const test::CommandResult install = test::run_command(
      {QLX_CMAKE_COMMAND, "--install", QLX_BUILD_DIR, "--prefix", prefix.path().string()});
  ASSERT_EQ(install.status, 0) << install.output;
  // A cross build's program runs through the emulator.
  const std::string program = (prefix.path() / "bin/qlx_morv").string();
  const auto started = [&](const std::string& argument) {
    return std::string(QLX_RUN_ON_TARGET).empty()
               ? std::vector<std::string>{program, argument}
               : std::vector<std::string>{QLX_RUN_ON_TARGET, program, argument};
  };
  const test::ScratchDirectory drive;
  struct Row {
    std::vector<std::string> arguments;
    std::string file;   // below the prefix
    std::string under;  // how it names the place under another prefix
  };
  const Row rows[] = {
      {started("--version"), kDocuments + "copyright", kDocuments + "copyright"},
      {started("BLT"), kDocuments + "examples/INI_MORV.TXT", kDocuments + "examples"}};
  for (const Row& row : rows) {
    test::CommandResult result =
        test::run_command(row.arguments, {"QLX_DRIVE=" + drive.path().string()});
    // The console breaks its lines between words.
    std::replace(result.output.begin(), result.output.end(), '\n', ' ');
    EXPECT_NE(result.output.find("/usr/" + row.file + " (" + row.under + " under another prefix"),
              std::string::npos)
        << result.output;
    EXPECT_TRUE(fs::is_regular_file(prefix.path() / row.file)) << row.file;
  }
}

// The compressed files are as Debian's tools make them: no name and no time in the gzip
// header (gzip -n), so that two builds give the same bytes.
TEST(Installation, CompressesWithoutANameOrATime) {
  for (const char* file : {"documents/qlx_morv.1.gz", "documents/changelog.gz"}) {
    const std::string bytes = test::read_file(fs::path(QLX_BUILD_DIR) / file);
    ASSERT_GE(bytes.size(), 10u) << file;
    EXPECT_EQ(bytes.substr(0, 3), std::string("\x1f\x8b\x08", 3)) << file << " is no gzip file";
    EXPECT_EQ(bytes[3] & 0x08, 0) << file << " holds a file name";
    EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << file << " holds a time";
  }
}

}  // namespace
}  // namespace qlx
