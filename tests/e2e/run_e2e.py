#!/usr/bin/env python3
"""Runs end-to-end cases of pelm from a case file. Each case gets a fresh sandbox
(tests/lib/sandbox.py); its commands go to pelm's standard input.

Case file format (lines outside blocks starting with "#" are comments):
  === name of the case
  args: -n! -S                 words for pelm (shell-like quoting); default: -i -n! -S
  env: NAME=value              added to the sandbox environment (repeatable)
  unenv: NAME                  removed from the sandbox environment (repeatable)
  file: PATH <<END             a file made before the run, up to the line END
  stdin: <<END                 what pelm reads
  stdout: <<END                the whole standard output, exactly
  stdout-has: <<END            a text that standard output must contain
  stdout-lacks: <<END          a text that standard output must not contain
  stderr: <<END                the whole standard error, exactly
  exit: N                      the exit status (default 0)
  file-is: PATH <<END          a file's whole content after the run
  file-has: PATH <<END         a text the file must contain
  absent: PATH                 a file that must not exist after the run
  run: COMMAND                 a shell command run in the sandbox root before pelm
                               ({DATA} in it is tests/e2e/data, the shared fixtures)
PATH is relative to the sandbox root and may use {HOME}, {SPOOL}, {LIB}, {TMP}, {ROOT}
(and {SRCLIB}, {PWNAME}, {PWHOME}: see tests/lib/sandbox.py);
these are also replaced inside blocks and args. A block is its lines joined with newlines,
with a final newline. Writing "<<END!" instead of "<<END" makes a raw block: backslash
escapes \\r \\n \\t \\0 \\xNN \\\\ are decoded and no final newline is added. In expected
stdout, {*} matches any text within one line.

Usage: run_e2e.py --pelm BIN --lib DIR CASEFILE [--case NAME]
"""
import argparse
import os
import re
import shlex
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from sandbox import Sandbox  # noqa: E402


def decode_raw(text):
    out = bytearray()
    i = 0
    b = text.encode("latin-1")
    while i < len(b):
        c = b[i]
        if c == 0x5C and i + 1 < len(b):
            n = chr(b[i + 1])
            simple = {"r": 13, "n": 10, "t": 9, "0": 0, "\\": 0x5C}
            if n in simple:
                out.append(simple[n])
                i += 2
                continue
            if n == "x":
                out.append(int(b[i + 2:i + 4], 16))
                i += 4
                continue
            if n == "c":
                i += 2
                continue
        out.append(c)
        i += 1
    return bytes(out)


class Case:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.args = ["-i", "-n!", "-S"]
        self.env = {}
        self.unenv = []
        self.files = []
        self.stdin = b""
        self.checks = []
        self.runs = []
        self.exit = 0


def parse(path):
    cases = []
    with open(path, encoding="latin-1") as f:
        lines = f.read().split("\n")
    i = 0
    cur = None
    while i < len(lines):
        line = lines[i]
        i += 1
        if line.startswith("=== "):
            cur = Case(line[4:].strip(), i)
            cases.append(cur)
            continue
        if not line.strip() or line.startswith("#"):
            continue
        if cur is None:
            raise SystemExit("%s:%d: text before the first case" % (path, i))
        key, _, rest = line.partition(":")
        rest = rest.strip()
        block = None
        m = re.search(r"<<(\w+)(!?)$", rest)
        if m:
            end, raw = m.group(1), m.group(2) == "!"
            rest = rest[:m.start()].strip()
            body = []
            while i < len(lines) and lines[i] != end:
                body.append(lines[i])
                i += 1
            if i >= len(lines):
                raise SystemExit("%s:%d: block without %s" % (path, cur.line, end))
            i += 1
            text = "\n".join(body)
            block = decode_raw(text) if raw else (text + "\n").encode("latin-1")
        if key == "args":
            cur.args = shlex.split(rest)
        elif key == "env":
            k, _, v = rest.partition("=")
            cur.env[k] = v
        elif key == "unenv":
            cur.unenv.append(rest)
        elif key == "file":
            cur.files.append((rest, block))
        elif key == "stdin":
            cur.stdin = block
        elif key == "exit":
            cur.exit = int(rest)
        elif key == "run":
            cur.runs.append(rest)
        elif key in ("stdout", "stdout-has", "stdout-lacks", "stderr", "file-is",
                     "file-has", "absent"):
            cur.checks.append((key, rest, block))
        else:
            raise SystemExit("%s:%d: unknown key %r" % (path, i, key))
    return cases


