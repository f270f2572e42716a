"""Helpers of the data-safety tests: generated messages, running pelm in a sandbox, and the
check that every message is still whole somewhere.

A message is compared without its Status lines and with the empty line that ends its
header written as LF, since the write-back renews exactly those.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from sandbox import Sandbox  # noqa: E402,F401

SEPARATOR = re.compile(rb"^From \S+ \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}", re.M)


def make_message(n, lines=20, tag="msg", status=None):
    """A message whose body starts with "id TAG-N" and has `lines` more lines."""
    head = [b"From sender%d@host.example Wed May  2 12:%02d:00 1990" % (n, n % 60),
            b"From: sender%d@host.example" % n,
            b"Subject: message %d" % n]
    if status:
        head.append(b"Status: " + status)
    body = [b"", b"id %s-%d" % (tag.encode(), n)]
    body += [b"line %d of message %d, some words to make it longer" % (i, n)
             for i in range(lines)]
    return b"\n".join(head + body) + b"\n"


def split_messages(data):
    """The messages of a folder text, each from its separator line on."""
    starts = [m.start() for m in SEPARATOR.finditer(data)]
    return [data[a:b] for a, b in zip(starts, starts[1:] + [len(data)])]


def normal(message):
    """The message without Status headers, its header's end as LF."""
    out, in_header = [], True
    for line in message.splitlines(keepends=True):
        if in_header and line.startswith(b"Status:"):
            continue
        if in_header and line in (b"\n", b"\r\n"):
            in_header = False
            line = b"\n"
        out.append(line)
    return b"".join(out)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return b""


def missing(messages, paths):
    """The messages not found whole in any of the files."""
    found = set()
    for p in paths:
        found.update(normal(m) for m in split_messages(read(p)))
    return [m for m in messages if normal(m) not in found]


def host_path(text):
    """A path the program printed (DOS style) as a host path."""
    return text.replace("\\", "/")


def named_copy(stdout):
    """The working copy the program said it kept, or None."""
    m = re.search(rb"Your mail is kept in (\S+)\n", stdout)
    return host_path(m.group(1).decode()) if m else None


def pelm_command(pelm, args, prefix=()):
    return list(prefix) + [pelm] + list(args)


class Failure(Exception):
    pass


def expect(cond, what, proc=None):
    if cond:
        return
    text = what
    if proc is not None:
        text += "\n--- stdout\n%s--- stderr\n%s" % (proc.stdout.decode("latin-1"),
                                                   proc.stderr.decode("latin-1"))
    raise Failure(text)


def env_for(box, prefix):
    """The sandbox's environment; under a tracer a sanitizer's leak check cannot run."""
    return box.env({"ASAN_OPTIONS": "detect_leaks=0"} if prefix else None)


def run(box, pelm, args, stdin, prefix=(), timeout=120):
    return subprocess.run(pelm_command(pelm, args, prefix), input=stdin, cwd=box.home,
                          env=env_for(box, prefix), capture_output=True, timeout=timeout)


def main(tests):
    """Runs the named test functions (each takes pelm and lib) and reports them."""
    import argparse
    ap = argparse.ArgumentParser()
    ap.add_argument("--pelm", required=True)
    ap.add_argument("--lib", required=True)
    ap.add_argument("--case")
    opts = ap.parse_args()
    pelm, lib = os.path.abspath(opts.pelm), os.path.abspath(opts.lib)
    failed = 0
    for test in tests:
        if opts.case and test.__name__ != opts.case:
            continue
        try:
            note = test(pelm, lib)
            print("ok: %s%s" % (test.__name__, " (%s)" % note if note else ""))
        except Failure as e:
            failed += 1
            print("FAIL: %s\n  %s" % (test.__name__, str(e).replace("\n", "\n  ")))
    sys.exit(1 if failed else 0)
