"""Shared by the line-editor terminal tests: pelm at its prompt under a pseudo-terminal
with no folder, and exact checks of what the terminal showed."""
from ptyrun import PtySession

PROMPT = "Msg 0 of 0: "


def session(opts, box):
    """pelm -n! -S in the sandbox, its first prompt already read."""
    s = PtySession([opts.pelm, "-n!", "-S"], env=box.env(), cwd=box.home)
    s.expect(PROMPT)
    return s


def check(seen, want, what):
    """seen (bytes) must be exactly want (str, Latin-1)."""
    want = want.encode("latin-1")
    if seen != want:
        raise AssertionError("%s: expected %r, got %r" % (what, want, seen))


def run(s, line, want):
    """Types line and Enter; the output up to the next prompt must contain want."""
    s.send(line + "\r")
    seen = s.expect(PROMPT)
    if want.encode("latin-1") not in seen:
        raise AssertionError("%r: expected %r in %r" % (line, want, seen))
    return seen


def finish(s):
    s.send("x\r")
    s.wait()
