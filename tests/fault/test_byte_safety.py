#!/usr/bin/env python3
"""Messages survive the write-back byte for byte: after deleting one message of a folder
that holds CR LF messages, a 100 KB line, lines of 511 and 512 bytes, NUL bytes, lone CRs
and ">From " lines, and quitting, every other message is exactly as it was, except that
its old Status lines are gone and one fresh Status line stands before the line that ends
its header, which is written as LF, and that text without a final line end gets one (else
a message written after it would run on in it). The same holds for a folder large
enough to be copied into the working copy in the background.

Usage: test_byte_safety.py --pelm BIN --lib DIR [--case NAME]
"""
import os

import mailcheck as mc


def msg(lines, eol=b"\n"):
    return b"".join(line + eol for line in lines)


# (message, the Status letters the write-back gives it)
FOLDER = [
    (msg([b"From a Wed May  2 12:30:00 1990",
          b"Subject: read, with two Status lines",
          b"Status: RO",
          b"X-Other: kept",
          b"Status: N",
          b"",
          b"body of one",
          b"From here on it is still the body"]), b"OR"),
    (msg([b"From b Wed May  2 12:31:00 1990",
          b"Subject: to be deleted",
          b"",
          b"gone"]), None),
    (msg([b"From c Wed May  2 12:32:00 1990",
          b"Subject: CR LF throughout",
          b"Status: O",
          b"",
          b"first line",
          b"",
          b"last line"], eol=b"\r\n"), b"O"),
    (msg([b"From d Wed May  2 12:33:00 1990",
          b"Subject: NUL \0 in a header",
          b"X-Long: " + b"h" * 2000,
          b"",
          b"a NUL \0 in the body and a lone CR \r in the middle",
          b"x" * 100 * 1024,
          b">From the quoted archive",
          b"y" * 511,
          b"z" * 512]), b"O"),
    (msg([b"From e Wed May  2 12:34:00 1990",
          b"Subject: the last one",
          b"",
          b"no line end at the very end"])[:-1], b"O"),
]


def written_back(message, letters):
    """The message as the write-back must leave it."""
    out, in_header = [], True
    for line in message.splitlines(keepends=True):
        if in_header and line.startswith(b"Status:"):
            continue
        if in_header and line in (b"\n", b"\r\n"):
            in_header = False
            out.append(b"Status: " + letters + b"\r\n")
            line = b"\n"
        out.append(line)
    if not out[-1].endswith(b"\n"):
        out.append(b"\n")
    return b"".join(out)


# A first message of about 600 KB: a folder this large is copied into the working copy
# by the background copy, not by the loader's own writes.
LARGE = [(msg([b"From big Wed May  2 12:29:00 1990", b"Subject: large", b""] +
              [b"filler line %d with a NUL \0 and a CR \r" % i for i in range(15000)]),
          b"O")] + FOLDER


def delete_one_and_quit(pelm, lib, folder=FOLDER, number=2):
    box = mc.Sandbox(lib)
    try:
        f1 = os.path.join(box.home, "f1")
        with open(f1, "wb") as f:
            f.write(b"".join(m for m, _ in folder))
        proc = mc.run(box, pelm, ["-i", "-n!", "-S", "-N", "-f", f1], b"d %d\nq\n" % number)
        mc.expect(proc.returncode == 0, "exit status %d" % proc.returncode, proc)
        mc.expect(b": saved %d messages\n" % (len(folder) - 1) in proc.stdout,
                  "not written back", proc)
        want = b"".join(written_back(m, s) for m, s in folder if s is not None)
        got = mc.read(f1)
        if got != want:
            at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b),
                      min(len(got), len(want)))
            mc.expect(False, "folder differs at byte %d (%d bytes, %d wanted):\n got %r\nwant %r"
                      % (at, len(got), len(want), got[max(0, at - 40):at + 40],
                         want[max(0, at - 40):at + 40]), proc)
    finally:
        box.remove()


def large_folder_delete_one_and_quit(pelm, lib):
    delete_one_and_quit(pelm, lib, LARGE, 3)


if __name__ == "__main__":
    mc.main([delete_one_and_quit, large_folder_delete_one_and_quit])
