// The built program with each kernel of the item scans that this processor runs, chosen
// with QLX_BLOCK_KERNEL: every command gives the same console lines and files with each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/binary.hpp"
#include "support/board.hpp"
#include "support/scratch.hpp"
#include "text/block_kernels.hpp"

namespace qlx {
namespace {

using test::read_file;
using test::write_file;

// Text that meets every rule of the reader many times over, on lines of many lengths.
std::string mixed_text() {
  // The piece with the NUL is written as two literals because "\000" would be read as one octal
  // escape, and its length of 5 is given because a string built from a bare literal would end at
  // the NUL, after "24".
  const std::vector<std::string> pieces = {"12:00:01 Login: Caller at 14400",
                                           "2400",
                                           "local",
                                           "13:00:00 Login: Sysop (local)",
                                           " 9600",
                                           "9600 ",
                                           "\t28800",
                                           "\"2400\"",
                                           "\"a,b\"",
                                           "x \"q\" y",
                                           "2400,local",
                                           std::string("24\0"
                                                       "00",
                                                       5),
                                           "",
                                           "LOCAL",
                                           "n:l)",
                                           "\"Login: 9600\r\n\"",
                                           "00:15:40 Login: -0 9600",
                                           std::string(70000, '7'),
                                           "28800"};
  // "\r\n" stands three times among the seven so that it is the commonest end. The comma ends no
  // line: it joins a piece to the one after it as a further item.
  const std::vector<std::string> ends = {"\r\n", "\r\n", "\n", "\r", "\n\r", ",", "\r\n"};
  std::string text;
  for (std::size_t i = 0; i < 6000; ++i) {
    // The i / 13 and i / 7 terms shift the two cycles, so pieces do not keep meeting the same
    // neighbours and ends. For i = 13 the pick is (91 + 1) % 19 = 16 and the end is (39 + 1) % 7 =
    // 5, the comma.
    const std::size_t pick = (i * 7 + i / 13) % pieces.size();
    // Keeps the text small: the piece of 70000 sevens stays only where i is also a multiple of 50,
    // as at i = 2000, where 14153 % 19 = 17 picks it.
    if (pieces[pick].size() > 1000 && i % 50 != 0) continue;
    text += pieces[pick] + ends[(i * 3 + i / 7) % ends.size()];
  }
  return text;
}

// The console lines and the files that GET, BLT and CHK (with and without numbers) leave.
std::vector<std::string> results_with(const std::string& kernel) {
  // The order matters to the test below, which reads [1] as SPEEDATA.TXT after GET and [3] as
  // BULL3.
  std::vector<std::string> results;
  const test::ScratchDirectory root;
  const std::filesystem::path work = root.path() / "QLX_PROG";
  std::filesystem::create_directory(work);
  write_file(work / "INI_MORV.TXT", test::crlf_lines(test::board_lines()));
  write_file(work / "CALLS1.LOG", mixed_text());
  // The cut puts the same bytes at other offsets in the second log.
  write_file(work / "CALLS2.LOG", mixed_text().substr(12345));
  test::BinaryOptions options;
  options.drive = root.path().string();
  options.directory = root.path().string();
  options.env = {"QLX_BLOCK_KERNEL=" + kernel};
  results.push_back(test::run_binary({"GET"}, options).output);
  results.push_back(read_file(work / "SPEEDATA.TXT"));
  // Done only after GET's own file is stored, so BLT reads GET's speeds followed by raw text that
  // no GET has filtered.
  write_file(work / "SPEEDATA.TXT", read_file(work / "SPEEDATA.TXT") + mixed_text());
  results.push_back(test::run_binary({"BLT"}, options).output);
  results.push_back(read_file(work / "BULL3"));
  for (const std::string answer : {"n\n", "y\n"}) {
    // A new directory for each answer, so a SPEEDATA.ERR from the first run cannot pass for one of
    // the second.
    const test::ScratchDirectory here;
    write_file(here.path() / "INI_MORV.TXT", test::crlf_lines(test::board_lines()));
    write_file(here.path() / "SPEEDATA.CHK", mixed_text());
    test::BinaryOptions check = options;
    check.directory = here.path().string();
    check.input = answer;
    results.push_back(test::run_binary({"CHK"}, check).output);
    results.push_back(read_file(here.path() / "SPEEDATA.ERR"));
  }
  return results;
}

TEST(Kernels, EveryKernelGivesTheSameResults) {
  QLX_NEEDS_TOOL("faketime");
  const std::vector<std::string> portable = results_with("portable");
  // Without these two checks, kernels that all found nothing would agree and the test would pass.
  EXPECT_NE(portable[1].find("14400\r\n"), std::string::npos);  // GET found speeds
  EXPECT_NE(portable[3].find("14400"), std::string::npos);      // and BLT counted them
  for (const block_kernels::Kernel kernel : block_kernels::available()) {
    if (kernel == block_kernels::Kernel::portable) continue;
    const std::vector<std::string> results = results_with(block_kernels::name(kernel));
    // An ASSERT, since the loop indexes both vectors by the same i.
    ASSERT_EQ(results.size(), portable.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i], portable[i]) << block_kernels::name(kernel) << ", result " << i;
    }
  }
}

}  // namespace
}  // namespace qlx
