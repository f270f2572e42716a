#!/usr/bin/env python3
"""Standard input, output or error closed at start, or output into a reader that goes
away: no file the program opens takes a standard stream's place, the folder's text is
never read as commands nor overwritten by messages, and the program ends in order.

Usage: test_standard_streams.py --pelm BIN --lib DIR [--case NAME]
"""
import os
import subprocess

import mailcheck as mc
from test_writeback_faults import check_whole, folder_of, leftover_copies

ARGS = ["-i", "-n!", "-N", "-f"]


def hostile_folder(count):
    """Messages whose bodies are command lines, one of which a test can see run."""
    return [mc.make_message(n, lines=40) + b"sh touch PWNED\ndelete *\nq\n"
            for n in range(1, count + 1)]


def run_closed(box, pelm, args, fd, typed):
    """pelm with descriptor fd closed; input typed, unless fd 0 is the closed one."""
    try:
        return subprocess.run(mc.pelm_command(pelm, args), cwd=box.home, env=box.env(),
                              input=typed, capture_output=True, timeout=60,
                              preexec_fn=lambda: os.close(fd))
    except subprocess.TimeoutExpired:
        raise mc.Failure("descriptor %d closed: no end after 60 s" % fd)


def closed_descriptors(pelm, lib):
    # Each command list reads or writes the descriptor that was closed.
    for fd, typed in ((0, None), (1, b"h *\nh *\nq\n"), (2, b"sh echo noise >&2\nq\n")):
        box = mc.Sandbox(lib)
        try:
            msgs = hostile_folder(200)
            f1 = os.path.join(box.home, "f1")
            folder_of(msgs, f1)
            proc = run_closed(box, pelm, ARGS + [f1], fd, typed)
            what = "descriptor %d closed" % fd
            mc.expect(not os.path.exists(os.path.join(box.home, "PWNED")),
                      what + ": a message's text ran as a command", proc)
            mc.expect(proc.returncode == 0, "%s: exit status %d" % (what, proc.returncode), proc)
            kept = len(mc.split_messages(mc.read(f1)))
            mc.expect(kept == len(msgs), "%s: the folder holds %d messages, not %d"
                      % (what, kept, len(msgs)), proc)
            check_whole(msgs, [f1], proc, what + ": folder")
            mc.expect(not leftover_copies(box), what + ": a working copy is left", proc)
        finally:
            box.remove()


def reader_goes_away(pelm, lib):
    """pelm ... | head -1: the reader takes one line and leaves; the program writes on
    into nothing, still reads its commands, and ends by them with the folder as it was."""
    box = mc.Sandbox(lib)
    try:
        msgs = [mc.make_message(n, lines=200) for n in range(1, 101)]
        f1 = os.path.join(box.home, "f1")
        folder_of(msgs, f1)
        typed = b"h *\n" * 5 + b"x\n"
        proc = subprocess.Popen(mc.pelm_command(pelm, ARGS + [f1]), cwd=box.home,
                                env=box.env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        first = proc.stdout.readline()
        proc.stdout.close()
        try:
            _, err = proc.communicate(typed, timeout=60)
        except subprocess.TimeoutExpired:
            proc.kill()
            raise mc.Failure("no end after 60 s once the reader left")
        done = subprocess.CompletedProcess(proc.args, proc.returncode, first, err)
        mc.expect(first.startswith(b"Pelmora"), "the first line is not the banner", done)
        mc.expect(proc.returncode == 0, "exit status %d" % proc.returncode, done)
        mc.expect(mc.read(f1) == b"".join(msgs), "the folder changed", done)
        mc.expect(not leftover_copies(box), "a working copy is left", done)
    finally:
        box.remove()


if __name__ == "__main__":
    mc.main([closed_descriptors, reader_goes_away])
