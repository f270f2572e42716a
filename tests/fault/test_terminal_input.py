#!/usr/bin/env python3
"""Hostile input at a terminal: unfinished and unknown escape sequences, ESC alone (it
still reaches completion and maps after the short wait), a paste of 10,000 keys into a
letter (every key arrives), windows of 1x1 and 1000x1000, and a storm of resizes while
a line is typed and a message paged. No crash, no key lost, the terminal left in raw
mode while pelm reads and in its own mode when pelm ends."""
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "pty"))
sys.path.insert(0, os.path.join(here, "..", "lib"))
from ptyrun import PtySession, describe_mode, is_raw  # noqa: E402
from sandbox import run_script_cases  # noqa: E402

PROMPT = "Msg 0 of 0: "
LEFT = "\x1b[D"


def session(opts, box, rows=24, cols=80, args=("-n!", "-S")):
    s = PtySession([opts.pelm] + list(args), env=box.env(), cwd=box.home, rows=rows,
                   cols=cols)
    return s


def run(s, keys, want, prompt=PROMPT):
    """Types keys; the output up to the next prompt must end with want and the prompt."""
    s.send(keys)
    seen = s.expect("\r\n" + want + "\r\n" + prompt)
    return seen


def finish(s, what):
    if not is_raw(s.termios()):
        raise AssertionError("%s: not raw at the prompt: %s" % (what, describe_mode(s.termios())))
    s.send("x\r")
    status = s.wait()
    if status != 0:
        raise AssertionError("%s: exit status %d" % (what, status))
    if s.termios() != s.initial_termios:
        raise AssertionError("%s: the terminal's mode was not put back" % what)


def test_unfinished_and_unknown_sequences(opts, box):
    with session(opts, box) as s:
        s.expect(PROMPT)
        # An ESC [ that never ends is ESC and "[" after the wait: both typed, both erased.
        s.send("echo a\x1b[")
        s.expect("^[[")
        s.send("\x7f\x7f")
        # Complete sequences of no key are dropped whole.
        run(s, "b\x1b[Z\x1b[200~\x1b[201~\x1bOj\x1b[[Z\x1b[99;5uc\r", "abc")
        finish(s, "sequences")


def test_esc_alone_reaches_completion_and_maps(opts, box):
    open(os.path.join(box.home, "uniquename"), "w").close()
    with session(opts, box) as s:
        s.expect(PROMPT)
        s.send("set complete\r")
        s.expect(PROMPT)
        s.send("echo uni\x1b")
        s.expect("echo uniquename")
        run(s, "\r", "uniquename")
        s.send("unset complete\r")
        s.expect(PROMPT)
        s.send("map '\\E' 'echo escape map\\n'\r")
        s.expect(PROMPT)
        s.send("\x1b")
        s.expect("\r\nescape map\r\n" + PROMPT)
        # ESC and a letter that starts no sequence: the map fires, the letter follows.
        s.send("\x1b" + "x")
        s.expect("\r\nescape map\r\n" + PROMPT + "x")
        s.send("\x7f")
        finish(s, "ESC")


def test_paste_of_ten_thousand_keys(opts, box):
    lines = ["%04d pasted line with\ttabs and words %s" % (n, "z" * 9) for n in range(250)]
    paste = "".join(line + "\r" for line in lines)
    if len(paste) < 10000:
        raise AssertionError("the paste holds only %d keys" % len(paste))
    with session(opts, box) as s:
        s.expect(PROMPT)
        s.send("mail bob\r")
        s.expect("To: bob\r\n")
        s.send(paste + "\x04")
        s.expect(PROMPT, timeout=60)
        finish(s, "paste")
    with open(os.path.join(box.root, "sent", "1.in"), "rb") as f:
        got = f.read()
    body = got.split(b"\n\r\n", 1)[1] if b"\n\r\n" in got else got
    expanded = []
    for line in lines:
        head, tail = line.split("\t")
        # A tab typed at the terminal fills blanks to the next multiple of 8.
        expanded.append(head + " " * (8 - len(head) % 8) + tail + "\r\n")
    want = "".join(expanded).encode()
    if body != want:
        raise AssertionError("the letter lost keys of the paste: %d bytes of %d"
                             % (len(body), len(want)))


def test_tiny_and_huge_windows(opts, box):
    path = os.path.join(box.home, "f1")
    with open(path, "w") as f:
        f.write("From bob Wed May  2 12:30:00 1990 PDT\nSubject: " + "s" * 300 + "\n\n")
        f.write("".join("line %d\n" % i for i in range(60)))
    for rows, cols in ((1, 1), (1000, 1000)):
        with session(opts, box, rows, cols, ("-n!", "-N", "-f", path)) as s:
            prompt = "Msg 1 of 1: "
            s.expect(prompt)
            run(s, "echo wrld" + LEFT * 3 + "o\x01\x05!\r", "world!", prompt)
            s.send("headers\r")
            s.expect(prompt)
            s.send("type 1\r")
            # In one row the pager stops every 2 lines; in 1000 the message fits.
            if rows == 1:
                s.expect("--more--")
                s.send("q")
            s.expect(prompt, timeout=10)
            finish(s, "%dx%d" % (rows, cols))


def test_resize_storm(opts, box):
    path = os.path.join(box.home, "f1")
    with open(path, "w") as f:
        f.write("From bob Wed May  2 12:30:00 1990 PDT\nSubject: storm\n\n")
        f.write("".join("line %d\n" % i for i in range(2000)))
    with session(opts, box, args=("-n!", "-N", "-f", path)) as s:
        prompt = "Msg 1 of 1: "
        s.expect(prompt)
        typed = "echo " + "".join("w%d " % i for i in range(40))
        for i, key in enumerate(typed):
            s.resize(5 + i % 60, 1 + (i * 7) % 200)
            s.send(key)
            s.resize(24, 80)
        run(s, "\x01\x05\r", typed[5:].rstrip(), prompt)
        s.send("type 1\r")
        s.expect("--more--")
        deadline = time.monotonic() + 20
        for i in range(300):
            s.resize(2 + i % 50, 10 + i % 150)
            if i % 10 == 0:
                s.send(" ")
            if time.monotonic() > deadline:
                break
        s.send("q")
        s.expect(prompt, timeout=20)
        finish(s, "resize storm")


if __name__ == "__main__":
    run_script_cases(globals())
