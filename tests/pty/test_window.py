#!/usr/bin/env python3
"""The terminal's window at the prompt: the header listing holds screen summaries (the
window's rows less 7) and each summary line is cut to the window's columns; a resize
changes both for the next listing; a screen the user set stays. Redirected output is
never cut (tests/e2e/headers.cases)."""
import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "lib"))
from ptyrun import PtySession  # noqa: E402
from sandbox import run_script_cases  # noqa: E402

PROMPT = "Msg 1 of 40: "
SUBJECT = "a subject long enough to run past the edge of any narrow window " * 2


def folder(box):
    path = os.path.join(box.home, "f1")
    with open(path, "w") as f:
        for n in range(1, 41):
            f.write("From a%d@x Wed May  2 12:30:00 1990 PDT\nSubject: %d %s\n\nbody\n"
                    % (n, n, SUBJECT))
    return path


def summaries(seen):
    """The summary lines in a listing."""
    text = seen.decode("latin-1")
    return [line for line in text.split("\r\n") if re.match(r" *\d+ [> ]N ", line)]


def listing(s, rows, cols, what):
    s.send("headers\r")
    got = summaries(s.expect(PROMPT))
    widths = {len(line) for line in got}
    if len(got) != rows or widths != {cols}:
        raise AssertionError("%s: %d lines of widths %s, expected %d of %d"
                             % (what, len(got), sorted(widths), rows, cols))


def test_listing_fits_the_window(opts, box):
    with PtySession([opts.pelm, "-n!", "-N", "-f", folder(box)], env=box.env(), cwd=box.home,
                    rows=20, cols=50) as s:
        s.expect(PROMPT)
        listing(s, 13, 50, "20x50")
        s.resize(30, 60)
        listing(s, 23, 60, "30x60")
        s.send("set screen=5\r")
        s.expect(PROMPT)
        s.resize(25, 70)
        listing(s, 5, 70, "screen 5 in 25x70")
        s.send("x\r")
        s.wait()


if __name__ == "__main__":
    run_script_cases(globals())
