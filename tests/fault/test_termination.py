#!/usr/bin/env python3
"""A termination request (SIGTERM, or SIGHUP from a terminal gone) that arrives while the folder is being rewritten waits
until the rewrite is over: the folder is written back whole, the working copy removed, and
the program then ends with status 15.

Usage: test_termination.py --pelm BIN --lib DIR [--case NAME]
"""
import os
import signal
import subprocess

import mailcheck as mc
from test_writeback_faults import check_whole, folder_of, leftover_copies, slow_update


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


if __name__ == "__main__":
    mc.main([termination_during_update])
