#!/usr/bin/env python3
"""The console is raw while pelm reads at its prompt and back in its saved mode whenever
pelm ends: after quit, after exit, after a termination signal, and when start-up finds no
mail after raw mode began. Ctrl-C at the prompt abandons the line and shows a new prompt.
A quit after Ctrl-D that the user refuses leaves the session going.
Ctrl-Z stops pelm with the terminal in its saved mode, and "fg" brings raw mode back and
draws the prompt and the half-typed line again, the cursor where it was."""
import os
import signal
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "lib"))
from ptyrun import PtySession, describe_mode, is_raw  # noqa: E402
from sandbox import run_script_cases  # noqa: E402

PROMPT = "Msg 0 of 0: "


def session(opts, box):
    return PtySession([opts.pelm, "-n!", "-S"], env=box.env(), cwd=box.home)


def check_restored(s, what):
    mode = s.termios()
    if mode != s.initial_termios:
        raise AssertionError("%s: terminal left as %s, was %s" %
                             (what, describe_mode(mode), describe_mode(s.initial_termios)))


def test_raw_at_prompt_and_restored_by_quit(opts, box):
    with session(opts, box) as s:
        s.expect(PROMPT)
        if not is_raw(s.termios()):
            raise AssertionError("not raw at the prompt: " + describe_mode(s.termios()))
        s.send("quit\r")
        status = s.wait()
        if status != 0:
            raise AssertionError("quit: exit status %d" % status)
        check_restored(s, "quit")


def test_restored_by_exit_and_termination(opts, box):
    with session(opts, box) as s:
        s.expect(PROMPT)
        s.send("x\r")
        s.wait()
        check_restored(s, "exit")
    with session(opts, box) as s:
        s.expect(PROMPT)
        s.kill(signal.SIGTERM)
        s.expect("software termination signal from kill")
        status = s.wait()
        if status != 15:
            raise AssertionError("SIGTERM: exit status %d, expected 15" % status)
        check_restored(s, "termination")


def test_restored_when_the_folder_is_empty(opts, box):
    with PtySession([opts.pelm, "-n!", "-m", "box"], env=box.env(), cwd=box.home) as s:
        s.expect("No mail in %s/box." % box.home)
        status = s.wait()
        if status != 0:
            raise AssertionError("no mail: exit status %d" % status)
        check_restored(s, "no mail")


def test_interrupt_at_prompt(opts, box):
    with session(opts, box) as s:
        s.expect(PROMPT)
        s.send("echo never\x03")
        s.expect("interrupt (rubout)")
        s.expect(PROMPT)
        s.send("echo alive\r")
        s.expect("alive\r\n")
        s.send("x\r")
        s.wait()


def test_refused_quit_after_ctrl_d_goes_on(opts, box):
    # Mail that arrives after the prompt's check makes the quit of Ctrl-D ask; a no keeps
    # the session, since Ctrl-D at a terminal ended no input for good.
    box_path = os.path.join(box.spool, "user")
    message = "From %s Wed May  2 12:30:00 1990 PDT\nSubject: %s\n\nbody\n\n"
    with open(box_path, "w") as f:
        f.write(message % ("a", "one"))
    with PtySession([opts.pelm, "-n!"], env=box.env(), cwd=box.home) as s:
        s.expect("Msg 1 of 1: ")
        with open(box_path, "a") as f:
            f.write(message % ("b", "two"))
        s.send("\x04")
        s.expect("Really Quit?  [n] ")
        s.send("n\r")
        s.expect("Msg 1 of 2: ")
        s.send("\x04")
        status = s.wait()
        if status != 0:
            raise AssertionError("the second Ctrl-D: exit status %d" % status)
        check_restored(s, "Ctrl-D")


def test_suspend_restores_and_resume_reenters_raw(opts, box):
    with PtySession([opts.pelm, "-n!", "-S"], env=box.env(), cwd=box.home,
                    job_control=True) as s:
        s.expect(PROMPT)
        s.send("\x1a")
        s.wait_stopped()
        check_restored(s, "stopped")
        s.resume()
        deadline = time.monotonic() + 5.0
        while not is_raw(s.termios()):
            if time.monotonic() >= deadline:
                raise AssertionError("not raw after resume: " + describe_mode(s.termios()))
            time.sleep(0.05)
        # The reply differs from the typed line that the editor echoes.
        s.send("echo $prog_name\r")
        s.expect("\r\npelm\r\n")
        # Stopped with a half-typed line and the cursor in it: the line comes back.
        s.expect(PROMPT)
        s.send("echo hlf\x1b[D\x1b[D")
        s.expect("echo hlf\b\b")
        s.send("\x1a")
        s.wait_stopped()
        s.resume()
        s.expect("\r\x1b[K" + PROMPT + "echo hlf\b\b")
        s.send("a\r")
        s.expect("\r\nhalf\r\n")
        s.send("x\r")
        status = s.wait()
        if status != 0:
            raise AssertionError("exit after resume: status %d" % status)
        check_restored(s, "exit after resume")


if __name__ == "__main__":
    run_script_cases(globals())
