#!/usr/bin/env python3
"""Runs two builds of the program on the same generated boards and compares every result.

Each board has a random configuration (speed keys that values equal and that none does,
switched-off and empty ones, keys longer than a word, quoted keys with blanks and commas),
random speed data (blanks, tabs, quotes, commas, every line-end form, empty lines, NUL
bytes, end-of-file marks, lines longer than the read buffer) and random logs. On each board
both programs run GET (console and SPEEDATA.TXT, which may be there already), BLT (console
and both bulletins) and CHK with the answers n and y (console, SPEEDATA.ERR and what is
left of the other checker files), at the same fixed time, and every pair must be the same
to the byte.

    tests/stress/differential.py OLD_PROGRAM NEW_PROGRAM [--boards N] [--seed S] [--keep DIR]

Exit status 0 when all results are the same, 1 when some differ (the first boards that
differ are kept and named), 2 when something could not be run.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

# A whole minute from the start of the runs to the next: a run that takes a few seconds
# shows the same time in every build.
FIXED_TIME = "2026-12-24 12:34:00"
LINE_ENDS = [b"\r\n"] * 8 + [b"\r", b"\n", b"\n\r", b","]
SPEEDS = [b"300", b"1200", b"2400", b"9600", b"14400", b"28800", b"33600", b"local"]
OTHER_VALUES = [b"LOCAL", b"0", b"99", b"115200", b"1E+07", b"2401", b"96OO", b"", b"a b",
                b"Line      1 - 2400", b"a long value of some length"]


def pick_value(rng):
    if rng.random() < 0.8:
        return rng.choice(SPEEDS)
    if rng.random() < 0.5:
        return rng.choice(OTHER_VALUES)
    return str(rng.randrange(10 ** rng.randrange(1, 12))).encode()


def decorate(rng, value, quotes=True):
    """A value as an operator's editor or a damaged file may leave it."""
    roll = rng.random()
    if not quotes and 0.12 <= roll < 0.24:
        roll = 0.5
    if roll < 0.04:
        value = b" " * rng.randrange(1, 3) + value
    elif roll < 0.07:
        value = b"\t" + value
    elif roll < 0.10:
        value = value + b" " * rng.randrange(1, 3)
    elif roll < 0.12:
        value = value + b"\t"
    elif roll < 0.15:
        value = b'"' + value + b'"'
    elif roll < 0.16:
        value = b'"' + value  # a quote that runs on
    elif roll < 0.18:
        value = value[:1] + b"\0" + value[1:]
    elif roll < 0.19:
        value = b' "' + value + b'" '
    elif roll < 0.20:
        value = b"\t\"" + value
    elif roll < 0.21:
        value = b'"' + value + b"," + pick_value(rng) + b'"'  # a quoted comma
    elif roll < 0.22:
        value = b'"' + value + rng.choice(LINE_ENDS) + pick_value(rng) + b'"'
    elif roll < 0.23:
        value = b'"' + value + b'"x'  # a character behind the closing quote
    return value


def speed_data(rng, size):
    quotes = rng.random() < 0.6  # without them, no item runs over its line when read back
    out = bytearray()
    if rng.random() < 0.05:
        out += b"\xef\xbb\xbf"
    while len(out) < size:
        roll = rng.random()
        if roll < 0.01:
            # A line longer than the read buffer.
            out += rng.choice([b"4", b"9", b"x", b" "]) * rng.randrange(60000, 160000)
        elif roll < 0.03:
            out += b"\r\n" * rng.randrange(1, 4)  # empty lines
        else:
            out += decorate(rng, pick_value(rng), quotes)
        out += rng.choice(LINE_ENDS)
    if rng.random() < 0.1:
        at = rng.randrange(len(out) + 1)
        out[at:at] = b"\x1a"
    if rng.random() < 0.2 and out:
        del out[-rng.randrange(1, min(3, len(out)) + 1):]  # no last line end
    return bytes(out)


