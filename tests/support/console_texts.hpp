// The program's fixed console texts, as the tests expect them. A text named k...Lines is a
// block of whole lines, each ended with "\n"; every other text is one line without its end.
#pragma once

#include <string>
#include <vector>

namespace qlx::test {

// The lines as the console shows them: each ended with "\n".
inline std::string console_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The version line, which stands first in the lines of every stop.
inline const std::string kVersionLine = "QLX_MORV 2.10";

// Every command but CHK stops so when INI_MORV.TXT cannot be read.
inline const std::string kNoConfiguration =
    "; I've not found a file called INI_MORV.TXT in your \\QLX_PROG directory.";
inline const std::string kConfigurationStopLines = console_lines({kVersionLine, kNoConfiguration});
// What standard error adds to the line of a configuration that cannot be read, before the
// place of the starter configuration, which depends on the system.
inline const std::string kStarterNote = "; a starter configuration with a note on each item is ";

// GET: what it tells first, and its closing lines.
inline const std::string kGetReportLines = console_lines(
    {" QLX_MORV report:", " If you already have a SPEEDATA.TXT, I'll add the speeds to that file.",
     " If you don't have this file, I'll create a new one."});
inline const std::string kAllAdded = " All speeds successfully added to a file named SPEEDATA.TXT";
inline const std::string kNotRecorded =
    " Some logons could not be recorded: TMPSPEED.DAT could not be written.";
inline const std::string kOthersAdded = " The other speeds were added to a file named SPEEDATA.TXT";
inline const std::string kNoneAdded = " Not one of them could be added to SPEEDATA.TXT.";
inline const std::string kLeftAsItWas =
    " Not all speeds could be added to SPEEDATA.TXT, so it is left as it was.";
inline const std::string kCheckSpeedData =
    " Not all speeds could be added to SPEEDATA.TXT; please check that file.";
inline const std::string kKeptForNextRun =
    " The speeds are kept in TMPSPEED.DAT and will be added by the next GET.";
// With log marks, when the speeds could not be moved.
inline const std::string kTakenAgain = " The next GET takes these logons from the logs again.";
inline const std::string kDeleteByHand =
    " TMPSPEED.DAT could not be deleted; delete it before the next GET.";
// The last line of GET's stop when LOGMARKS.DAT cannot be read.
inline const std::string kMarksNotRead =
    " Nothing has been changed. To count every log again from its start, delete it.";
// The last line of GET's stop when what an unfinished run left cannot be set right.
inline const std::string kLookAtTheFiles =
    " Please look at SPEEDATA.TXT, TMPSPEED.DAT and TMPSPEED.MOV in \\QLX_PROG.";

// BLT.
inline const std::string kBulletinReady = " Your new bulletin is now ready for use..... ";
inline std::string bulletin_not_written(const std::string& file) {
  return " I could not write the bulletin file " + file + ". ";
}

// CHK's stops.
inline const std::string kNumbersNotWritten =
    " The line-numbers could not be written to SPEEDATA.TMP in full.";
inline const std::string kCopyLeftAsItWas = " Your SPEEDATA.CHK has been left as it was.";
inline const std::string kHalted = " Program halted.....";
inline const std::string kInternalError =
    " Err: #193 - Report this error to VORNHOLT a soon as possible";

// RST: the question, and what follows the answer.
inline const std::string kResetQuestionLines = console_lines({
    "",
    " Warning: This will delete your SPEEDATA.TXT ",
    "",
    " Are you absolutely sure that this is your intension, since theres no way back??",
    "?",
    " If so, type YES in capital letters. All other responses will cancel the request",
    "!",
    "",
});
inline const std::string kResetDeleted =
    " Now I've deleted the SPEEDATA.TXT file. All speeds are now equal to 0";
inline const std::string kResetAborted =
    " Procedure aborted, or you typed ~yes~, and that's not CAPITAL letters!";
inline const std::string kResetKept =
    " I could not delete the SPEEDATA.TXT file. All speeds have been kept.";

}  // namespace qlx::test
