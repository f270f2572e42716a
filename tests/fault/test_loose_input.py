#!/usr/bin/env python3
"""Hostile input for the loose reading of folders: a 50 MB line that begins "From ", a
header line of 100 KB after a loose separator, binary junk around loose separators. Each
file is read or refused with a clear message, never a crash, and is left as it was unless
the user updates it; an update keeps every other message byte for byte.

Usage: test_loose_input.py --pelm BIN --lib DIR [--case NAME]
"""
import os

import mailcheck as mc

REFUSED = b"does not seem to be a folder\n"


def with_folder(lib, data, fn):
    box = mc.Sandbox(lib)
    try:
        path = os.path.join(box.home, "f1")
        with open(path, "wb") as f:
            f.write(data)
        return fn(box, path)
    finally:
        box.remove()


def open_and_leave(pelm, lib, data, commands=b"x\n"):
    """Opens data as a folder, runs the commands; (the process, the file afterwards)."""
    def run(box, path):
        proc = mc.run(box, pelm, ["-i", "-n!", "-S", "-N", "-f", path], commands)
        mc.expect(proc.returncode == 0, "exit status %d" % proc.returncode, proc)
        return proc, mc.read(path)
    return with_folder(lib, data, run)


def huge_from_line_first(pelm, lib):
    data = b"From " + b"x" * (50 * 1024 * 1024) + b"\nSubject: s\n\nbody\n"
    proc, after = open_and_leave(pelm, lib, data)
    mc.expect(REFUSED in proc.stdout, "not refused", proc)
    mc.expect(after == data, "the file changed")


def huge_from_line_in_a_body(pelm, lib):
    first = b"From A\nSubject: one\n\nbody\n\n"
    second = b"From " + b"y" * (50 * 1024 * 1024) + b"\nSubject: s\n\nstill the first\n"
    data = first + second
    proc, after = open_and_leave(pelm, lib, data, b"flags 1\nx\n")
    mc.expect(b'(read with loose "From " lines: 1 message)' in proc.stdout, "not read", proc)
    mc.expect(b"bytes: %d," % len(data) in proc.stdout, "the long line split the message", proc)
    mc.expect(after == data, "the file changed")


def long_header_after_a_loose_separator(pelm, lib):
    keep = b"From B\nX-Long: " + b"h" * (100 * 1024) + b"\nSubject: kept\n\nbody \0 two\n"
    data = (b"From A\nSubject: gone\n\nbody\n\n" + keep +
            b"\nFrom C\nX-Long: " + b"k" * (100 * 1024) + b"\n\nthree\n")
    proc, after = open_and_leave(pelm, lib, data, b"d 1\nq\n")
    mc.expect(b": saved 2 messages\n" in proc.stdout, "not written back", proc)
    want = (mc.normal(keep).replace(b"\nSubject: kept\n\n", b"\nSubject: kept\nStatus: O\r\n\n") +
            b"\nFrom C\nX-Long: " + b"k" * (100 * 1024) + b"\nStatus: O\r\n\nthree\n")
    mc.expect(after == want, "the folder differs: %r" % after[:200])


def binary_junk(pelm, lib):
    junk = bytes(range(256)) * 64
    for name, data in [("junk alone", junk),
                       ("junk then a loose separator", junk + b"\n\nFrom A\nSubject: s\n\nb\n"),
                       ("a loose separator then junk", b"From A\nSubject: s\n\n" + junk)]:
        proc, after = open_and_leave(pelm, lib, data)
        mc.expect(proc.returncode == 0 and after == data, "%s: changed" % name, proc)
        mc.expect(REFUSED in proc.stdout or b"loose" in proc.stdout, "%s: no word" % name, proc)


if __name__ == "__main__":
    mc.main([huge_from_line_first, huge_from_line_in_a_body,
             long_header_after_a_loose_separator, binary_junk])
