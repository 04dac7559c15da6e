#!/usr/bin/env python3
"""Derives the expected bulletin files of the golden cases from the layout rules alone.

Written apart from the program, step by step as the bulletin's layout is laid down: one
counting pass per active class, every output step on its own, a file that cannot be
created failing each step and emptying the key in hand. Run it from anywhere; it writes
golden/<case>/BULL3 and golden/<case>/BULL3.GR beside itself. The cases mirror those of
bulletin_golden_test.cpp.
"""
import os
import struct
from decimal import Decimal, ROUND_HALF_UP, ROUND_HALF_EVEN

FULL, UPPER, LOWER, LEFT, RIGHT, DOUBLE = b"\xdb", b"\xdf", b"\xdc", b"\xdd", b"\xde", b"\xcd"
ESC = b"\x1b"
VERSION = b"QLX_MORV 2.10"
DATE = b"22.12.2026"
TIME = b"10:30"


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def number_text(x):
    assert x >= 0 and x == int(x) and x < 10_000_000
    return b" " + str(int(x)).encode()


def pattern_text(x):
    value = Decimal(x).quantize(Decimal("0.01"), rounding=ROUND_HALF_UP)
    whole, decimals = f"{value:.2f}".split(".")
    if len(whole) > 3:
        return b"%" + f"{value:.2f}".encode()
    return whole.rjust(3).encode() + b"." + decimals.encode()


def board():
    lines = ["01.01.1997", "Night Harbour", "1", "BULL3", "1;33;44m", "44m",
             "CALLS1.LOG", "CALLS2.LOG", "-", "-", "-", "-", "-", "-", "-",
             "local", "1;37", "2400", "0;36", "9600", "1;36", "14400", "1;32", "28800", "1;35"]
    while len(lines) < 45:
        lines += ["-", "0;37"]
    return lines


class Tally:
    def __init__(self):
        self.key = b""  # the text in hand: a failing step empties it
        self.colour = b""
        self.count = 0.0
        self.total = 0.0
        self.counted = 0.0
        self.top = 0.0
        self.top_key = b""


class Channel:
    """One bulletin file: a column counter, and every step failing when it is not open."""

    def __init__(self, tally, is_open):
        self.tally, self.is_open, self.data, self.column = tally, is_open, bytearray(), 1

    def text(self, piece):
        if not self.is_open:
            self.tally.key = b""
            return
        for byte in piece:
            self.data.append(byte)
            if byte == 13:
                self.column = 1
            elif byte >= 32:
                self.column += 1

    def line_end(self):
        self.text(b"\r\n")

    def tab_to(self, n):
        target = (max(n, 1) - 1) % 255 + 1
        if self.column <= target:
            self.text(b" " * (target - self.column))
        else:
            self.line_end()
            self.text(b" " * (target - 1))

    def spaces(self, n):
        if n > 0:
            self.text(b" " * (n % 255))

    def number(self, x):
        self.text(number_text(x) + b" ")


