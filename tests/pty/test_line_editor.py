#!/usr/bin/env python3
"""The line editor at the prompt: erase, tab, control characters shown with a caret,
the line limit and its bell, a line continued with a backslash, pending input from
eval -m, and typed bytes reaching the command unchanged. The terminal's editing keys, as
the terminal sends them: the cursor keys and Ctrl-B/F move within the line and text goes
in at the cursor, Home/End and Ctrl-A/E, Delete and Ctrl-D under the cursor, Ctrl-U,
Ctrl-K and Ctrl-W erase, Ctrl-L draws the line again, a backslash makes an editing key a
literal character; a line longer than the window is edited across its rows and drawn again after a resize;
Up and Down
walk the history list, keeping the line being typed. Ctrl-D on an empty line is the end
of input: pelm quits, or with ignoreeof set does what it says. Redirected input (no
terminal) still reads plain lines, CR LF ending one line, control characters stored."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "lib"))
from prompt_session import PROMPT, check, finish, run, session  # noqa: E402
from ptyrun import PtySession  # noqa: E402
from sandbox import run_script_cases  # noqa: E402
from screen import Screen  # noqa: E402

LEFT, RIGHT, UP, DOWN = "\x1b[D", "\x1b[C", "\x1b[A", "\x1b[B"
HOME, END, DELETE = "\x1b[H", "\x1b[F", "\x1b[3~"


def test_erase_tab_and_control_characters(opts, box):
    with session(opts, box) as s:
        # Backspace on an empty line does nothing; then a, Backspace, b.
        s.send("\x7fecho a\x7fb\r")
        check(s.expect(PROMPT), "echo a\b \bb\r\nb\r\n" + PROMPT, "erase")
        # A tab after three characters fills to column 8.
        s.send("abc\t")
        check(s.expect("abc" + " " * 5), "abc" + " " * 5, "tab")
        s.send("\x7f" * 8)
        s.send("echo x\x14\x7f\x14y\r")
        seen = s.expect(PROMPT)
        check(seen, "\b \b" * 8 + "echo x^T\b \b\b \b^Ty\r\nx\x14y\r\n" + PROMPT,
              "control character")
        finish(s)


def test_editing_keys(opts, box):
    # Each row: the keys typed after "echo ", and what echo then prints.
    rows = [
        ("wrld" + LEFT * 3 + "o", "world"),                        # insert mid-line
        ("wrld\x02\x02\x02o", "world"),                           # Ctrl-B
        ("ac" + LEFT + "b" + RIGHT + "d", "abcd"),                  # Right
        ("b" + HOME + RIGHT * 5 + "a" + END + "c", "abc"),          # Home, End
        ("b\x01\x06\x06\x06\x06\x06a\x05c", "abc"),              # Ctrl-A, Ctrl-E, Ctrl-F
        ("abXc" + LEFT * 2 + DELETE, "abc"),                        # Delete
        ("abXc" + LEFT * 2 + "\x04", "abc"),                        # Ctrl-D mid-line
        ("junk kept" + LEFT * 4 + "\x15" + "echo ", "kept"),        # Ctrl-U before the cursor
        ("kept junk" + LEFT * 5 + "\x0b", "kept"),                  # Ctrl-K after it
        ("one two  \x17three", "one three"),                        # Ctrl-W: blanks and a word
        ("one two" + LEFT * 3 + "\x17", "two"),                     # Ctrl-W mid-line
        ("a\\\x01b", "a\x01b"),                                     # a literal Ctrl-A
        ("a\x1b[Z\x1b[99~" + LEFT + "\x1b[1;5Fb\x1b[5~\x1b[2~", "ab"),  # no key, Ctrl-End, PgUp, Ins
    ]
    with session(opts, box) as s:
        for keys, want in rows:
            s.send("echo " + keys + "\r")
            seen = s.expect(PROMPT)
            if ("\r\n%s\r\n%s" % (want, PROMPT)).encode("latin-1") not in seen:
                raise AssertionError("%r: expected %r, got %r" % (keys, want, seen))
        # Ctrl-L clears the screen and draws the prompt and the line, cursor in place.
        s.send("echo ab" + LEFT + "\x0c")
        check(s.expect("\x1b[2J" + PROMPT + "echo ab\b"),
              "echo ab\b\x1b[H\x1b[2J" + PROMPT + "echo ab\b", "Ctrl-L")
        s.send("X\r")
        s.expect("\r\naXb\r\n" + PROMPT)
        finish(s)


def test_editing_across_rows(opts, box):
    # In a window of 20 columns the prompt and a 25-character line take two rows; the
    # cursor goes up and down between them and what the screen shows stays the line.
    with PtySession([opts.pelm, "-n!", "-S"], env=box.env(), cwd=box.home, rows=10,
                    cols=20) as s:
        s.expect(PROMPT)
        start = s.pos - len(PROMPT)
        steps = [
            ("echo bcdefghijklmnopqrstu" + HOME + RIGHT * 5 + "a",
             (PROMPT + "echo abc", "defghijklmnopqrstu", (0, 18))),
            (END + "\x7f" * 14 + "\x02" * 3 + "\x0b", (PROMPT + "echo abc", "d", (1, 1))),
        ]
        for keys, want in steps:
            s.send(keys)
            s.read_for(0.5)
            screen = Screen(10, 20)
            screen.feed(s.output[start:])
            shown = (screen.row(0), screen.row(1), screen.cursor)
            if shown != want:
                raise AssertionError("after %r: %r" % (keys, shown))
        # Resized, a line of two rows is drawn again on a row of its own below; one that
        # fits in a row at both widths stays as it is.
        s.resize(10, 30)
        s.expect("\r\r\n\x1b[J" + PROMPT + "echo abcd")
        s.send("\x7f")
        s.resize(10, 40)
        s.send("\r")
        check(s.expect(PROMPT), "\b \b\r\nabc\r\n" + PROMPT, "after the resizes")
        finish(s)


def test_history_keys(opts, box):
    with session(opts, box) as s:
        run(s, "set history=10", "")
        run(s, "echo first", "first")
        run(s, "echo second", "second")
        s.send("echo part")
        s.expect("echo part")
        # Up shows the newest line, then the one before; Down comes back to the line
        # that was being typed.
        s.send(UP)
        s.expect("echo second")
        s.send("\x10")
        s.expect("echo first")
        s.send(UP)
        s.expect("set history=10")
        s.send(UP)
        if b"\x07" not in s.read_for(0.3):
            raise AssertionError("no bell above the oldest event")
        s.send(DOWN + DOWN + DOWN)
        s.expect("echo part")
        s.send("ial\r")
        s.expect("\r\npartial\r\n" + PROMPT)
        s.send(UP + "\x0e" + UP + UP + "\r")
        s.expect("\r\nsecond\r\n" + PROMPT)
        finish(s)


def test_ctrl_d_on_an_empty_line(opts, box):
    with session(opts, box) as s:
        s.send("\x04")
        status = s.wait()
        if status != 0:
            raise AssertionError("Ctrl-D: exit status %d" % status)
        if s.termios() != s.initial_termios:
            raise AssertionError("Ctrl-D: the terminal's mode was not put back")
    with session(opts, box) as s:
        run(s, "set ignoreeof", "")
        s.send("\x04")
        s.expect(PROMPT)
        run(s, "set ignoreeof='echo ignored'", "")
        s.send("\x04")
        s.expect("ignored\r\n" + PROMPT)
        # On a line with something typed Ctrl-D erases under the cursor, and at its end
        # nothing.
        s.send("echo ab\x04" + LEFT + "\x04\r")
        s.expect("\r\na\r\n" + PROMPT)
        finish(s)


def test_full_line_rings_the_bell_but_backspace_works(opts, box):
    with session(opts, box) as s:
        line = "echo " + "a" * 251          # the prompt's line holds 256 characters
        s.send(line + "bb")
        s.expect(line)
        seen = s.read_for(0.5)
        check(seen, "\x07\x07", "bells at the limit")
        s.send("\x7f\r")
        s.expect("\b \b\r\n")
        check(s.expect(PROMPT), "a" * 250 + "\r\n" + PROMPT, "the line after the limit")
        finish(s)


def test_line_past_the_limit_is_not_run(opts, box):
    with session(opts, box) as s:
        line = "echo " + "a" * 251
        # Pasted in one piece: nothing was erased after the bell, so nothing of it runs.
        s.send(line + "; echo tail\r")
        check(s.expect(PROMPT), line + "\x07" * 11 + "\r\n"
              "Command line too long (more than 256 characters): not run.\r\n" + PROMPT,
              "a line past the limit")
        finish(s)


def test_backslash_continues_the_line(opts, box):
    with session(opts, box) as s:
        s.send("echo one\\\r")
        s.expect("echo one\\\r\n")
        # Erasing at the start of the continuation leaves the first part alone.
        s.send("\x7f two\r")
        check(s.expect(PROMPT), " two\r\none two\r\n" + PROMPT, "continuation")
        # A backslash before a separator stays for the command language.
        s.send("echo a\\;b\r")
        check(s.expect(PROMPT), "echo a\\;b\r\na;b\r\n" + PROMPT, "escaped separator")
        finish(s)


def test_eval_m_types_its_text(opts, box):
    with session(opts, box) as s:
        s.send("eval -m 'echo from\\Ca macro\\n'\r")
        check(s.expect(PROMPT), "eval -m 'echo from\\Ca macro\\n'\r\n" + PROMPT,
              "eval -m")
        check(s.expect(PROMPT), "echo from^A macro\r\nfrom\x01 macro\r\n" + PROMPT,
              "the macro's line")
        finish(s)


def test_redirected_input_reads_plain_lines(opts, box):
    typed = b"echo one\r\n\r\necho two\\\r\n three\r\necho a\tb\x01c\nx\n"
    done = subprocess.run([opts.pelm, "-i", "-n!", "-S"], input=typed, env=box.env(),
                          cwd=box.home, capture_output=True, timeout=10)
    want = (PROMPT + "echo one\none\n" + PROMPT + "\nNo messages.\n" + PROMPT +
            "echo two\\\n three\ntwo three\n" + PROMPT + "echo a  b^Ac\na b\x01c\n" +
            PROMPT + "x\n")
    got = done.stdout.decode("latin-1")
    if not got.endswith(want):
        raise AssertionError("expected the session to end with %r, got %r" % (want, got))


if __name__ == "__main__":
    run_script_cases(globals())