def log_line(rng):
    time = b"%02d:%02d:%02d" % (rng.randrange(24), rng.randrange(60), rng.randrange(60))
    roll = rng.random()
    name = rng.choice([b"Ann Lee", b"Bo #17", b"Cy", b"Dee 2"])
    if roll < 0.3:
        line = time + b" Login: " + name + b" " + rng.choice(SPEEDS[:-1])
    elif roll < 0.35:
        line = time + b" Login: Sysop (local)"
    elif roll < 0.38:
        line = b"Login: " + name + b" 2400"
    elif roll < 0.40:
        line = b"00:15:00 Login: x " + rng.choice(SPEEDS[:-1])
    elif roll < 0.42:
        line = time + b" Login: " + b"7" * rng.randrange(1, 60)
    elif roll < 0.44:
        line = time + b" Node 1, Login: Ann, 14400"
    elif roll < 0.46:
        line = b'"' + time + b' Login: quoted 9600"'
    elif roll < 0.47:
        line = time + b" Login: \0" + b"9600"
    elif roll < 0.48:
        line = time + b" Login: " + b"z" * rng.randrange(60000, 140000) + b" 2400"
    elif roll < 0.50:
        line = b"7 Login:"
    elif roll < 0.55:
        line = time + b" Action: nothing (full) on line (loca) l)n:"
    else:
        line = time + b" Node 2: Downloaded FILES.BBS (12345 bytes), 2400 cps"
    return decorate(rng, line) if rng.random() < 0.2 else line


def log_text(rng, lines):
    out = bytearray()
    for _ in range(lines):
        out += log_line(rng) + rng.choice(LINE_ENDS)
    if rng.random() < 0.1:
        at = rng.randrange(len(out) + 1)
        out[at:at] = b"\x1a"
    return bytes(out)


def config_item(value):
    if value == b"" or any(c in value for c in b' ,"\t'):
        if b'"' in value:
            return value.replace(b'"', b"")
        return b'"' + value + b'"'
    return value


def configuration(rng, log_names):
    keys = list(rng.sample(SPEEDS, rng.randrange(0, len(SPEEDS) + 1)))
    for _ in range(rng.randrange(0, 8)):
        keys.append(rng.choice([b"-2400", b"-", b"", b"LOCAL", b"a b", b"24,00", b"99", b"2400",
                                b"a long value of some length", b"1E+07", b" 9600",
                                b"Line      1 - 2400"]))
    rng.shuffle(keys)
    keys = (keys + [b"-"] * 15)[:15]
    spacer = rng.choice([b"1", b"0", b"2", b"1.5", b"-1", b"0.5", b"3 rows"])
    items = [b"01.01.1997", rng.choice([b"Night Harbour", b"X", b"A board name of length"]),
             spacer, rng.choice([b"BULL3", b"BULLETIN"]), b"1;33;44m", b"44m"]
    slots = (log_names + [b"-"] * 9)[:9]
    rng.shuffle(slots)
    items += slots
    for key in keys:
        items += [config_item(key), rng.choice([b"1;32", b"0;36", b"1;37"])]
    return b"".join(item + b"\r\n" for item in items)


# The locale of the runs: in UTF-8 a pipe gets the console's text as UTF-8 from every build.
LOCALE = "C.UTF-8"


# libfaketime, preloaded by itself: the faketime wrapper makes a semaphore in /dev/shm under
# a name made of its process id, and stops when a killed run left one of that name.
FAKETIME_LIBRARIES = ["/usr/$LIB/faketime/libfaketime.so.1",
                      "/usr/local/lib/faketime/libfaketime.so.1",
                      "/usr/lib/faketime/libfaketime.so.1"]


def fixed_clock():
    """The settings that start the clock at FIXED_TIME, or None when libfaketime cannot."""
    for library in FAKETIME_LIBRARIES:
        env = dict(os.environ, LD_PRELOAD=library, FAKETIME="@" + FIXED_TIME)
        probe = subprocess.run(["date", "+%F %T"], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, check=False)
        if probe.stdout.decode().strip() == FIXED_TIME:
            return {"LD_PRELOAD": library, "FAKETIME": "@" + FIXED_TIME}
    return None


CLOCK = {}


def run(program, args, cwd, drive, answer=None):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LC_ALL": LOCALE, "TERM": "dumb",
           "QLX_DRIVE": drive}
    env.update(CLOCK)
    # The console is compared; standard error, which names failures with their reasons, is
    # not part of it.
    result = subprocess.run([program] + args, cwd=cwd, env=env,
                            input=answer, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            timeout=120, check=False)
    return result.returncode, result.stdout


def files_of(directory):
    found = {}
    for root, _, names in os.walk(directory):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, directory)] = f.read()
    return found


