#!/usr/bin/env python3
"""The line editor under a UTF-8 locale: accented, combining and wide (CJK) characters
are typed, moved over, inserted before and erased whole, and the cursor stands where the
screen shows it (a wide character two cells, a combining one none, a byte that is not
UTF-8 one); the history brings such lines back, a line of several rows keeps its wide
characters whole across the margin and after a prompt of such characters, completion and
the line limit never split a character, and bytes that are not UTF-8 reach the command
unchanged. Under LANG=C the same keys work byte by byte as before."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "lib"))
from prompt_session import PROMPT, finish  # noqa: E402
from ptyrun import PtySession  # noqa: E402
from sandbox import run_script_cases  # noqa: E402
from screen import Screen  # noqa: E402

LEFT, RIGHT, UP, DOWN = "\x1b[D", "\x1b[C", "\x1b[A", "\x1b[B"
HOME, END, DELETE = "\x1b[H", "\x1b[F", "\x1b[3~"
UTF8 = {"LANG": "C.UTF-8"}


def u(text):
    """text as the terminal sends it: UTF-8, but a str of \\udcXX escapes (surrogateescape)
    stands for a byte that is not."""
    return text.encode("utf-8", "surrogateescape")


def session(opts, box, env=UTF8, rows=24, cols=80):
    s = PtySession([opts.pelm, "-n!", "-S"], env=box.env(env), cwd=box.home, rows=rows,
                   cols=cols)
    s.expect(PROMPT)
    return s


def shown(s, start, rows=24, cols=80, utf8=True):
    """The screen after everything s wrote from start: (rows' text, cursor)."""
    s.read_for(0.3)
    screen = Screen(rows, cols, utf8=utf8)
    screen.feed(s.output[start:])
    return [screen.row(n) for n in range(rows)], screen.cursor


def line_ran(s, want):
    """Enter; echo printed want (a str, sent as UTF-8 with escapes) on its own line."""
    s.send("\r")
    seen = s.expect(PROMPT)
    if b"\r\n" + u(want) + b"\r\n" + PROMPT.encode() not in seen:
        raise AssertionError("expected the line %r to run, got %r" % (want, seen))


def test_editing_by_characters(opts, box):
    # Each row: the keys typed after "echo ", the line shown and the cursor's column
    # (cells from the start of the row) before Enter, and what echo then prints.
    col = len(PROMPT) + len("echo ")
    rows = [
        ("Daud\u00e9" + LEFT + "X", "DaudX\u00e9", "DaudX\u00e9", col + 5),
        ("Daud\u00e9\x7fe", "Daude", "Daude", col + 5),
        ("\u65e5\u672c" + LEFT + "x", "\u65e5x\u672c", "\u65e5x\u672c", col + 3),
        ("\u65e5\u672c\u8a9e" + LEFT * 2 + DELETE, "\u65e5\u8a9e", "\u65e5\u8a9e", col + 2),
        ("a\u00e9\u65e5b" + HOME + RIGHT * 8 + "X" + RIGHT + "Y", "a\u00e9\u65e5XbY",
         "a\u00e9\u65e5XbY", col + 7),
        ("a\u00e9\u65e5b\x01" + "\x06" * 8 + "\x02\x7f", "a\u65e5b", "a\u65e5b", col + 1),
        ("h\u00e9llo w\u00f6rld\x17", "h\u00e9llo", "h\u00e9llo", col + 6),
        ("\u65e5\u672c \u8a9e\u6587" + LEFT + "\x17", "\u65e5\u672c \u6587",
         "\u65e5\u672c \u6587", col + 5),
        ("\u00e9\u65e5\u672c" + LEFT * 2 + "\x0b", "\u00e9", "\u00e9", col + 1),
        ("\u00e9\u65e5\u672c" + LEFT + "\x15echo ", "\u672c", "\u672c", col),
        # A base and its combining accent are one character; Delete takes both.
        ("ae\u0301b" + LEFT * 2 + DELETE, "ab", "ab", col + 1),
        ("ae\u0301b" + LEFT + "\x7f", "ab", "ab", col + 1),
        # A byte that is not UTF-8 is a character of one cell.
        ("a\udcffb" + LEFT * 2 + "X", "aX\ufffdb", "aX\udcffb", col + 2),
        ("a\udcc3b" + LEFT + "X", "a\ufffdXb", "a\udcc3Xb", col + 3),
    ]
    with session(opts, box) as s:
        for keys, screen_line, want, cursor in rows:
            start = s.pos - len(PROMPT)
            s.send(u("echo " + keys))
            text, at = shown(s, start)
            if (text[0], at) != (PROMPT + "echo " + screen_line, (0, cursor)):
                raise AssertionError("%r: the screen shows %r, cursor %r" % (keys, text[0], at))
            line_ran(s, want)
        finish(s)


def test_history_brings_back_characters(opts, box):
    with session(opts, box) as s:
        s.send("set history=10\r")
        s.expect(PROMPT)
        s.send(u("echo \u65e5\u672c\u8a9e\r"))
        s.expect(PROMPT)
        s.send(u("echo Daud\u00e9\r"))
        s.expect(PROMPT)
        start = s.pos - len(PROMPT)
        s.send(u("echo \u00e7a"))
        s.send(UP + UP + LEFT + "x" + LEFT + "\x7f")
        text, at = shown(s, start)
        if (text[0], at) != (PROMPT + "echo \u65e5x\u8a9e", (0, len(PROMPT) + 7)):
            raise AssertionError("an older line edited: %r, cursor %r" % (text[0], at))
        # Ctrl-L draws it again, the cursor where it was.
        s.send("\x0c")
        s.expect("\x1b[2J")
        text, at = shown(s, start)
        if (text[0], at) != (PROMPT + "echo \u65e5x\u8a9e", (0, len(PROMPT) + 7)):
            raise AssertionError("after Ctrl-L: %r, cursor %r" % (text[0], at))
        # Down to the newer line and to the line being typed, which comes back whole.
        s.send(DOWN)
        text, at = shown(s, start)
        if (text[0], at) != (PROMPT + "echo Daud\u00e9", (0, len(PROMPT) + 10)):
            raise AssertionError("the newer line: %r, cursor %r" % (text[0], at))
        s.send(DOWN + LEFT + "\x7f")
        line_ran(s, "a")
        s.send(UP + UP + UP + LEFT + "-")
        line_ran(s, "\u65e5\u672c-\u8a9e")
        finish(s)


def test_wide_characters_across_rows(opts, box):
    # 20 columns: "Msg 0 of 0: echo " takes 17, so the second of three wide characters
    # does not fit in the row's last column and starts the next row.
    with session(opts, box, rows=10, cols=20) as s:
        start = s.pos - len(PROMPT)
        cjk = "\u65e5\u672c\u8a9e"
        steps = [
            ("echo " + cjk, [PROMPT + "echo \u65e5", "\u672c\u8a9e"], (1, 4)),
            (LEFT * 2, [PROMPT + "echo \u65e5", "\u672c\u8a9e"], (0, 19)),
            ("x", [PROMPT + "echo \u65e5x", "\u672c\u8a9e"], (1, 0)),
            ("\x7f", [PROMPT + "echo \u65e5", "\u672c\u8a9e"], (0, 19)),
            (HOME + "\x0b" + "echo a" + cjk + END + "\x7f", [PROMPT + "echo a\u65e5", "\u672c"],
             (1, 2)),
        ]
        for keys, want, cursor in steps:
            s.send(u(keys))
            text, at = shown(s, start, rows=10, cols=20)
            if (text[:2], at) != (want, cursor):
                raise AssertionError("after %r: %r, cursor %r" % (keys, text[:2], at))
        # Wider, the line of two rows is drawn again on a row of its own.
        s.resize(10, 30)
        s.expect("\r\r\n\x1b[J" + PROMPT)
        s.send(LEFT + "b")
        text, at = shown(s, start, rows=10, cols=30)
        if at != (1, len(PROMPT) + 9) or text[1] != PROMPT + "echo a\u65e5b\u672c":
            raise AssertionError("after the resize: %r, cursor %r" % (text, at))
        line_ran(s, "a\u65e5b\u672c")
        finish(s)


def test_prompt_of_characters(opts, box):
    # The prompt's accents take a cell each: a line of two rows after it is edited where
    # the screen shows it.
    with session(opts, box, rows=10, cols=20) as s:
        prompt = "\u00c9t\u00e9> "
        s.send(u("set prompt='%s'\r" % prompt))
        s.expect(u("'\r\n" + prompt))
        start = s.pos - len(u(prompt))
        s.send(u("echo " + "a" * 15 + HOME + RIGHT * 5 + "b"))
        text, at = shown(s, start, rows=10, cols=20)
        if (text[:2], at) != ([prompt + "echo b" + "a" * 9, "a" * 6], (0, 11)):
            raise AssertionError("after the prompt: %r, cursor %r" % (text[:2], at))
        s.send("\r")
        s.expect(u("\r\nb" + "a" * 15 + "\r\n" + prompt))
        s.send("x\r")
        s.wait()


def test_limit_counts_bytes_and_takes_characters_whole(opts, box):
    with session(opts, box) as s:
        # 5 + 249 + 2 bytes fill the line's 256; one more byte's worth does not fit, and
        # neither does a character of two.
        line = "echo " + "a" * 249 + "\u00e9"
        s.send(u(line))
        s.expect(u(line))
        s.send(u("\u00e9b"))
        bells = s.read_for(0.5)
        if bells != b"\x07\x07":
            raise AssertionError("bells at the limit: %r" % bells)
        s.send(u("\x7f\u00e7"))
        line_ran(s, "a" * 249 + "\u00e7")
        # One byte short of the limit a character of two bytes is refused whole.
        s.send(u("echo " + "a" * 250 + "\u00e9\x7fb"))
        line_ran(s, "a" * 249 + "b")
        finish(s)


def test_completion_keeps_characters_whole(opts, box):
    for name in ("Daud\u00e9.txt", "Daud\u00e8.txt", "\u65e5\u672c.txt"):
        open(os.path.join(box.home, name), "w").close()
    with session(opts, box) as s:
        s.send("set complete\r")
        s.expect(PROMPT)
        # The two names share "Daud" and then the first byte of their last letter: only
        # whole characters are added.
        start = s.pos - len(PROMPT)
        s.send(u("echo Da\x1b"))
        s.expect("echo Da\x07ud")
        text, at = shown(s, start)
        if (text[0], at) != (PROMPT + "echo Daud", (0, len(PROMPT) + 9)):
            raise AssertionError("a shared beginning: %r, cursor %r" % (text[0], at))
        s.send(u("\u00e9\x1b"))
        line_ran(s, "Daud\u00e9.txt")
        s.send(u("echo \u65e5\x1b"))
        line_ran(s, "\u65e5\u672c.txt")
        finish(s)


def test_same_keys_under_c_are_bytes(opts, box):
    # Under LANG=C the editor goes byte by byte as it always did: Backspace takes one
    # byte of a two-byte character, Left moves by one.
    with session(opts, box, env=None) as s:
        s.send(u("echo Daud\u00e9\x7f"))
        s.expect(b"echo Daud\xc3\xa9\b \b")
        s.send(u(LEFT + "X"))
        s.expect(b"\bX\xc3\b")
        line_ran(s, "DaudX\udcc3")
        finish(s)


def test_bytes_that_are_not_characters_pass_unchanged(opts, box):
    # Redirected input: broken, overlong and surrogate sequences among whole characters
    # reach the command byte for byte.
    text = b"a\xc3b\xe6\x97c\xff\xc3\xa9\xe6\x97\xa5\xf0\x9f\x98\x80z\xed\xa0\x80q\xc3"
    done = subprocess.run([opts.pelm, "-i", "-n!", "-S"], input=b"echo " + text + b"\n",
                          env=box.env(UTF8), cwd=box.home, capture_output=True, timeout=10)
    if b"\n" + text + b"\n" not in done.stdout:
        raise AssertionError("expected %r in %r" % (text, done.stdout))


if __name__ == "__main__":
    run_script_cases(globals())
