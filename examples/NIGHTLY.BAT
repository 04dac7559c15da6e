@ECHO OFF
REM The nightly job of a board on Windows: GET adds the logons that the board's logs got
REM since the last GET to SPEEDATA.TXT, then BLT writes the bulletins from it. The logs are
REM never emptied: with QLX_LOG_MARKS=1 each GET remembers how far it has taken each log (in
REM \QLX_PROG\LOGMARKS.DAT) and reads on from there, so every logon counts exactly once.
REM
REM   C:\QLX\NIGHTLY.BAT >> C:\QLX\NIGHTLY.LOG
REM
REM qlx_morv.exe is taken from the folder of this file, the board from the current drive
REM (or QLX_DRIVE). The exit status is that of the first run that failed (1: it stopped with
REM a message, 2: it said that something failed), else 0.
SETLOCAL
SET QLX_LOG_MARKS=1
SET QLX_EXIT_STATUS=1
"%~dp0qlx_morv.exe" GET
SET STATUS=%ERRORLEVEL%
"%~dp0qlx_morv.exe" BLT
IF %STATUS% EQU 0 SET STATUS=%ERRORLEVEL%
EXIT /B %STATUS%
