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
  };
  for (const Row& row : rows) {
    test::RecorderSink sink;
    Console console(sink);
    test::ScriptedKeyboard keyboard(row.typed);
    EXPECT_EQ(ask(console, keyboard, "Go on ", row.form), row.answer) << row.name;
    EXPECT_EQ(sink.transcript(), row.screen) << row.name;
  }
}

}  // namespace
}  // namespace qlx
