#!/usr/bin/env python3
"""The demo's delivery agent (tools/deliver): a letter to a local login arrives in its
spool file after a "From " line with its "From " lines quoted; other addresses go to the
outbox; it waits while the spool's dot-lock or an fcntl lock on the file is held by
someone else, and many deliveries at once lose nothing and mix nothing.

Usage: test_deliver.py --pelm BIN --lib DIR --deliver BIN
"""
import fcntl
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from sandbox import run_script_cases  # noqa: E402

FROM_LINE = re.compile(rb"^From \S+ \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}\n", re.M)
LETTER = (b"From: ann@example.com\nSubject: hello\n\nFrom the start\n>From quoted\r\n"
          b"a NUL \0 byte\nlast line without its end")


class Spool:
    def __init__(self, deliver):
        self.root = tempfile.mkdtemp(prefix="pelm-deliver-")
        self.spool = os.path.join(self.root, "spool")
        os.makedirs(self.spool)
        self.outbox = os.path.join(self.root, "outbox")
        self.deliver = deliver

    def argv(self, *addresses):
        return [self.deliver, "-d", self.spool, "-o", self.outbox, "-l", "user", "-l", "ann",
                "--"] + list(addresses)

    def run(self, letter, *addresses):
        return subprocess.run(self.argv(*addresses), input=letter, capture_output=True,
                              timeout=60)

    def start(self, letter, *addresses, close=True):
        p = subprocess.Popen(self.argv(*addresses), stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        p.stdin.write(letter)
        p.stdin.flush()
        if close:
            p.stdin.close()
            p.stdin = None  # so that communicate() does not flush it again
        return p

    def box(self, name="user"):
        path = os.path.join(self.spool, name)
        if not os.path.exists(path):
            return b""
        with open(path, "rb") as f:
            return f.read()

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def expect(cond, what, proc=None):
    if not cond:
        if proc is not None:
            what += "\n--- stderr\n" + proc.stderr.decode("latin-1")
        raise AssertionError(what)


def entry_body(entry):
    """An entry without its "From " line."""
    m = FROM_LINE.match(entry)
    expect(m is not None, "no From line: %r" % entry[:80])
    return entry[m.end():]


QUOTED = (b"From: ann@example.com\nSubject: hello\n\n>From the start\n>From quoted\r\n"
          b"a NUL \0 byte\nlast line without its end\n\n")


def test_local_letter_arrives_quoted_others_go_to_the_outbox(_opts, s):
    p = s.run(LETTER, "user", "Ann Example <ann@localhost>", "bob@example.org", "user")
    expect(p.returncode == 0, "status %d" % p.returncode, p)
    expect(entry_body(s.box("user")) == QUOTED, "spool/user: %r" % s.box("user"))
    expect(s.box("user").count(b"\nFrom ") == 0, "named twice, delivered twice")
    expect(entry_body(s.box("ann")) == QUOTED, "spool/ann: %r" % s.box("ann"))
    with open(s.outbox, "rb") as f:
        out = f.read()
    expect(entry_body(out) == b"X-Outbox-To: bob@example.org\n" + QUOTED, "outbox: %r" % out)
    expect(oct(os.stat(os.path.join(s.spool, "user")).st_mode & 0o777) == "0o600",
           "the new mailbox is not private")
    expect(not os.path.exists(os.path.join(s.spool, "user.lock")), "the dot-lock was left")
    # A second letter is appended after the first.
    p = s.run(b"Subject: two\n\nsecond\n", "user")
    expect(p.returncode == 0 and s.box("user").endswith(b"\n\nsecond\n\n"), "no append", p)
    expect(len(FROM_LINE.findall(s.box("user"))) == 2, "two entries expected")


def test_refusals(_opts, s):
    s.outbox = ""
    cases = [
        (["nobody@example.org"], 67, b"no local mailbox and no outbox"),
        ([], 64, b"usage: deliver"),
    ]
    for args, status, text in cases:
        p = subprocess.run([s.deliver, "-d", s.spool, "-l", "user", "--"] + args,
                           input=LETTER, capture_output=True, timeout=60)
        expect(p.returncode == status, "%r: status %d" % (args, p.returncode), p)
        expect(text in p.stderr, "%r: stderr lacks %r" % (args, text), p)
    # A login that would leave the spool directory is refused, whoever lists it.
    p = subprocess.run([s.deliver, "-d", s.spool, "-l", "../x", "--", "../x"], input=LETTER,
                       capture_output=True, timeout=60)
    expect(p.returncode == 67 and not os.path.exists(os.path.join(s.root, "x")),
           "a login with a slash was used as a path", p)
    # A mailbox that is a hard link to another file is not written.
    other = os.path.join(s.root, "elsewhere")
    open(other, "wb").close()
    os.link(other, os.path.join(s.spool, "user"))
    p = s.run(LETTER, "user")
    expect(p.returncode != 0 and os.path.getsize(other) == 0, "wrote through a hard link", p)


def wait_blocked(s, p, name):
    """The agent is still waiting after a while and has written nothing."""
    time.sleep(0.7)
    expect(p.poll() is None, "%s: the agent did not wait" % name)
    expect(s.box() == b"", "%s: written while locked" % name)


def finish(s, p, name):
    out, err = p.communicate(timeout=60)
    expect(p.returncode == 0, "%s: status %d: %s" % (name, p.returncode, err.decode()))
    expect(entry_body(s.box()) == QUOTED, "%s: not delivered: %r" % (name, s.box()))


def test_waits_for_the_dot_lock(_opts, s):
    lock = os.path.join(s.spool, "user.lock")
    open(lock, "wb").close()
    p = s.start(LETTER, "user")
    wait_blocked(s, p, "dot-lock")
    os.unlink(lock)
    finish(s, p, "dot-lock")


def test_waits_for_an_fcntl_lock(_opts, s):
    path = os.path.join(s.spool, "user")
    fd = os.open(path, os.O_RDWR | os.O_CREAT, 0o600)
    try:
        fcntl.lockf(fd, fcntl.LOCK_EX)
        p = s.start(LETTER, "user")
        wait_blocked(s, p, "fcntl lock")
        # While it waits for the fcntl lock it must not sit on the dot-lock.
        expect(not os.path.exists(path + ".lock"), "the dot-lock is held while waiting")
        fcntl.lockf(fd, fcntl.LOCK_UN)
    finally:
        os.close(fd)
    finish(s, p, "fcntl lock")


def test_concurrent_deliveries_lose_nothing(_opts, s):
    # Large letters are written in many pieces: without the locks held through the whole
    # append, pieces of different letters would interleave.
    letters = []
    for n in range(16):
        lines = [b"Subject: letter %d" % n, b""]
        lines += [b"letter %d line %d %s" % (n, i, b"x" * 60) for i in range(12000)]
        letters.append(b"\n".join(lines) + b"\n")
    # Every agent has its letter but the end of it; closing all inputs at once makes them
    # all reach the mailbox together.
    procs = [s.start(letter, "user", close=False) for letter in letters]
    for p in procs:
        p.stdin.close()
        p.stdin = None
    for p in procs:
        p.communicate(timeout=120)
        expect(p.returncode == 0, "a delivery failed with %d" % p.returncode)
    data = s.box()
    starts = [m.start() for m in FROM_LINE.finditer(data)]
    entries = [data[a:b] for a, b in zip(starts, starts[1:] + [len(data)])]
    expect(len(entries) == len(letters), "%d entries for %d letters" % (len(entries),
                                                                      len(letters)))
    expect(sorted(entry_body(e) for e in entries) == sorted(l + b"\n" for l in letters),
           "a letter was cut or mixed with another")


if __name__ == "__main__":
    run_script_cases(globals(), lambda opts: Spool(opts.deliver))
