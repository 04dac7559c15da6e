/*
 * Runs ask against a scripted keyboard and a console that writes into a recorder. Each test but
 * the last compares the returned answer, and all compare the full transcript, so prompt, echo and
 * line breaks count too.
 */
#include "textio/keyboard.hpp"

#include <gtest/gtest.h>

#include "support/recorder.hpp"

namespace qlx {
namespace {

using test::RecorderSink;
using test::ScriptedKeyboard;

// The answer comes back without its outer blanks, while the transcript keeps them as typed.
TEST(Ask, QuestioningFormAddsQuestionMarkAndShowsTheAnswer) {
  RecorderSink sink;
  Console console(sink);
  ScriptedKeyboard keyboard({"  YES  "});
  EXPECT_EQ(ask(console, keyboard, "Do you wish to continue ", Question::questioning), "YES");
  EXPECT_EQ(sink.transcript(), "Do you wish to continue ?   YES  \n");
}

TEST(Ask, PlainFormAddsNothing) {
  RecorderSink sink;
  Console console(sink);
  ScriptedKeyboard keyboard({"y"});
  EXPECT_EQ(ask(console, keyboard, "Numbers (y/N) ", Question::plain), "y");
  EXPECT_EQ(sink.transcript(), "Numbers (y/N) y\n");
}

// The comma makes two items, so the whole question is put again and the next scripted line answers
// it.
TEST(Ask, MoreThanOneItemIsRefusedWithRedoFromStart) {
  RecorderSink sink;
  Console console(sink);
  ScriptedKeyboard keyboard({"YES, NO", "no"});
  EXPECT_EQ(ask(console, keyboard, "Go on ", Question::questioning), "no");
  EXPECT_EQ(sink.transcript(), "Go on ? YES, NO\n\nRedo from start\nGo on ? no\n");
}

// The only line is refused, and the second asking finds the script used up.
TEST(Ask, ExhaustedInputIsAnEmptyAnswerAndDoesNotLoop) {
  RecorderSink sink;
  Console console(sink);
  ScriptedKeyboard keyboard({"a,b"});
  EXPECT_EQ(ask(console, keyboard, "Go on ", Question::questioning), "");
  EXPECT_EQ(sink.transcript(), "Go on ? a,b\n\nRedo from start\nGo on ? \n");
}

TEST(Ask, LongAnswerWrapsLikeOtherOutput) {
  RecorderSink sink;
  Console console(sink);
  ScriptedKeyboard keyboard({std::string(80, 'a')});
  ask(console, keyboard, "Q ", Question::plain);
  // The prompt takes 2 of the 80 columns, so 78 letters fit and the last 2 wrap.
  EXPECT_EQ(sink.transcript(), "Q " + std::string(78, 'a') + "\naa\n");
}

}  // namespace
}  // namespace qlx
