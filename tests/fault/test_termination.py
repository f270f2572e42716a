#!/usr/bin/env python3
"""A termination request (SIGTERM, or SIGHUP from a terminal gone) that arrives while the folder is being rewritten waits
until the rewrite is over: the folder is written back whole, the working copy removed, and
the program then ends with status 15. One that arrives as the working copy is made is
caught as well: the copy never stays behind. One that arrives while a letter comes in on
standard input keeps what came as a dead letter and leaves no file of the letter behind.

Usage: test_termination.py --pelm BIN --lib DIR [--case NAME]
"""
import os
import signal
import subprocess
import time

import mailcheck as mc
from test_writeback_faults import (ARGS_F1, check_whole, folder_of, inject, leftover_copies,
                                   slow_update, strace_works, traced_pid)


def termination_during_update(pelm, lib):
    for sig in (signal.SIGTERM, signal.SIGHUP):
        box = mc.Sandbox(lib)
        try:
            msgs = [mc.make_message(n, lines=2000) for n in range(1, 61)]
            f1 = os.path.join(box.home, "f1")
            folder_of(msgs, f1)
            proc, pid = slow_update(box, pelm, f1, msgs)
            os.kill(pid, sig)
            out, err = proc.communicate(timeout=60)
            done = subprocess.CompletedProcess(proc.args, proc.returncode, out, err)
            name = signal.Signals(sig).name
            mc.expect(b"software termination signal from kill" in out,
                      name + ": termination not seen", done)
            mc.expect(proc.returncode == 15,
                      "%s: exit status %d, not 15" % (name, proc.returncode), done)
            mc.expect(b": saved 59 messages\n" in out,
                      name + ": the rewrite did not finish before the termination", done)
            check_whole(msgs[1:], [f1], done, name + ": folder")
            mc.expect(not leftover_copies(box),
                      name + ": the working copy is left after a whole rewrite", done)
        finally:
            box.remove()


def creation_call(box, pelm, f1):
    """Which openat call of a run creates the working copy (1 for the first)."""
    trace = os.path.join(box.root, "trace")
    subprocess.run(["strace", "-qq", "-o", trace, "-e", "trace=openat", pelm] + ARGS_F1 + [f1],
                   input=b"x\n", cwd=box.home, env=mc.env_for(box, ["strace"]),
                   capture_output=True, timeout=60)
    calls = [line for line in open(trace) if line.startswith("openat(")]
    return next(i for i, line in enumerate(calls, 1) if "/m_" in line and "O_EXCL" in line)


def termination_as_copy_is_made(pelm, lib):
    """A termination request that comes just as the working copy has been created (the
    call is held back on its way out) is caught: the copy is removed, the status is 15."""
    if not strace_works():
        return "skipped: strace cannot trace here"
    box = mc.Sandbox(lib)
    try:
        msgs = [mc.make_message(n, lines=3) for n in range(1, 4)]
        f1 = os.path.join(box.home, "f1")
        folder_of(msgs, f1)
        when = creation_call(box, pelm, f1)
        prefix = ["strace", "-qq", "-o", os.devnull, "-e", "trace=openat",
                  "-e", "inject=openat:delay_exit=1000000:when=%d" % when]
        proc = subprocess.Popen(prefix + [pelm] + ARGS_F1 + [f1], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                cwd=box.home, env=mc.env_for(box, prefix))
        deadline = time.time() + 30
        while not leftover_copies(box) and time.time() < deadline:
            time.sleep(0.01)
        os.kill(traced_pid(proc), signal.SIGTERM)
        out, err = proc.communicate(b"x\n", timeout=60)
        done = subprocess.CompletedProcess(proc.args, proc.returncode, out, err)
        mc.expect(proc.returncode == 15, "exit status %d, not 15" % proc.returncode, done)
        mc.expect(not leftover_copies(box), "the working copy is left", done)
        mc.expect(mc.read(f1) == b"".join(msgs), "the folder changed", done)
    finally:
        box.remove()


def files_named(root, test):
    return [os.path.join(d, f) for d, _, names in os.walk(root) for f in names if test(f)]


def termination_while_a_letter_comes_in(pelm, lib):
    for sig in (signal.SIGTERM, signal.SIGHUP):
        box = mc.Sandbox(lib)
        try:
            proc = subprocess.Popen(mc.pelm_command(pelm, ["-s", "hi", "bob@example.org"], ()),
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, cwd=box.home,
                                    env=mc.env_for(box, ()))
            proc.stdin.write(b"line one\n")
            proc.stdin.flush()
            # The letter file is made before the first line is read; the rest of the
            # letter never comes.
            end = time.monotonic() + 60
            while not files_named(box.root, lambda f: f == "ed_pelm.tmp"):
                mc.expect(time.monotonic() < end, "no letter file made", None)
                time.sleep(0.02)
            time.sleep(0.3)
            proc.send_signal(sig)
            out, err = proc.communicate(timeout=60)
            done = subprocess.CompletedProcess(proc.args, proc.returncode, out, err)
            name = signal.Signals(sig).name
            mc.expect(proc.returncode == 15,
                      "%s: exit status %d, not 15" % (name, proc.returncode), done)
            dead = os.path.join(box.home, "dead.letter")
            mc.expect(os.path.exists(dead) and b"\nline one\n" in open(dead, "rb").read(),
                      name + ": the letter is not kept in dead.letter", done)
            sent = os.path.join(box.root, "sent")
            mc.expect(not (os.path.isdir(sent) and os.listdir(sent)),
                      name + ": the unfinished letter was sent", done)
            left = files_named(box.root, lambda f: f == "ed_pelm.tmp" or
                               (f.startswith("p_") and f.endswith(".tmp")))
            mc.expect(not left, "%s: files left behind: %s" % (name, left), done)
        finally:
            box.remove()


if __name__ == "__main__":
    mc.main([termination_during_update, termination_as_copy_is_made,
             termination_while_a_letter_comes_in])
