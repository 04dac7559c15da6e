// The text of LOGMARKS.DAT: what is written reads back the same, and a text that is not
// one of marks (cut short, edited by hand) is taken for none.
#include "collect/log_marks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace qlx {
namespace {

TEST(LogMarksText, ReadsBackWhatWasWritten) {
  LogMarks marks;
  EXPECT_EQ(parse_marks(marks_text(marks)), marks);
  marks[0] =
      LogMark{20480, fingerprint_of(std::string(1024, 'a')), fingerprint_of("b\r\n"), "2049:1311"};
  marks[8] = LogMark{0, {}, {}, ""};
  const std::string text = marks_text(marks);
  EXPECT_EQ(text.substr(0, text.find("\r\n")), "QLX_MORV log marks 1");
  EXPECT_EQ(parse_marks(text), marks);
}

TEST(LogMarksText, WhatIsNoMarksTextIsRefused) {
  const std::string first = "QLX_MORV log marks 1\r\n";
  const std::string mark = "1 600 600:f53c478a44d97be1 600:f53c478a44d97be1 65024:10953090\r\n";
  ASSERT_TRUE(parse_marks(first + mark));
  const std::string refused[] = {
      "",
      "QLX_MORV log marks 1",             // cut short
      first + mark.substr(0, 30),         // a mark cut short
      "QLX_MORV log marks 2\r\n" + mark,  // another kind of file
      first + "0" + mark.substr(1),       // slot 0
      first + "10" + mark.substr(1),      // slot 10
      first + mark + mark,                // one slot twice
      first + "1 x 600:f53c478a44d97be1 600:f53c478a44d97be1 -\r\n",
      first + "1 600 2000:f53c478a44d97be1 600:f53c478a44d97be1 -\r\n",  // more than is hashed
      first + "1 600 600:f53c478a 600:f53c478a44d97be1 -\r\n",
      first + "1 600 600:f53c478a44d97be1 600:f53c478a44d97be1\r\n",  // no identity
      first + "1 600 600:f53c478a44d97be1 600:f53c478a44d97be1 - more\r\n",
      first + mark.substr(0, mark.size() - 2) + "\n",
  };
  for (const std::string& text : refused) EXPECT_FALSE(parse_marks(text)) << text;
}

TEST(LogMarksText, FingerprintsTellBytesApart) {
  EXPECT_EQ(fingerprint_of("12:00 Login: Ann"), fingerprint_of("12:00 Login: Ann"));
  EXPECT_NE(fingerprint_of("12:00 Login: Ann"), fingerprint_of("12:00 Login: Bob"));
  EXPECT_NE(fingerprint_of("ab"), fingerprint_of(std::string("ab\0", 3)));
}

}  // namespace
}  // namespace qlx
