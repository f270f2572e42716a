#!/usr/bin/env python3
"""Message boundaries in what the program writes: a message whose text does not end with a
line end, or whose header block is not ended by an empty line, must not swallow the
message written after it once it is no longer the last one (moved by sort, cut short by
an editor, followed by a merged folder or by mail delivered later). Each folder is written
back and read again by a second run: every message must come back as one.

Usage: test_message_bounds.py --pelm BIN --lib DIR [--case NAME]
"""
import os

import mailcheck as mc
from test_writeback_faults import ARGS_F1, folder_of

# No final line end; headers and no empty line; the last header cut short too.
UNENDED = b"From zed Wed May  2 12:40:00 1990\nSubject: a unended\n\nlast line"
HEADERS_ONLY = b"From zed Wed May  2 12:40:00 1990\nSubject: a headers\nX-Note: no body\n"
HEADERS_CUT = b"From zed Wed May  2 12:40:00 1990\nSubject: a cut"

# An editor that drops the file's final line end.
CHOMP = "#!/bin/sh\ntruncate -s -1 \"$1\"\n"


def status_after_reload(box, pelm, path):
    """The folder's status line when pelm reads it again, and that run."""
    again = mc.run(box, pelm, ARGS_F1 + [path], b"q\n")
    return again.stdout.split(b"\n")[1], again


def message_ends_stay_apart(pelm, lib):
    others = [mc.make_message(n, lines=2) for n in (1, 2)]
    cases = []
    # sort by subject puts the last message ("a ...") first.
    for last in (UNENDED, HEADERS_ONLY, HEADERS_CUT):
        cases.append(("sorted %r" % last[-12:], others + [last], b"sort s\nq\n", None, 3))
    # The edited first message loses its final line end.
    cases.append(("edited", others, b"set editor=%s\nedit 1\nq\n", CHOMP, 2))
    # A merged folder's unended last message is last no more once new mail arrives.
    cases.append(("merged", others, b"merge ~/more\nq\n", None, 3))
    for what, msgs, stdin, editor, count in cases:
        box = mc.Sandbox(lib)
        try:
            f1 = os.path.join(box.home, "f1")
            folder_of(msgs, f1)
            folder_of([UNENDED], os.path.join(box.home, "more"))
            if editor:
                script = os.path.join(box.bin, "chomp")
                with open(script, "w") as f:
                    f.write(editor)
                os.chmod(script, 0o755)
                stdin = stdin % script.encode()
            proc = mc.run(box, pelm, ARGS_F1 + [f1], stdin)
            mc.expect(b"Updating" in proc.stdout and proc.returncode == 0,
                      what + ": not written back", proc)
            # Mail delivered afterwards is appended to the file as it was left.
            with open(f1, "ab") as f:
                f.write(mc.make_message(9, lines=2))
            first, again = status_after_reload(box, pelm, f1)
            mc.expect(b": %d messages," % (count + 1) in first,
                      what + ": read back as %r" % first, again)
            found = mc.split_messages(mc.read(f1))
            mc.expect(len(found) == count + 1 and found[-1] == mc.make_message(9, lines=2),
                      what + ": the delivered message is not one of its own", again)
        finally:
            box.remove()


if __name__ == "__main__":
    mc.main([message_ends_stay_apart])