def derive(lines, data, plain_open=True, colour_open=True):
    cfg = [line.encode("latin-1") for line in lines]
    since, name, spacer = cfg[0], cfg[1], float(Decimal(lines[2]))
    text_colour, back = cfg[4], cfg[5]
    slots = [(cfg[15 + 2 * k], cfg[16 + 2 * k]) for k in range(15)]
    items = [d.encode("latin-1") for d in data] if data is not None else None

    t = Tally()
    plain, colour = Channel(t, plain_open), Channel(t, colour_open)
    csi = ESC + b"["
    reset = csi + b"0m"
    top_rule, bottom_rule, double_rule = UPPER * 76, LOWER * 76, DOUBLE * 15
    header_colour = csi + text_colour[:4] + b";" + back

    def empty_row():
        plain.text(b" " + LEFT)
        plain.spaces(76)
        plain.text(RIGHT)
        plain.line_end()
        colour.text(b" " + LEFT)
        colour.text(csi)
        colour.text(back)
        colour.spaces(76)
        colour.text(reset)
        colour.text(RIGHT)
        colour.line_end()

    # Head.
    colour.text(csi), colour.text(b"2J"), colour.line_end()
    for piece in (b" " + FULL, top_rule, FULL):
        plain.text(piece)
    plain.line_end()
    for piece in (b" " + FULL, csi, b"44m", top_rule, FULL, reset):
        colour.text(piece)
    colour.line_end()
    for piece in (b" " + FULL + b" Speeds at ", name, b" since: ", since):
        plain.text(piece)
    plain.tab_to(78 - len(VERSION))
    plain.text(VERSION), plain.text(b" " + FULL), plain.line_end()
    for piece in (b" " + FULL, csi, b"1;44m", b" Speeds at ", name, b" since: ", since):
        colour.text(piece)
    colour.tab_to(84 - len(VERSION))
    for piece in (csi, b"0;44m", VERSION, b" " + FULL, reset):
        colour.text(piece)
    colour.line_end()
    for piece in (b" " + FULL, bottom_rule, FULL):
        plain.text(piece)
    plain.line_end()
    for piece in (b" " + FULL, csi, b"44m", bottom_rule, FULL, reset):
        colour.text(piece)
    colour.line_end()
    empty_row()
    plain.text(b" " + LEFT), plain.spaces(4), plain.text(b"Bps"), plain.spaces(3)
    plain.text(b"Logons"), plain.spaces(3), plain.text(b"%"), plain.spaces(4)
    plain.text(double_rule), plain.text(b" [ GRAPHICAL VIEW ] "), plain.text(double_rule)
    plain.spaces(2), plain.text(RIGHT), plain.line_end()
    colour.text(b" " + LEFT), colour.text(header_colour), colour.spaces(4), colour.text(b"Bps")
    colour.spaces(3), colour.text(b"Logons"), colour.spaces(3), colour.text(b"%")
    colour.spaces(4), colour.text(csi), colour.text(text_colour), colour.text(double_rule)
    colour.text(b" [ GRAPHICAL VIEW ] "), colour.text(double_rule), colour.text(csi)
    colour.text(back), colour.spaces(2), colour.text(reset), colour.text(RIGHT)
    colour.line_end()

    def class_row():
        row_colour = csi + t.colour + b";" + back
        count_text = number_text(t.count)
        percentage = f32(f32(100.0 * t.count) / t.total)
        bar_length = int(percentage / 2)
        remainder = f32(percentage - 2 * bar_length)
        half = b"" if remainder < 0.5 else (FULL if remainder > 1.5 else LEFT)
        if t.key == b"":
            return
        plain.text(b" " + LEFT)
        plain.tab_to(10 - len(t.key))
        plain.text(t.key)
        plain.tab_to(18 - len(count_text))
        plain.number(t.count)
        plain.tab_to(19)
        plain.text(pattern_text(percentage)), plain.text(b"  ")
        plain.text(FULL * bar_length), plain.text(half)
        plain.tab_to(79)
        plain.text(RIGHT), plain.line_end()
        colour.text(b" " + LEFT), colour.text(row_colour)
        colour.tab_to(19 - len(t.key))
        colour.text(t.key)
        colour.tab_to(27 - len(count_text))
        colour.number(t.count)
        colour.tab_to(28)
        colour.text(pattern_text(percentage)), colour.text(b"  ")
        colour.text(FULL * bar_length), colour.text(half)
        colour.tab_to(88)
        colour.text(reset), colour.text(RIGHT), colour.line_end()

    # Classes, one pass each.
    t.total = 0.0
    if spacer < 1:
        empty_row()
    for key, speed_colour in slots:
        if key.startswith(b"-"):
            continue
        t.key, t.colour = key, speed_colour
        t.count, t.total = 0.0, 0.0
        for item in items or []:
            if item == t.key:
                t.count = f32(t.count + 1)
            t.total = f32(t.total + 1)
        t.counted = f32(t.counted + t.count)
        if t.count == 0:
            continue
        i = 1
        while i <= spacer:
            empty_row()
            i += 1
        class_row()
        if t.count > t.top:
            t.top, t.top_key = t.count, t.key
    empty_row()

    # Summary.
    summary = (b"There is" + number_text(t.total) + b" logons on " + name +
               b" - Most used speed: " + t.top_key + b"bps")
    if t.counted < t.total:
        summary = b" Unrecognized or disabled speeds found among the data. Please tell SysOp! "
    half_even = lambda x: int(Decimal(x).quantize(Decimal(1), rounding=ROUND_HALF_EVEN))
    p = half_even(41 - len(summary) / 2)
    c = half_even(50 - len(summary) / 2)
    plain.text(b" " + LEFT), plain.tab_to(p), plain.text(summary), plain.tab_to(79)
    plain.text(RIGHT), plain.line_end()
    colour.text(b" " + LEFT), colour.text(csi), colour.text(text_colour), colour.tab_to(c)
    colour.text(summary), colour.tab_to(88), colour.text(reset), colour.text(RIGHT)
    colour.line_end()
    plain.text(b" " + UPPER * 47 + b" Updated: " + DATE + b" - " + TIME + b" " + UPPER * 2)
    plain.line_end()
    colour.text(b" " + UPPER * 47), colour.text(csi), colour.text(b"1m Updated: " + DATE)
    colour.text(b" - " + TIME), colour.text(csi), colour.text(b"0m " + UPPER * 2)
    colour.line_end()
    return (bytes(plain.data) if plain_open else None,
            bytes(colour.data) if colour_open else None)