def pattern_of(expected):
    parts = expected.split(b"{*}")
    return re.compile(b"[^\n]*".join(re.escape(p) for p in parts) + b"\\Z", re.S)


def show(b):
    return b.decode("latin-1")


def run_case(case, pelm, lib):
    box = Sandbox(lib)
    try:
        sub = lambda b: box.subst(show(b)).encode("latin-1")
        for rel, content in case.files:
            p = box.path(rel)
            os.makedirs(os.path.dirname(p), exist_ok=True)
            with open(p, "wb") as f:
                f.write(sub(content))
        env = box.env({k: box.subst(v) for k, v in case.env.items()})
        for name in case.unenv:
            env.pop(name, None)
        data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")
        for cmd in case.runs:
            subprocess.run(box.subst(cmd).replace("{DATA}", data), shell=True, cwd=box.root, env=env, check=True)
        args = [box.subst(a) for a in case.args]
        try:
            proc = subprocess.run([pelm] + args, input=sub(case.stdin), cwd=box.home,
                                  env=env, capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            return ["timed out"]
        errors = []
        if proc.returncode != case.exit:
            errors.append("exit status %d, expected %d" % (proc.returncode, case.exit))
        for key, rest, block in case.checks:
            want = sub(block) if block is not None else None
            if key == "stdout" and not pattern_of(want).match(proc.stdout):
                errors.append("stdout differs:\n--- expected\n%s--- got\n%s---" %
                              (show(want), show(proc.stdout)))
            elif key == "stdout-has" and want not in proc.stdout:
                errors.append("stdout lacks:\n%s--- got\n%s---" % (show(want), show(proc.stdout)))
            elif key == "stdout-lacks" and want in proc.stdout:
                errors.append("stdout has:\n%s---" % show(want))
            elif key == "stderr" and want != proc.stderr:
                errors.append("stderr differs:\n--- expected\n%s--- got\n%s---" %
                              (show(want), show(proc.stderr)))
            elif key in ("file-is", "file-has"):
                p = box.path(rest)
                if not os.path.exists(p):
                    errors.append("%s: no such file" % rest)
                    continue
                with open(p, "rb") as f:
                    got = f.read()
                if key == "file-is" and got != want:
                    errors.append("%s differs:\n--- expected\n%r\n--- got\n%r" % (rest, want, got))
                if key == "file-has" and want not in got:
                    errors.append("%s lacks %r" % (rest, want))
            elif key == "absent":
                import glob
                if glob.glob(box.path(rest)):
                    errors.append("%s exists" % rest)
        if errors and proc.stderr:
            errors.append("stderr:\n" + show(proc.stderr))
        return errors
    finally:
        box.remove()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pelm", required=True)
    ap.add_argument("--lib", required=True)
    ap.add_argument("--case")
    ap.add_argument("casefile")
    opts = ap.parse_args()
    cases = parse(opts.casefile)
    if opts.case:
        cases = [c for c in cases if c.name == opts.case]
        if not cases:
            raise SystemExit("no case named %r" % opts.case)
    failed = 0
    for case in cases:
        errors = run_case(case, os.path.abspath(opts.pelm), os.path.abspath(opts.lib))
        if errors:
            failed += 1
            print("FAIL: %s (line %d)" % (case.name, case.line))
            for e in errors:
                print("  " + e.replace("\n", "\n  "))
        else:
            print("ok: %s" % case.name)
    print("%d of %d cases failed" % (failed, len(cases)) if failed else
          "all %d cases passed" % len(cases))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
