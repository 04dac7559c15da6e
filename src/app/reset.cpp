/*
 * Deletes the speed data file once the user has confirmed it at the keyboard. The order is
 * warning, question, lock, removal, so the lock is not held while the user is still thinking.
 */
#include "app/reset.hpp"

#include "config/board_files.hpp"
#include "console/keyboard.hpp"
#include "files/files.hpp"
#include "run/run_lock.hpp"

namespace qlx {
namespace {

void say(Console& console, std::string_view line) {
  console.text(line);
  console.line_end();
}

}  // namespace

void reset_speed_data(RunContext& run) {
  Console& console = run.console;
  console.line_end();
  console.set_colour(15, 4);
  say(console, " Warning: This will delete your SPEEDATA.TXT ");
  // Ends the colours of the warning line before the text that follows.
  console.set_colour(15, 0);
  console.line_end();
  say(console, " Are you absolutely sure that this is your intension, since theres no way back???");
  say(console, " If so, type YES in capital letters. All other responses will cancel the request!");
  console.beep();
  console.beep();
  console.line_end();

  // An empty answer, which ask gives when no line holds a single item, cancels just as "yes" does.
  const std::string answer =
      ask(console, run.keyboard, "Do you wish to continue ", Question::questioning);
  console.line_end();
  if (answer != "YES") {
    say(console, " Procedure aborted, or you typed ~yes~, and that's not CAPITAL letters!");
    return;
  }
  // Not while a GET adds to the file.
  RunLock lock;
  // The lock is a local of the whole function, so it still exists during the removal below.
  RunContext::end_if(lock.take(run, ".", "\\QLX_PROG"));
  // A missing file is no loss, the speeds are 0 either way; a file that stays is one.
  if (const Outcome<RemoveResult> removed = run.files.remove(kSpeedDataFile); !removed) {
    say(console, " I could not delete the SPEEDATA.TXT file. All speeds have been kept.");
    run.tell_failure("cannot delete " + resolved_name(kSpeedDataFile) + ": " + removed.reason());
    return;
  }
  // Also reached when there was no file, as the result is tested for failure and not for which
  // RemoveResult it holds.
  say(console, " Now I've deleted the SPEEDATA.TXT file. All speeds are now equal to 0");
}

}  // namespace qlx
