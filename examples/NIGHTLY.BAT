@ECHO OFF
REM The nightly job of a board on Windows: GET adds the logons that the board's logs got
REM since the last GET to SPEEDATA.TXT, then BLT writes the bulletins from it. The logs are
REM never emptied: with QLX_LOG_MARKS=1 each GET remembers how far it has taken each log (in
REM \QLX_PROG\LOGMARKS.DAT) and reads on from there, so every logon counts exactly once.
REM
REM   C:\QLX\NIGHTLY.BAT >> C:\QLX\NIGHTLY.LOG 2>&1
REM
REM qlx_morv.exe is taken from the folder of this file, the board from the current drive
REM (or QLX_DRIVE). The log tells the night: its first line the date and time (ISO 8601,
REM local time), its last lines how many speeds GET added (the values of SPEEDATA.TXT
REM before and after), whether BLT wrote the bulletins, and the exit status: that of the
REM first run that failed (1: it stopped with a message, 2: it said that something failed),
REM else 0.
SETLOCAL
SET QLX_LOG_MARKS=1
SET QLX_EXIT_STATUS=1
SET SPEEDS=\QLX_PROG\SPEEDATA.TXT
IF DEFINED QLX_DRIVE SET SPEEDS=%QLX_DRIVE%\QLX_PROG\SPEEDATA.TXT

CALL :NOW
SET ROOT=%CD:~0,2%\
IF DEFINED QLX_DRIVE SET ROOT=%QLX_DRIVE%
ECHO == qlx_morv nightly job, %NOW%, drive root %ROOT%
CALL :VALUES
SET BEFORE=%VALUES%
"%~dp0qlx_morv.exe" GET
SET STATUS=%ERRORLEVEL%
CALL :VALUES
SET AFTER=%VALUES%
"%~dp0qlx_morv.exe" BLT
SET BLT=%ERRORLEVEL%
IF %STATUS% EQU 0 SET STATUS=%BLT%

CALL :NOW
SET /A ADDED=AFTER-BEFORE
ECHO == %NOW%: GET added %ADDED% speeds to SPEEDATA.TXT (%BEFORE% values before, %AFTER% after).
IF %BLT% EQU 0 (ECHO == BLT wrote the bulletins.) ELSE (ECHO == BLT did not write ready bulletins ^(exit status %BLT%^).)
ECHO == Exit status %STATUS%.
EXIT /B %STATUS%

REM The date and time now as yyyy-mm-ddThh:mm:ss, from wmic, else from PowerShell (newer
REM Windows lacks wmic).
:NOW
SET NOW=
FOR /F "skip=1 tokens=1 delims=. " %%I IN ('wmic os get localdatetime 2^>NUL') DO IF NOT DEFINED NOW SET NOW=%%I
IF DEFINED NOW (
  SET NOW=%NOW:~0,4%-%NOW:~4,2%-%NOW:~6,2%T%NOW:~8,2%:%NOW:~10,2%:%NOW:~12,2%
  GOTO :EOF
)
FOR /F "delims=" %%I IN ('powershell -NoProfile -Command "Get-Date -Format s" 2^>NUL') DO SET NOW=%%I
IF NOT DEFINED NOW SET NOW=%DATE% %TIME%
GOTO :EOF

REM The values of SPEEDATA.TXT: its lines, as FIND counts them; where FIND cannot count
REM (wine's), its lines that hold something, as FOR counts them.
:VALUES
SET VALUES=0
IF NOT EXIST "%SPEEDS%" GOTO :EOF
FOR /F %%N IN ('TYPE "%SPEEDS%" ^| FIND /C /V "" 2^>NUL') DO SET VALUES=%%N
SET NOT_A_COUNT=
FOR /F "delims=0123456789" %%X IN ("%VALUES%") DO SET NOT_A_COUNT=%%X
IF NOT DEFINED NOT_A_COUNT GOTO :EOF
SET VALUES=0
FOR /F "usebackq delims=" %%L IN ("%SPEEDS%") DO SET /A VALUES+=1
GOTO :EOF
