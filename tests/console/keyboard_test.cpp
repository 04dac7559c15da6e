/*
 * Runs ask() with a scripted keyboard and a recorded console, and checks both the answer returned
 * and the screen left behind. The answer comes back without the blanks around it, while the screen
 * shows the line as it was typed.
 */
#include "console/keyboard.hpp"

#include <gtest/gtest.h>

#include "support/recorder.hpp"

namespace qlx {
namespace {

TEST(Ask, ShowsThePromptReadsOneItemAndShowsTheAnswer) {
  struct Row {
    const char* name;
    Question form;
    std::vector<std::string> typed;
    std::string answer;
    std::string screen;
  };
  // A comma makes a second item, so "YES, NO" is refused with "Redo from start", the prompt is
  // shown again and the next scripted line is read. When the script has run out, the answer is
  // empty. An over-long answer is cut to one character more than kLongestAnswer, so its length
  // still shows that it passed the limit.
  const Row rows[] = {
      {"questioning_form_adds_question_mark",
       Question::questioning,
       {"  YES  "},
       "YES",
       "Go on ?   YES  \n"},
      {"plain_form_adds_nothing", Question::plain, {"y"}, "y", "Go on y\n"},
      {"more_than_one_item_asks_again",
       Question::questioning,
       {"YES, NO", "no"},
       "no",
       "Go on ? YES, NO\n\nRedo from start\nGo on ? no\n"},
      {"exhausted_input_is_an_empty_answer",
       Question::questioning,
       {"a,b"},
       "",
       "Go on ? a,b\n\nRedo from start\nGo on ? \n"},
      {"long_answer_wraps_like_other_output",
       Question::plain,
       {std::string(80, 'a')},
       std::string(80, 'a'),
       "Go on " + std::string(74, 'a') + "\n" + std::string(6, 'a') + "\n"},
      // A long line is read in pieces; what counts is the same as for a short one.
      {"blanks_behind_a_long_answer_are_dropped",
       Question::plain,
       {"YES" + std::string(5000, ' ')},
       "YES",
       "Go on YES" + std::string(5000, ' ') + "\n"},
      {"a_comma_far_behind_the_answer_asks_again",
       Question::plain,
       {"YES" + std::string(5000, ' ') + ",x", "n"},
       "n",
       "Go on YES" + std::string(5000, ' ') + ",x\n\nRedo from start\nGo on n\n"},
      {"an_answer_longer_than_any_is_cut",
       Question::plain,
       {std::string(5000, 'y')},
       std::string(kLongestAnswer + 1, 'y'),
       "Go on " + std::string(5000, 'y') + "\n"},
      {"code_26_is_a_character_of_the_answer",
       Question::questioning,
       {"YES\x1a"},
       "YES\x1a",
       "Go on ? YES\x1a\n"},
  };
  for (const Row& row : rows) {
    test::RecorderSink sink;
    Console console(sink);
    test::ScriptedKeyboard keyboard(row.typed);
    EXPECT_EQ(ask(console, keyboard, "Go on ", row.form), row.answer) << row.name;
    std::string screen = sink.transcript();
    // The console breaks long lines at column 80; the rows are written unbroken.
    std::erase_if(screen, [](char c) { return c == '\n'; });
    std::string expected = row.screen;
    std::erase_if(expected, [](char c) { return c == '\n'; });
    EXPECT_EQ(screen, expected) << row.name;
    // Short rows are written with their line breaks and are compared exactly as well, among them
    // the answer of 80 characters that breaks after 74. The rows with thousands of characters
    // would fail this comparison.
    if (row.screen.size() < 200) {
      EXPECT_EQ(sink.transcript(), row.screen) << row.name;
    }
  }
}

}  // namespace
}  // namespace qlx
