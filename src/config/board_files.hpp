// The names of the files the program keeps, read or makes itself. Names that the operator
// chooses (the logs, the bulletin) come from the configuration instead.
#pragma once

namespace qlx {

// In the work directory, at the root of the drive.
inline constexpr const char* kWorkDirectory = "QLX_PROG";
inline constexpr const char* kConfigurationFile = "INI_MORV.TXT";
inline constexpr const char* kSpeedDataFile = "SPEEDATA.TXT";       // every speed GET has kept
inline constexpr const char* kTemporarySpeedFile = "TMPSPEED.DAT";  // GET's speeds on the way
inline constexpr const char* kMoveRecordFile = "TMPSPEED.MOV";  // while they move to SPEEDATA.TXT
// How far GET has taken each log (with log marks on), and the next marks while they are
// written.
inline constexpr const char* kLogMarksFile = "LOGMARKS.DAT";
inline constexpr const char* kNewLogMarksFile = "LOGMARKS.NEW";

// The lock file of the Windows program, with which runs keep out of each other.
inline constexpr const char* kLockFile = "QLX_MORV.LCK";

// Every file the program keeps in the work directory: no name of the configuration may
// stand for one of them.
inline constexpr const char* kProgramFiles[] = {
    kSpeedDataFile, kTemporarySpeedFile, kMoveRecordFile, kConfigurationFile,
    kLogMarksFile,  kNewLogMarksFile,    kLockFile,
};

// In the directory where CHK is started.
inline constexpr const char* kCopyFile = "SPEEDATA.CHK";     // the operator's copy
inline constexpr const char* kScratchFile = "SPEEDATA.TMP";  // what a step writes
inline constexpr const char* kResultFile = "SPEEDATA.ERR";   // what is left, and the report

}  // namespace qlx
