#!/usr/bin/env python3
"""The internal pager at a terminal: "--more--" after crt screen lines (the window's rows
less one: 24 in a window of 25); Enter or Down shows one more line, d half a screen, a
blank or PgDn a new screen, q stops; another key rings the bell; the prompt is erased
before the text goes on; a line longer than the window's columns counts the screen lines
it wraps to (in cells: under a UTF-8 locale a wide character takes two). A resize while
"--more--" waits pages by the new size from the next page on; a crt the user set stays. At a terminal "b" (PgUp) goes back a page and "/" skips to the next
line matching an expression. An outside pager gets the whole message and the console is raw
again after it."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "lib"))
from ptyrun import PtySession, describe_mode, is_raw  # noqa: E402
from sandbox import run_script_cases  # noqa: E402

PROMPT = "Msg 1 of 1: "
MORE = "--more--"
ERASE = "\r" + " " * len(MORE) + "\r"
HEAD = "From bob Wed May  2 12:30:00 1990 PDT\nSubject: long\n\n"
BODY = "".join("line %02d\n" % i for i in range(1, 81))


def folder(box, body=BODY):
    path = os.path.join(box.home, "f1")
    with open(path, "w", encoding="utf-8") as f:
        f.write(HEAD + body)
    return path


def session(opts, box, body=BODY, rows=25, cols=80, env=None):
    return PtySession([opts.pelm, "-n!", "-S", "-N", "-f", folder(box, body)],
                      env=box.env(env), cwd=box.home, rows=rows, cols=cols)


def lines(first, last):
    return "".join("line %02d\r\n" % i for i in range(first, last + 1))


def first_screen(s):
    """At the prompt: shows message 1; returns the output up to the first "--more--"."""
    s.expect(PROMPT)
    s.send("type 1\r")
    return s.expect(MORE)


def expect_bell(s, what):
    if b"\x07" not in s.read_for(0.3):
        raise AssertionError("no bell for " + what)


def check(seen, want, what):
    if seen != want.encode("latin-1"):
        raise AssertionError("%s: expected %r, got %r" % (what, want, seen))


def test_more_keys(opts, box):
    with session(opts, box) as s:
        s.expect(PROMPT)
        s.send("type 1\r")
        # The "Message #" line and three header lines come first: 24 screen lines in all.
        seen = s.expect(MORE)
        if not seen.endswith((lines(1, 20) + MORE).encode()) or b"line 21" in seen:
            raise AssertionError("first screen: %r" % seen)
        s.send("x")
        expect_bell(s, "a key the pager does not take")
        s.send("\r")
        check(s.expect(MORE), ERASE + lines(21, 21) + MORE, "Enter")
        s.send(" ")
        check(s.expect(MORE), ERASE + lines(22, 44) + MORE, "blank")
        s.send("d")
        check(s.expect(MORE), ERASE + lines(45, 57) + MORE, "d")
        s.send("q")
        check(s.expect(PROMPT), ERASE + PROMPT, "q")
        s.send("x\r")
        s.wait()


def test_search_forward(opts, box):
    with session(opts, box) as s:
        first_screen(s)
        # "/" asks for an expression; the lines before the first it matches are skipped.
        s.send("/")
        s.expect(ERASE + "/")
        s.send("5$\r")
        check(s.expect(MORE), "5$\r\n...skipping\r\n" + lines(25, 47) + MORE, "skipped to 25")
        # Empty: the same expression again, from the line after the screen.
        s.send("/\r")
        check(s.expect(MORE), ERASE + "/\r\n...skipping\r\n" + lines(55, 77) + MORE,
              "searched again")
        s.send("/nowhere\r")
        s.expect("Pattern not found\r\n" + PROMPT)
        s.send("x\r")
        s.wait()


def test_back_a_page(opts, box):
    head = "Message #1 (83 lines)\r\n" + HEAD.replace("\n", "\r\n")
    with session(opts, box) as s:
        first_screen(s)
        # Nothing before the first screen: the bell.
        s.send("b")
        expect_bell(s, "b on the first screen")
        s.send(" ")
        check(s.expect(MORE), ERASE + lines(21, 43) + MORE, "second screen")
        # b and PgUp show the screen before again, as far as the start.
        s.send("\x1b[5~")
        check(s.expect(MORE), ERASE + head + lines(1, 20) + MORE, "PgUp")
        s.send("b")
        expect_bell(s, "b at the start")
        # Forward again over what was shown, then on with the text.
        s.send(" ")
        check(s.expect(MORE), ERASE + lines(21, 43) + MORE, "forward again")
        s.send("\r")
        check(s.expect(MORE), ERASE + lines(44, 44) + MORE, "on with the text")
        s.send(" ")
        check(s.expect(MORE), ERASE + lines(45, 67) + MORE, "a screen more")
        s.send("q")
        s.expect(PROMPT)
        s.send("x\r")
        s.wait()


def test_d_discards_keys_typed_ahead(opts, box):
    with session(opts, box) as s:
        first_screen(s)
        # The q typed right behind the d was meant for a screen that has not come yet.
        s.send("dq")
        check(s.expect(MORE), ERASE + lines(21, 33) + MORE, "d with a q behind it")
        if PROMPT.encode() in s.read_for(0.3):
            raise AssertionError("the key typed ahead quit the pager")
        s.send("q")
        s.expect(PROMPT)


def first_screen_ends_at(opts, box, text, last, cols=80, env=None):
    """Lines "1<text>", "2<text>", ...: the first screen must end with line last."""
    body = "".join("%d%s\n" % (i, text) for i in range(1, 21))
    with session(opts, box, body, cols=cols, env=env) as s:
        seen = first_screen(s)
        if not seen.endswith(("%d%s\r\n%s" % (last, text, MORE)).encode()):
            raise AssertionError("%d columns: first screen ends with %r" % (cols, seen[-300:]))
        s.send("q")
        s.expect(PROMPT)
        s.send("x\r")
        s.wait()


def test_long_lines_count_their_wraps(opts, box):
    # 200 characters and the newline take three lines of an 80-column screen: after the
    # four first lines, the seventh long line reaches 25. In 120 columns they take two,
    # and the tenth reaches 24.
    for cols, last in ((80, 7), (120, 10)):
        first_screen_ends_at(opts, box, "w" * 199, last, cols=cols)


def test_wide_characters_wrap_by_their_cells(opts, box):
    # Under a UTF-8 locale a line of 100 wide characters takes 200 cells: three rows of 80
    # columns, as 200 narrow ones do (not four, as its 300 bytes would).
    first_screen_ends_at(opts, box, "\u6f22" * 100, 7, env={"LANG": "C.UTF-8"})


def test_the_window_sets_the_page(opts, box):
    with session(opts, box, rows=20) as s:
        s.expect(PROMPT)
        s.send("type 1\r")
        # 19 screen lines: the "Message #" line, three header lines and 15 body lines.
        seen = s.expect(MORE)
        if not seen.endswith((lines(1, 15) + MORE).encode()) or b"line 16" in seen:
            raise AssertionError("first screen of a 20-line window: %r" % seen)
        s.send(" ")
        check(s.expect(MORE), ERASE + lines(16, 33) + MORE, "second screen")
        # Down and PgDn are Enter and the blank.
        s.send("\x1b[B")
        check(s.expect(MORE), ERASE + lines(34, 34) + MORE, "Down")
        # The window grows to 30 lines while the prompt waits: the next page has 29.
        s.resize(30, 80)
        s.send("\x1b[6~")
        check(s.expect(MORE), ERASE + lines(35, 62) + MORE, "PgDn after the resize")
        s.send("q")
        s.expect(PROMPT)
        # A crt the user set stays across a resize.
        s.send("set crt=10\r")
        s.expect(PROMPT)
        s.resize(40, 80)
        s.send("type 1\r")
        seen = s.expect(MORE)
        if not seen.endswith((lines(1, 6) + MORE).encode()):
            raise AssertionError("crt 10 in a 40-line window: %r" % seen)
        s.send("q")
        s.expect(PROMPT)
        s.send("x\r")
        s.wait()


def test_outside_pager_gets_the_whole_message(opts, box):
    paged = os.path.join(box.root, "paged")
    with session(opts, box) as s:
        s.expect(PROMPT)
        s.send('set pager="cat > %s"\r' % paged)
        s.expect(PROMPT)
        s.send("type 1\r")
        seen = s.expect(PROMPT)
        if MORE.encode() in seen:
            raise AssertionError("internal pager used: %r" % seen)
        if not is_raw(s.termios()):
            raise AssertionError("not raw after the pager: " + describe_mode(s.termios()))
        s.send("x\r")
        s.wait()
    with open(paged) as f:
        got = f.read()
    want = "Message #1 (83 lines)\n" + HEAD + BODY
    if got != want:
        raise AssertionError("the pager got %r" % got[:200])
    left = [n for n in os.listdir(box.tmp) if n.startswith("p_")]
    if left:
        raise AssertionError("temp files left: %s" % left)


if __name__ == "__main__":
    run_script_cases(globals())
