#!/usr/bin/env python3
"""pelm as installed: `cmake --install` into a staging directory (DESTDIR and a prefix of
its own) puts the program, its library, its MIME module, the sample init file and the
manual page in place; the installed program, run with nothing but HOME and MAIL in its
environment (no UUPC files, no LOGNAME), opens the mailbox and finds its help; under a
UTF-8 locale it loads the installed module to decode an encoded subject, and without the
module it says so and shows the stored text; the manual page renders without a warning.

Usage: test_install.py --pelm BIN --cmake CMAKE [other options of the host tests]
(the build tree is the directory of BIN)
"""
import argparse
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

PREFIX = "/opt/pelm-test"
MODULE = "lib/pelm/pelm_mime.so"
MAILBOX = (b"From ann@example.com Wed May  2 12:30:00 1990\n"
           b"From: ann@example.com\nSubject: installed hello\n\nbody\n")


def expect(cond, what, detail=b""):
    if not cond:
        if isinstance(detail, bytes):
            detail = detail.decode("latin-1")
        raise AssertionError(what + ("\n--- output\n" + detail if detail else ""))


def install(cmake, build, stage):
    env = dict(os.environ, DESTDIR=stage)
    p = subprocess.run([cmake, "--install", build, "--prefix", PREFIX], env=env,
                       capture_output=True, timeout=120)
    expect(p.returncode == 0, "cmake --install failed", p.stdout + p.stderr)
    root = stage + PREFIX
    for rel in ("bin/pelm", MODULE, "share/pelm/cmd_help", "share/pelm/pelm.rc",
                "share/doc/pelm/pelm.rc.sample", "share/man/man1/pelm.1"):
        expect(os.path.isfile(os.path.join(root, rel)), "not installed: " + rel)
    return root


def run_installed(root, home, stdin, args=("-i",), lang=None):
    env = {"HOME": home, "MAIL": os.path.join(home, "inbox")}
    if lang:
        env["LANG"] = lang
    return subprocess.run([os.path.join(root, "bin/pelm")] + list(args), input=stdin,
                          env=env, cwd=home, capture_output=True, timeout=60)


def check_program(root, home):
    with open(os.path.join(home, "inbox"), "wb") as f:
        f.write(MAILBOX)
    sample = os.path.join(root, "share/doc/pelm/pelm.rc.sample")
    p = run_installed(root, home, b"echo $cmd_help\nset crt=500\nhelp\nsource %s\nx\n"
                      % sample.encode())
    out = p.stdout
    expect(p.returncode == 0, "status %d" % p.returncode, out + p.stderr)
    expect(b'"~/inbox": 1 message, 1 new, 1 unread' in out, "the mailbox was not opened", out)
    expect(b'"installed hello"' in out, "no summary line", out)
    # The prompt is the default one: the sample init file is not read unasked.
    expect(b"Msg 1 of 1: echo $cmd_help\n" + root.encode() + b"/share/pelm/cmd_help\n" in out,
           "the help file is not the installed one", out)
    expect(b"pelm reads and sends electronic mail." in out, "help shows no general topic", out)
    expect(b"Help topics" in out, "help lists no topics", out)
    # Sourcing the sample prints nothing but the prompt it sets.
    tail = out.split(b"source " + sample.encode() + b"\n", 1)[1]
    expect(tail == b"inbox 1/1 (1 unread)> x\n", "the sample init file said something", out)
    expect(p.stderr == b"", "standard error", p.stderr)
    # Without LOGNAME the login name is the password entry's.
    os.truncate(os.path.join(home, "inbox"), 0)
    p = run_installed(root, home, b"", args=())
    login = pwd.getpwuid(os.getuid()).pw_name
    expect(p.stdout == b"No mail for %s.\n" % login.encode(), "no-mail text", p.stdout)


def check_module(root, home):
    with open(os.path.join(home, "inbox"), "wb") as f:
        f.write(MAILBOX.replace(b"installed hello", b"=?UTF-8?Q?caf=C3=A9?="))
    p = run_installed(root, home, b"x\n", lang="C.UTF-8")
    expect(b'"caf\xc3\xa9"' in p.stdout and p.stderr == b"",
           "the installed module did not decode the subject", p.stdout + p.stderr)
    os.remove(os.path.join(root, MODULE))
    p = run_installed(root, home, b"x\n", lang="C.UTF-8")
    expect(b'"=?UTF-8?Q?caf=C3=A9?="' in p.stdout, "without the module: not as stored",
           p.stdout + p.stderr)
    expect(b"pelm_mime.so" in p.stderr and b"messages are shown as stored" in p.stderr,
           "without the module: no word of it", p.stderr)


def check_manual(root):
    page = os.path.join(root, "share/man/man1/pelm.1")
    tools = [t for t in ("man", "groff") if shutil.which(t) is None]
    if tools:
        return "skipped the manual page: %s not installed" % " and ".join(tools)
    p = subprocess.run(["groff", "-ww", "-man", "-Tutf8", "-z", page], capture_output=True,
                       timeout=60)
    expect(p.returncode == 0 and p.stderr == b"", "groff -ww warns", p.stderr)
    env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat", LANG="C.UTF-8")
    p = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, env=env,
                       timeout=60)
    expect(p.returncode == 0 and p.stderr == b"", "man -l warns", p.stderr)
    text = p.stdout.decode("utf-8", "replace")
    for section in ("NAME", "SYNOPSIS", "OPTIONS", "COMMANDS", "VARIABLES", "FILES",
                    "ENVIRONMENT", "EXIT STATUS", "EXAMPLES"):
        expect("\n" + section + "\n" in text, "the manual page has no " + section, text)
    expect("--version" in text and "pick -f bob | save +bob" in text,
           "the manual page lacks its options or examples", text)
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pelm", required=True)
    ap.add_argument("--cmake", default="cmake")
    opts, _ = ap.parse_known_args()
    build = os.path.dirname(os.path.abspath(opts.pelm))
    work = tempfile.mkdtemp(prefix="pelm-install-")
    try:
        stage = os.path.join(work, "stage")
        home = os.path.join(work, "home")
        os.makedirs(home)
        root = install(opts.cmake, build, stage)
        check_program(root, home)
        print("ok: installed program")
        check_module(root, home)
        print("ok: installed MIME module")
        note = check_manual(root)
        print(note or "ok: manual page")
    except AssertionError as e:
        print("FAIL: %s" % e)
        sys.exit(1)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
