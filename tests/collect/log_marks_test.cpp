// The text of LOGMARKS.DAT: what is written reads back the same, the marks of the first
// version are still read, and a text that is not one of marks (cut short, edited by hand,
// written by another version) is refused with the line that is wrong.
#include "collect/log_marks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qlx {
namespace {

// Turns lists of marks into text with marks_text and back with parse_marks, and compares the two
// ends. A reading holds either the marks or, when the text is refused, no marks but a line number
// counted from 1 and a problem. The refusal cases start from one good line and spoil it in one
// place, so line and problem point at that change. fingerprint_of supplies the lengths and hashes
// that the marks carry.
TEST(LogMarksText, ReadsBackWhatWasWritten) {
  LogMarks marks;
  // No marks at all must read back as an empty list, which is not the same as the missing list of
  // a refused text.
  EXPECT_EQ(parse_marks(marks_text(marks)).marks, marks);
  marks.push_back({"/srv/bbs/BOARD/CALLS 1.LOG", 20480, fingerprint_of(std::string(1024, 'a')),
                   fingerprint_of("b\r\n"), 20500, fingerprint_of("c")});
  marks.push_back({"", 0, {}, {}, 0, {}});  // a mark of the first version, without a name
  marks.push_back({"/odd/100%\r\nname", 3, fingerprint_of("ab\n"), fingerprint_of("ab\n"), 3,
                   fingerprint_of("ab\n")});
  const std::string text = marks_text(marks);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "QLX_MORV log marks 2");
  // Line ends in a name are escaped, or they would split the mark over several lines; the % itself
  // becomes %25 so that unescaping gives back the same name.
  EXPECT_NE(text.find("/odd/100%25%0D%0Aname\r\n"), std::string::npos) << text;
  EXPECT_EQ(parse_marks(text).marks, marks);
}

TEST(LogMarksText, TheMarksOfTheFirstVersionAreReadWithoutNames) {
  const MarksReading reading = parse_marks(
      "QLX_MORV log marks 1\r\n"
      "3 600 600:f53c478a44d97be1 600:f53c478a44d97be1 65024:10953090\r\n");
  ASSERT_TRUE(reading.marks) << reading.problem;
  const Fingerprint print{600, 0xf53c478a44d97be1u};
  // The old line opens with slot 3, which is dropped along with its last field. How far the log
  // was looked at is filled in from the offset, 600, and its fingerprint from the tail.
  EXPECT_EQ(*reading.marks, LogMarks({{"", 600, print, print, 600, print}}));
}

// A line of marks of the fields given.
std::string mark_line(const std::string& offset, const std::string& head, const std::string& tail,
                      const std::string& looked, const std::string& looked_tail,
                      const std::string& name) {
  return offset + " " + head + " " + tail + " " + looked + " " + looked_tail + " " + name + "\r\n";
}

TEST(LogMarksText, WhatIsNoMarksTextIsRefusedWithItsLine) {
  const std::string first = "QLX_MORV log marks 2\r\n";
  const std::string print = "600:f53c478a44d97be1";
  const std::string mark = mark_line("600", print, print, "700", print, "/b/C1.LOG");
  // The unspoiled line has to parse, or the refusals below would prove nothing.
  ASSERT_TRUE(parse_marks(first + mark).marks);
  struct Refused {
    std::string text;
    std::size_t line;
    std::string problem;
  };
  // In the fingerprint cases, a length of 2000 exceeds the offset 600, 600 exceeds the offset 60,
  // and a hash of 8 digits is too short. Looking as far as 500 fails because that lies before the
  // offset 600.
  const Refused refused[] = {
      {"", 1, "is missing"},
      {"QLX_MORV log marks 2", 1, "is cut short"},
      {first + mark.substr(0, 30), 2, "is cut short"},
      {first + mark.substr(0, mark.size() - 2) + "\n", 2, "is cut short"},
      {"QLX_MORV log marks 3\r\n" + mark, 1, "is not \"QLX_MORV log marks 2\""},
      {first + mark + "1 99 not a mark\r\n", 3, "has not the six fields of a mark"},
      {first + "600 " + print + " " + print + " 700 " + print + "\r\n", 2,
       "has not the six fields of a mark"},
      {first + mark_line("6x0", print, print, "700", print, "N"), 2,
       "has an offset that is no number"},
      {first + mark_line("600", "2000:f53c478a44d97be1", print, "700", print, "N"), 2,
       "has fingerprints that do not fit its offset"},
      {first + mark_line("60", print, print, "700", print, "N"), 2,
       "has fingerprints that do not fit its offset"},
      {first + mark_line("600", print, "600:f53c478a", "700", print, "N"), 2,
       "has fingerprints that do not fit its offset"},
      {first + mark_line("600", print, print, "500", print, "N"), 2,
       "says wrongly how far the log was looked at"},
      {first + mark_line("600", print, print, "700", print, "/b/100%2"), 2,
       "names its log with a % that stands for nothing"},
      {"QLX_MORV log marks 1\r\n1 600 " + print + " " + print + " -\r\n1 600 " + print + " " +
           print + " -\r\n",
       3, "has a slot that is not one of 1 to 9, or that another line has"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.text);
    const MarksReading reading = parse_marks(r.text);
    EXPECT_FALSE(reading.marks);
    EXPECT_EQ(reading.line, r.line);
    EXPECT_EQ(reading.problem, r.problem);
  }
  std::string too_many = first;
  for (std::size_t i = 0; i <= kMarksKept; ++i) too_many += mark;
  EXPECT_EQ(parse_marks(too_many).line, kMarksKept + 2);
}

TEST(LogMarksText, FingerprintsTellBytesApart) {
  EXPECT_EQ(fingerprint_of("12:00 Login: Ann"), fingerprint_of("12:00 Login: Ann"));
  EXPECT_NE(fingerprint_of("12:00 Login: Ann"), fingerprint_of("12:00 Login: Bob"));
  // The explicit length 3 keeps the zero byte, which a plain C string would lose.
  EXPECT_NE(fingerprint_of("ab"), fingerprint_of(std::string("ab\0", 3)));
}

}  // namespace
}  // namespace qlx
