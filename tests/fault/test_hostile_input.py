#!/usr/bin/env python3
"""Hostile input that must neither hang nor crash the program: special files named as a
folder, an init file or a UUPC file; init files that never end.
Every refusal is reported and the session goes on.

Usage: test_hostile_input.py --pelm BIN --lib DIR [--case NAME]
"""
import os
import signal
import subprocess
import time

import mailcheck as mc

# Far more than any of these runs needs; a run that hangs is stopped here.
HANG = 60


def session(box, pelm, args, commands, env=None, timeout=HANG):
    """Runs pelm on the commands; a hang fails the test instead of blocking it."""
    e = mc.env_for(box, ())
    e.update(env or {})
    try:
        return subprocess.run([pelm] + args, input=commands, cwd=box.home, env=e,
                              capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired as t:
        done = subprocess.CompletedProcess(t.cmd, -1, t.stdout or b"", t.stderr or b"")
        mc.expect(False, "still running after %d s: %r" % (timeout, commands), done)


def special_files_are_refused(pelm, lib):
    box = mc.Sandbox(lib)
    try:
        fifo = os.path.join(box.home, "fifo")
        os.mkfifo(fifo)
        refused = b"Unable to read %s: Not a regular file\n" % fifo.encode()
        proc = session(box, pelm, ["-i", "-n!", "-f", fifo], b"echo alive\n")
        mc.expect(refused in proc.stdout, "-f FIFO: no refusal", proc)
        cases = [
            (b"folder fifo", refused),
            (b"fo /dev/zero", b"Unable to read /dev/zero: Not a regular file\n"),
            (b"merge fifo", b"Unable to open fifo: Not a regular file\n"),
            (b"source fifo", b"Can't open fifo: Not a regular file\n"),
            (b"source /dev/zero", b"Can't open /dev/zero: Not a regular file\n"),
        ]
        for command, words in cases:
            proc = session(box, pelm, ["-i", "-n!", "-S"], command + b"\necho alive\n")
            mc.expect(words in proc.stdout, "%r: no refusal" % command, proc)
            mc.expect(b"\nalive\n" in proc.stdout, "%r: the session ended" % command, proc)
        for var in ("UUPCUSRRC", "UUPCSYSRC"):
            proc = session(box, pelm, ["-i", "-n!", "-S"], b"echo alive\n", {var: fifo})
            mc.expect(proc.returncode == 1 and proc.stdout == b"Can't open %s\n" % fifo.encode(),
                      "%s naming a FIFO is not refused" % var, proc)
    finally:
        box.remove()


def endless_init_file_is_interruptible(pelm, lib):
    # A sparse file of zeros, with no line end, takes hours to read through.
    for sig, status in ((signal.SIGINT, None), (signal.SIGTERM, 15)):
        box = mc.Sandbox(lib)
        try:
            zeros = os.path.join(box.home, "zeros")
            with open(zeros, "wb") as f:
                f.truncate(1 << 40)
            proc = subprocess.Popen([pelm, "-i", "-n!", "-S"], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    cwd=box.home, env=mc.env_for(box, ()))
            proc.stdin.write(b"source zeros\necho alive\n")
            proc.stdin.flush()
            time.sleep(1)
            proc.send_signal(sig)
            try:
                out, err = proc.communicate(timeout=HANG)
            except subprocess.TimeoutExpired:
                proc.kill()
                out, err = proc.communicate()
                mc.expect(False, "%s did not stop the reading" % sig.name,
                          subprocess.CompletedProcess(proc.args, -1, out, err))
            done = subprocess.CompletedProcess(proc.args, proc.returncode, out, err)
            if status is None:
                mc.expect(b"\nalive\n" in out, "the session did not go on after Ctrl-C", done)
            else:
                mc.expect(proc.returncode == status,
                          "exit status %d, not %d" % (proc.returncode, status), done)
        finally:
            box.remove()


if __name__ == "__main__":
    mc.main([special_files_are_refused, endless_init_file_is_interruptible])