def make_board(rng, where):
    drive = os.path.join(where, "drive")
    work = os.path.join(drive, "QLX_PROG")
    os.makedirs(work)
    log_names = []
    for n in range(rng.randrange(0, 4)):
        name = b"LOG%d.LOG" % n
        with open(os.path.join(work, name.decode()), "wb") as f:
            f.write(log_text(rng, rng.randrange(0, 3000)))
        log_names.append(name)
    if rng.random() < 0.3:
        log_names.append(b"MISSING.LOG")
    if rng.random() < 0.1:
        log_names.append(b"")
    if log_names and rng.random() < 0.2:
        log_names.append(log_names[0])
    with open(os.path.join(work, "INI_MORV.TXT"), "wb") as f:
        f.write(configuration(rng, log_names))
    if rng.random() < 0.6:
        data = speed_data(rng, rng.randrange(0, 200000))
        if rng.random() < 0.2:
            data += b"\x1a" + b"junk after the mark"
        with open(os.path.join(work, "SPEEDATA.TXT"), "wb") as f:
            f.write(data)
    if rng.random() < 0.1:
        with open(os.path.join(work, "TMPSPEED.DAT"), "wb") as f:
            f.write(b"2400\r\n9600\r\nlocal\r\n")
    check = os.path.join(where, "check")
    os.makedirs(check)
    shutil.copy(os.path.join(work, "INI_MORV.TXT"), check)
    with open(os.path.join(check, "SPEEDATA.CHK"), "wb") as f:
        f.write(speed_data(rng, rng.randrange(0, 300000)))
    blt = os.path.join(where, "blt")
    shutil.copytree(drive, blt)
    with open(os.path.join(blt, "QLX_PROG", "SPEEDATA.TXT"), "wb") as f:
        f.write(speed_data(rng, rng.randrange(0, 300000)))


def results_of(program, board, side):
    """Every result of one program on a copy of the board."""
    where = os.path.join(side, "board")
    shutil.copytree(board, where, ignore=shutil.ignore_patterns("check"))
    results = {}
    drive = os.path.join(where, "drive")
    results["GET console"] = run(program, ["GET"], where, drive)
    for name, data in files_of(drive).items():
        results["GET " + name] = data
    blt = os.path.join(where, "blt")
    results["BLT console"] = run(program, ["BLT"], where, blt)
    for name, data in files_of(blt).items():
        results["BLT " + name] = data
    for answer in (b"n\n", b"y\n"):
        check = os.path.join(side, "check " + answer.decode().strip())
        shutil.copytree(os.path.join(board, "check"), check)
        results["CHK %s console" % answer.strip().decode()] = run(program, ["CHK"], check, drive,
                                                                  answer)
        for name, data in files_of(check).items():
            results["CHK %s %s" % (answer.strip().decode(), name)] = data
    return results


def remove_clocks_left_behind():
    """libfaketime keeps each process's clock in /dev/shm under its process id, and a process
    killed before its end leaves it there; once the ids have gone round, a new process of
    that id cannot start its clock, and its run would differ. What no process owns goes."""
    try:
        names = os.listdir("/dev/shm")
    except OSError:
        return
    for name in names:
        for prefix in ("faketime_shm_", "sem.faketime_sem_"):
            number = name[len(prefix):]
            if not name.startswith(prefix) or not number.isdigit():
                continue
            try:
                os.kill(int(number), 0)
            except ProcessLookupError:
                try:
                    os.remove(os.path.join("/dev/shm", name))
                except OSError:
                    pass
            except PermissionError:
                pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--boards", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1997)
    parser.add_argument("--keep", help="folder for the boards that differ")
    options = parser.parse_args()
    remove_clocks_left_behind()
    clock = fixed_clock()
    if clock is None:
        print("libfaketime is needed (scripts/tools.sh test installs it)", file=sys.stderr)
        return 2
    CLOCK.update(clock)
    keep = options.keep or tempfile.mkdtemp(prefix="qlx_differential.")
    differing = 0
    compared = 0
    with tempfile.TemporaryDirectory(prefix="qlx_boards.") as scratch:
        for index in range(options.boards):
            rng = random.Random(options.seed * 100003 + index)
            board = os.path.join(scratch, "board%d" % index)
            make_board(rng, board)
            old = results_of(os.path.abspath(options.old), board, os.path.join(scratch, "old"))
            new = results_of(os.path.abspath(options.new), board, os.path.join(scratch, "new"))
            compared += len(old)
            names = sorted(set(old) | set(new))
            differ = [name for name in names if old.get(name) != new.get(name)]
            if differ:
                differing += 1
                print("board %d differs in: %s" % (index, ", ".join(differ)))
                if differing <= 5:
                    shutil.copytree(board, os.path.join(keep, "board%d" % index))
            for folder in (board, os.path.join(scratch, "old"), os.path.join(scratch, "new")):
                shutil.rmtree(folder)
    print("%d boards, %d results compared, %d boards differ%s" %
          (options.boards, compared, differing,
           " (kept in %s)" % keep if differing else ""))
    if not differing and not options.keep:
        shutil.rmtree(keep, ignore_errors=True)
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