def with_lines(changes):
    lines = board()
    for number, text in changes.items():
        lines[number - 1] = text
    return lines


def repeat(*blocks):
    data = []
    for value, times in blocks:
        data += [value] * times
    return data


NORMAL = repeat(("2400", 2), ("local", 3), ("14400", 8), ("2400", 3), ("28800", 4))
OFF = {16 + 2 * k: "-" for k in range(15)}

CASES = {
    "normal": (with_lines({}), NORMAL),
    "warning": (with_lines({}), NORMAL + ["1200", ""]),
    "spacer_0": (with_lines({3: "0"}), NORMAL),
    "spacer_1.5": (with_lines({3: "1.5"}), NORMAL),
    "spacer_2": (with_lines({3: "2"}), NORMAL),
    "full_class": (with_lines({}), repeat(("2400", 7))),
    "half_glyphs": (with_lines({}), repeat(("28800", 387), ("local", 1), ("2400", 2),
                                          ("9600", 4), ("14400", 6))),
    "almost_full": (with_lines({}), repeat(("2400", 249), ("local", 1))),
    "key_of_8": (with_lines({20: "12345678"}), repeat(("12345678", 2), ("2400", 3))),
    "long_title": (with_lines({1: "the very first day of it all",
                               2: "The Long Named Harbour Board"}), NORMAL),
    "equal_top": (with_lines({}), repeat(("14400", 4), ("2400", 4), ("local", 2))),
    "duplicate_keys": (with_lines({22: "2400", 23: "1;31"}),
                       repeat(("2400", 3), ("local", 1), ("1200", 2))),
    "empty_key": (with_lines({20: ""}), repeat(("", 3), ("2400", 2), ("local", 1))),
    "no_active_slot": (with_lines(OFF), repeat(("2400", 3))),
    "no_data": (with_lines({}), []),
    "text_colour_5": (with_lines({5: "1;33m"}), NORMAL),
}

FAILING = {
    # The plain bulletin cannot be created: only the colour bulletin is written.
    "unwritable_plain": (with_lines({}), NORMAL),
    "unwritable_plain_spacer_0": (with_lines({3: "0"}), NORMAL),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, (lines, data) in list(CASES.items()) + list(FAILING.items()):
        plain, colour = derive(lines, data, plain_open=name not in FAILING)
        folder = os.path.join(here, name)
        os.makedirs(folder, exist_ok=True)
        for file_name, content in (("BULL3", plain), ("BULL3.GR", colour)):
            if content is not None:
                with open(os.path.join(folder, file_name), "wb") as out:
                    out.write(content)


if __name__ == "__main__":
    main()
