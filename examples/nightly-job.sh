#!/bin/sh
# The nightly job of a board: GET adds the logons that the board's logs got since the last
# GET to SPEEDATA.TXT, then BLT writes the bulletins from it. The logs are never emptied:
# with QLX_LOG_MARKS=1 each GET remembers how far it has taken each log (in
# \QLX_PROG\LOGMARKS.DAT) and reads on from there, so every logon counts exactly once,
# also on a night that fails, is killed or overlaps another run.
#
#   QLX_DRIVE=/srv/bbs examples/nightly-job.sh >> /srv/bbs/nightly.log 2>&1
#
# qlx_morv is taken from the PATH. The exit status is that of the first run that failed
# (1: it stopped with a message, 2: it said that something failed), else 0.
QLX_LOG_MARKS=1
QLX_EXIT_STATUS=1
export QLX_LOG_MARKS QLX_EXIT_STATUS

status=0
qlx_morv GET || status=$?
qlx_morv BLT || { failed=$?; [ "$status" -ne 0 ] || status=$failed; }
exit "$status"
