#!/usr/bin/env python3
"""Ctrl-C and termination at the terminal: at the prompt the interrupt line starts a line
of its own; a long header listing stops after its line and the session goes on; the pager
and a program pelm runs keep Ctrl-C from abandoning the command; a termination (or
Ctrl-\\) ends pelm in order with 15, a letter being typed kept once; interrupts while a
letter given on the command line is typed end the program with the letter kept. Every
ending leaves the terminal in the mode it had."""
import os
import signal
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "lib"))
from ptyrun import PtySession, describe_mode, is_raw  # noqa: E402
from sandbox import run_script_cases  # noqa: E402

INTERRUPT = "interrupt (rubout)"


def folder(box, count, body_lines=2):
    path = os.path.join(box.home, "f1")
    with open(path, "w") as f:
        for n in range(1, count + 1):
            f.write("From a%d@x Wed May  2 12:30:00 1990 PDT\nSubject: m%d\n\n" % (n, n))
            f.write("".join("body %d line %d\n" % (n, i) for i in range(body_lines)))
    return path


def session(opts, box, path):
    return PtySession([opts.pelm, "-n!", "-N", "-f", path], env=box.env(), cwd=box.home)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def wait_for_program(pid, name, timeout=5.0):
    """Waits until a child of pid runs the program name (it has started, not just forked)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            for child in f.read().split():
                try:
                    with open("/proc/%s/cmdline" % child, "rb") as c:
                        if c.read().split(b"\0")[0] == name.encode():
                            return
                except OSError:
                    pass
        time.sleep(0.05)
    raise AssertionError("%s did not start" % name)


def check_raw(s, what):
    if not is_raw(s.termios()):
        raise AssertionError("%s: terminal not raw: %s" % (what, describe_mode(s.termios())))


def check_restored(s, what):
    if s.termios() != s.initial_termios:
        raise AssertionError("%s: terminal left as %s" % (what, describe_mode(s.termios())))


def expect_status(s, want, what):
    status = s.wait()
    if status != want:
        raise AssertionError("%s: exit status %d, expected %d" % (what, status, want))


def finish(s):
    s.send("x\r")
    expect_status(s, 0, "exit")


def test_interrupt_at_the_prompt_gets_a_line_of_its_own(opts, box):
    path = folder(box, 1)
    with session(opts, box, path) as s:
        s.expect("Msg 1 of 1: ")
        s.send("echo nev")
        s.expect("echo nev")
        s.send("\x03")
        seen = s.expect("Msg 1 of 1: ")
        if seen != ("\r\npelm: %s\r\nMsg 1 of 1: " % INTERRUPT).encode():
            raise AssertionError("interrupt at the prompt showed %r" % seen)
        s.send("echo alive\r")
        s.expect("echo alive\r\nalive\r\n")
        finish(s)


def test_interrupt_stops_a_long_listing_and_the_session_goes_on(opts, box):
    path = folder(box, 400)
    before = read(path)
    prompt = "Msg 1 of 400: "
    with session(opts, box, path) as s:
        s.expect(prompt)
        s.send("set screen=400; headers\r")
        # Once it has begun nothing more is read: the listing waits for the terminal, well
        # before its end. (Ctrl-C sooner would also drop the typed line.)
        s.expect('"m1"\r\n')
        s.send("\x03")
        seen = s.expect(prompt, timeout=10)
        if b'"m400"' in seen:
            raise AssertionError("the listing ran to its end: %r" % seen[-200:])
        if INTERRUPT.encode() in seen:
            raise AssertionError("a listing only notes the interrupt: %r" % seen[-200:])
        # The interrupt is over: the next line is read and run, not taken as the end.
        s.send("echo alive\r")
        s.expect("alive\r\n" + prompt)
        check_raw(s, "after the listing")
        finish(s)
    if read(path) != before:
        raise AssertionError("the folder was written")


def test_interrupt_at_the_pager_is_ignored(opts, box):
    path = folder(box, 1, body_lines=80)
    with session(opts, box, path) as s:
        s.expect("Msg 1 of 1: ")
        s.send("type 1\r")
        s.expect("--more--")
        s.send("\x03")
        s.send(" ")
        seen = s.expect("--more--")
        if INTERRUPT.encode() in seen or b"body 1 line 20" not in seen:
            raise AssertionError("the pager did not go on: %r" % seen)
        s.send("q")
        s.expect("Msg 1 of 1: ")
        finish(s)


def test_a_program_takes_the_interrupt_itself(opts, box):
    path = folder(box, 1)
    with session(opts, box, path) as s:
        s.expect("Msg 1 of 1: ")
        s.send("set dos\r")
        s.expect("Msg 1 of 1: ")
        s.send("sleep 30\r")
        s.expect("sleep 30\r\n")
        wait_for_program(s.program_pid, "sleep")
        s.send("\x03")
        seen = s.expect("Msg 1 of 1: ", timeout=10)
        if INTERRUPT.encode() in seen:
            raise AssertionError("pelm took the program's interrupt: %r" % seen)
        check_raw(s, "after the program")
        finish(s)


def test_quit_key_ends_the_program_in_order(opts, box):
    path = folder(box, 1)
    with session(opts, box, path) as s:
        s.expect("Msg 1 of 1: ")
        s.send("\x1c")
        s.expect("pelm: software termination signal from kill\r\n")
        expect_status(s, 15, "Ctrl-\\")
        check_restored(s, "Ctrl-\\")
    if os.listdir(box.tmp):
        raise AssertionError("left behind: %r" % os.listdir(box.tmp))


def test_termination_while_composing_keeps_the_letter_once(opts, box):
    path = folder(box, 1)
    with session(opts, box, path) as s:
        s.expect("Msg 1 of 1: ")
        s.send("mail bob\r")
        s.expect("To: bob")
        s.send("kept text\r")
        s.expect("kept text\r\n")
        s.kill(signal.SIGTERM)
        s.expect("pelm: software termination signal from kill\r\n")
        s.expect("Saved unfinished letter in ~/dead.letter.")
        expect_status(s, 15, "termination")
        check_restored(s, "termination")
    dead = read(os.path.join(box.home, "dead.letter"))
    if dead.count(b"kept text\r\n") != 1:
        raise AssertionError("dead letter: %r" % dead)
    left = [n for d in (box.home, box.tmp) for n in os.listdir(d) if n.endswith(".tmp")]
    if left:
        raise AssertionError("left behind: %r" % left)
    if os.path.exists(os.path.join(box.root, "sent")):
        raise AssertionError("the letter was sent")


def test_interrupts_while_sending_from_the_command_line_end_the_program(opts, box):
    with PtySession([opts.pelm, "-n!", "-s", "hi", "bob"], env=box.env(), cwd=box.home) as s:
        s.expect("To: bob")
        check_raw(s, "composing")
        # A half-typed line shows that the editor reads keys, where Ctrl-C is not ignored.
        s.send("unfinished\rhalf")
        s.expect("unfinished\r\nhalf")
        s.send("\x03")
        s.expect("** interrupt -- one more to kill letter **")
        s.send("again")
        s.expect("again")
        s.send("\x03")
        s.expect("Saved unfinished letter in ~/dead.letter.")
        s.expect("exiting")
        expect_status(s, 1, "killed letter")
        check_restored(s, "killed letter")
    dead = read(os.path.join(box.home, "dead.letter"))
    if b"Subject: hi\n" not in dead or b"\n\nunfinished\r\n" not in dead:
        raise AssertionError("dead letter: %r" % dead)
    if os.path.exists(os.path.join(box.root, "sent")):
        raise AssertionError("a killed letter reached the transport")


def test_a_letter_from_the_command_line_is_sent_at_the_terminal(opts, box):
    rc = os.path.join(box.home, "rc")
    with open(rc, "w") as f:
        f.write("set dot\n")
    with PtySession([opts.pelm, "-n!", "-I", rc, "-s", "hi", "bob"], env=box.env(),
                    cwd=box.home) as s:
        s.expect("To: bob")
        s.send("the text\r.\r")
        expect_status(s, 0, "sent")
        check_restored(s, "sent")
    got = read(os.path.join(box.root, "sent", "1.in"))
    if b"Subject: hi\n" not in got or not got.endswith(b"\r\nthe text\r\n"):
        raise AssertionError("transport got %r" % got)


if __name__ == "__main__":
    run_script_cases(globals())
