// Which mark each log of a GET is read on from: the log's bytes decide, its name only
// chooses among marks that fit, and a file named twice in one run counts once.
#include "collect/log_book.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qlx {
namespace {

// The mark of a log named `name` that holds `bytes`, taken up to `offset`.
LogMark mark_of(const std::string& name, const std::string& bytes, std::size_t offset) {
  const std::size_t covered = std::min<std::size_t>(offset, kFingerprintBytes);
  return {name,
          offset,
          fingerprint_of(bytes.substr(0, covered)),
          fingerprint_of(bytes.substr(offset - covered, covered)),
          offset,
          fingerprint_of(bytes.substr(offset - covered, covered))};
}

// Whether a log that holds `bytes` holds the bytes of a mark, as the scanner checks it.
LogBook::Holds holding(const std::string& bytes) {
  return [bytes](const LogMark& mark) -> Outcome<bool> {
    if (mark.offset > bytes.size()) return false;
    const auto offset = static_cast<std::size_t>(mark.offset);
    return mark.head == fingerprint_of(bytes.substr(0, mark.head.length)) &&
           mark.tail == fingerprint_of(bytes.substr(offset - mark.tail.length, mark.tail.length));
  };
}

const std::string kLogA = "10:00 Login: Ann at 2400\r\n10:05 Login: Bob at 9600\r\n";
const std::string kLogB = "11:00 Login: Cid at 14400\r\n";

TEST(LogBook, ALogIsFoundByItsBytesAndItsNameChoosesAmongThoseThatFit) {
  // A log that begins as another one did, and has grown past it.
  const std::string grown = kLogA + "10:09 Login: Dan at 300\r\n";
  LogBook book({mark_of("/b/B.LOG", kLogB, kLogB.size()), mark_of("/b/A.LOG", kLogA, 26),
                mark_of("/b/C.LOG", kLogA, kLogA.size())});
  // Its own mark fits and is taken, though another one took more of the same bytes.
  EXPECT_EQ(*book.claim("/b/A.LOG", "1:1", holding(grown)), mark_of("/b/A.LOG", kLogA, 26));
  // A log of another name takes the mark that took most of its bytes.
  EXPECT_EQ(*book.claim("/b/NEW.LOG", "1:2", holding(kLogA)),
            mark_of("/b/C.LOG", kLogA, kLogA.size()));
  // No mark fits a log whose bytes differ.
  EXPECT_EQ(*book.claim("/b/B.LOG", "1:3", holding("12:00 Login: Eve at 2400\r\n")), std::nullopt);
}

TEST(LogBook, AMarkAtTheStartOfALogFitsNoOtherLog) {
  LogBook book({mark_of("/b/A.LOG", "", 0)});
  EXPECT_EQ(*book.claim("/b/B.LOG", "1:2", holding(kLogB)), std::nullopt);
  EXPECT_EQ(*book.claim("/b/A.LOG", "1:1", holding(kLogA)), mark_of("/b/A.LOG", "", 0));
}

TEST(LogBook, AFileNamedTwiceInOneRunIsReadOnFromWhereItsFirstSlotLeftIt) {
  LogBook book({mark_of("/b/A.LOG", kLogA, 26)});
  ASSERT_EQ(*book.claim("/b/A.LOG", "1:1", holding(kLogA)), mark_of("/b/A.LOG", kLogA, 26));
  book.taken(mark_of("/b/A.LOG", kLogA, kLogA.size()));
  // The same file by another name: where the first slot left it, and one mark for both.
  EXPECT_EQ(*book.claim("/b/./a.log", "1:1", holding(kLogA)),
            mark_of("/b/A.LOG", kLogA, kLogA.size()));
  book.taken(mark_of("/b/./a.log", kLogA, kLogA.size()));
  EXPECT_EQ(book.marks(), LogMarks({mark_of("/b/A.LOG", kLogA, kLogA.size())}));
}

TEST(LogBook, TheBoardKeepsTheMarksOfLogsThatFailedOrAreNotNamedNow) {
  const LogMark a = mark_of("/b/A.LOG", kLogA, 26);
  const LogMark b = mark_of("/b/B.LOG", kLogB, kLogB.size());
  const LogMark old_c = mark_of("/b/C.LOG", "09:00 Login: Old at 300\r\n", 25);
  LogBook book({a, b, old_c});
  // A log that failed part way keeps its mark, for itself and for no other log.
  ASSERT_EQ(*book.claim("/b/A.LOG", "1:1", holding(kLogA)), a);
  book.failed();
  // C.LOG was begun anew: its new mark stands for it, the old one goes.
  EXPECT_EQ(*book.claim("/b/C.LOG", "1:3", holding(kLogB)), b);
  book.taken(mark_of("/b/C.LOG", kLogB, kLogB.size()));
  EXPECT_EQ(book.marks(), LogMarks({mark_of("/b/C.LOG", kLogB, kLogB.size()), a}));

  LogMarks many;
  for (std::size_t i = 0; i < kMarksKept + 5; ++i) {
    many.push_back(mark_of("/b/" + std::to_string(i) + ".LOG", kLogA, 26));
  }
  LogBook full(many);
  ASSERT_TRUE(full.claim("/b/NEW.LOG", "2:1", holding(kLogB)));
  full.taken(mark_of("/b/NEW.LOG", kLogB, kLogB.size()));
  const LogMarks kept = full.marks();
  ASSERT_EQ(kept.size(), kMarksKept);
  EXPECT_EQ(kept.front().log, "/b/NEW.LOG");
  EXPECT_EQ(kept.back().log, "/b/" + std::to_string(kMarksKept - 2) + ".LOG");
}

// A log whose bytes cannot be read claims no mark: the claim is the read's failure, and the
// marks stay free for the next run.
TEST(LogBook, ALogThatCannotBeReadClaimsNothing) {
  const LogMark a = mark_of("/b/A.LOG", kLogA, 26);
  LogBook book({a});
  const auto unreadable = [](const LogMark&) -> Outcome<bool> {
    return Failure{"cannot read /b/A.LOG: Input/output error"};
  };
  const Outcome<std::optional<LogMark>> claimed = book.claim("/b/A.LOG", "1:1", unreadable);
  ASSERT_FALSE(claimed);
  EXPECT_EQ(claimed.reason(), "cannot read /b/A.LOG: Input/output error");
  book.failed();
  EXPECT_EQ(book.marks(), LogMarks({a}));
  EXPECT_EQ(*book.claim("/b/A.LOG", "1:1", holding(kLogA)), a);
}

}  // namespace
}  // namespace qlx
