#!/usr/bin/env python3
"""Composing a letter at the terminal: Ctrl-D on an empty line ends the letter and it is
sent (or, with verify set, asked about); the editing keys work in the letter's lines; the
wrapping waits while text is inserted before the end of a line, and counts cells under a
UTF-8 locale; the
first Ctrl-C warns, drops the half-typed line and keeps the letter; a second one before
another line kills the letter and keeps it as a dead letter; a termination request while
composing keeps it too, and so does the terminal going away, which leaves no temporary
file behind."""
import os
import signal
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "lib"))
from ptyrun import PtySession  # noqa: E402
from sandbox import run_script_cases  # noqa: E402

PROMPT = "Msg 1 of 1: "
WARNING = "** interrupt -- one more to kill letter **"


def session(opts, box, env=None):
    with open(os.path.join(box.home, "f1"), "w") as f:
        f.write("From a Wed May  2 12:30:00 1990 PDT\n\nbody\n")
    return PtySession([opts.pelm, "-n!", "-S", "-N", "-f", os.path.join(box.home, "f1")],
                      env=box.env(env), cwd=box.home)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def start_letter(s, first_line):
    """At the prompt: starts a letter to bob and types its first line."""
    s.expect(PROMPT)
    s.send("mail bob\r")
    s.expect("To: bob")
    s.send(first_line + "\r")
    s.expect(first_line + "\r\n")


def transport_got(box, run, ending):
    """The transport's run-th input must end with ending."""
    got = read(os.path.join(box.root, "sent", "%d.in" % run))
    if not got.endswith(ending):
        raise AssertionError("transport got %r" % got)


def dead_letter_holds(box, body):
    dead = read(os.path.join(box.home, "dead.letter"))
    if b"\n\n" + body + b"\r\n\n" not in dead:
        raise AssertionError("dead letter: %r" % dead)


def test_ctrl_d_ends_the_letter(opts, box):
    with session(opts, box) as s:
        start_letter(s, "first line")
        # Left-arrow and an insert mid-line; Ctrl-D on a line with text erases under the
        # cursor (completion is off) and does not end the letter.
        s.send("scond line" + "\x1b[D" * 9 + "e\x01\x04S\r")
        s.expect("Second line")
        s.send("\x04")
        s.expect(PROMPT)
        s.send("set verify\r")
        s.expect(PROMPT)
        s.send("mail carl\r")
        s.expect("To: carl")
        s.send("verified\r\x04")
        s.expect("send, continue editing, discard [s,c,d]? ")
        s.send("s\r")
        s.expect(PROMPT)
        s.send("x\r")
        s.wait()
    transport_got(box, 1, b"To: bob\n\r\nfirst line\r\nSecond line\r\n")
    transport_got(box, 2, b"To: carl\n\r\nverified\r\n")


def test_wrapping_after_an_insert(opts, box):
    # Typed at the end, the word past the wrap column moves on at once; inserted before
    # the end, the cursor stays where it types and the line wraps when it is ended.
    with session(opts, box) as s:
        s.expect(PROMPT)
        s.send("set wrapcolumn=40\r")
        s.expect(PROMPT)
        s.send("mail bob\r")
        s.expect("To: bob")
        s.send("the meeting is on Thursday at nine in the hall\r")
        s.expect("\b \b\r\nthe hall\r\n")
        s.send("the meeting is on Thursday at nine" + "\x01" + "\x1b[C" * 4 + "big new ")
        # Each key inserted shows itself and the rest of the line again.
        s.expect("wmeeting is on Thursday at nine")
        s.expect(" meeting is on Thursday at nine")
        s.send("\r")
        s.expect("\r\nnine\r\n")
        s.send("\x04")
        s.expect(PROMPT)
        s.send("x\r")
        s.wait()
    transport_got(box, 1, b"\r\nthe meeting is on Thursday at nine in\r\nthe hall\r\n"
                  b"the big new meeting is on Thursday at\r\nnine\r\n")


def test_wrap_column_counts_cells(opts, box):
    # Under a UTF-8 locale the wrap column counts what the screen shows: "Où êtes-vous
    # déjà" takes 17 cells (21 bytes) and stays whole within 20.
    with session(opts, box, {"LANG": "C.UTF-8"}) as s:
        s.expect(PROMPT)
        s.send("set wrapcolumn=20\r")
        s.expect(PROMPT)
        s.send("mail bob\r")
        s.expect("To: bob")
        s.send("O\u00f9 \u00eates-vous d\u00e9j\u00e0 all\u00e9s\r".encode())
        s.expect("all\u00e9s\r\n".encode())
        s.send("\x04")
        s.expect(PROMPT)
        s.send("x\r")
        s.wait()
    transport_got(box, 1, "\r\nO\u00f9 \u00eates-vous d\u00e9j\u00e0\r\nall\u00e9s\r\n".encode())


def test_one_interrupt_keeps_the_letter(opts, box):
    with session(opts, box) as s:
        s.expect(PROMPT)
        s.send("set dot\r")
        start_letter(s, "kept line")
        s.send("half typed")
        s.expect("half typed")
        s.send("\x03")
        s.expect(WARNING)
        s.send("second line\r.\r")
        s.expect(PROMPT)
        s.send("x\r")
        s.wait()
    transport_got(box, 1, b"To: bob\n\r\nkept line\r\nsecond line\r\n")


def test_two_interrupts_kill_the_letter_and_keep_it(opts, box):
    with session(opts, box) as s:
        start_letter(s, "unfinished")
        # Each Ctrl-C goes only once the editor has echoed a key: then it is reading the
        # next line, not between lines where an interrupt may be held back.
        s.send("x")
        s.expect("x")
        s.send("\x03")
        s.expect(WARNING)
        s.send("y")
        s.expect("y")
        s.send("\x03")
        s.expect("Saved unfinished letter in ~/dead.letter.")
        s.expect(PROMPT)
        s.send("x\r")
        s.wait()
    if os.path.exists(os.path.join(box.root, "sent")):
        raise AssertionError("a killed letter reached the transport")
    dead_letter_holds(box, b"unfinished")


def test_termination_keeps_the_letter(opts, box):
    with session(opts, box) as s:
        start_letter(s, "before the end")
        s.kill(signal.SIGTERM)
        s.expect("Saved unfinished letter in ~/dead.letter.")
        status = s.wait()
    if status != 15:
        raise AssertionError("exit status %d, expected 15" % status)
    dead_letter_holds(box, b"before the end")


def test_hangup_while_sending_keeps_the_letter_and_no_temp_file(opts, box):
    # The transport is still running when the terminal goes away (a window closed): the
    # hangup and the end of input arrive at its wait.
    with open(os.path.join(box.bin, "sendmail"), "a") as f:
        f.write("sleep 5\n")
    with session(opts, box) as s:
        s.expect(PROMPT)
        s.send("set dot\r")
        start_letter(s, "going out")
        s.send(".\r")
        sent = os.path.join(box.root, "sent", "1.in")
        deadline = time.monotonic() + 5
        while not os.path.exists(sent) and time.monotonic() < deadline:
            time.sleep(0.05)
        os.close(s.master)
        s.master = os.open(os.devnull, os.O_RDONLY)  # for the session's own close
        deadline = time.monotonic() + 5
        while s.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        status = s.poll()
    if status != 15:
        raise AssertionError("exit status %r, expected 15" % status)
    dead_letter_holds(box, b"going out")
    left = os.listdir(box.tmp)
    if left:
        raise AssertionError("left in the temp directory: %r" % left)


if __name__ == "__main__":
    run_script_cases(globals())
