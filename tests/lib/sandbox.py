"""A fresh sandbox for one run of pelm: its own HOME, spool and library directories, a UUPC
system file naming them, and a fake transport that records every run.

Layout under the sandbox root:
  home/          HOME (login name "user")
  spool/         the spool directory; spool/user is the system mailbox
  lib/           the library directory (copies of the repository's lib/ files)
  tmp/           TMPDIR
  bin/sendmail   the fake transport: writes sent/<n>.args (one argument per line)
                 and sent/<n>.in (its standard input)
  uupc.rc        the UUPC system file (UUPCSYSRC)
The environment is built from nothing, so nothing of the caller's leaks in.
Besides the sandbox's own directories, texts may name {SRCLIB} (the library directory the
sandbox copied, which a pelm run from its build tree reads when no UUPC file names one) and
{PWNAME} and {PWHOME} (the password entry of the user running the tests).
"""
import os
import pwd
import shutil
import tempfile

LOGIN = "user"

FAKE_TRANSPORT = """#!/bin/sh
dir="$(dirname "$0")/../sent"
mkdir -p "$dir"
n=$(ls "$dir" | grep -c '\\.args$')
n=$((n + 1))
for a in "$@"; do printf '%s\\n' "$a"; done > "$dir/$n.args"
cat > "$dir/$n.in"
"""


class Sandbox:
    def __init__(self, lib_source):
        self.root = tempfile.mkdtemp(prefix="pelm-test-")
        self.lib_source = os.path.abspath(lib_source)
        self.home = os.path.join(self.root, "home")
        self.spool = os.path.join(self.root, "spool")
        self.lib = os.path.join(self.root, "lib")
        self.tmp = os.path.join(self.root, "tmp")
        self.bin = os.path.join(self.root, "bin")
        for d in (self.home, self.spool, self.tmp, self.bin):
            os.makedirs(d)
        shutil.copytree(lib_source, self.lib)
        transport = os.path.join(self.bin, "sendmail")
        with open(transport, "w") as f:
            f.write(FAKE_TRANSPORT)
        os.chmod(transport, 0o755)
        self.uupc = os.path.join(self.root, "uupc.rc")
        with open(self.uupc, "w") as f:
            f.write("MailDir=%s\nPelmDir=%s\n" % (self.spool, self.lib))

    def env(self, extra=None):
        env = {
            "PATH": self.bin + ":/usr/local/bin:/usr/bin:/bin",
            "HOME": self.home,
            "LOGNAME": LOGIN,
            "TZ": "PST8PDT",
            "LANG": "C",
            "UUPCSYSRC": self.uupc,
            "TMPDIR": self.tmp,
            "SENDMAIL": os.path.join(self.bin, "sendmail"),
        }
        env.update(extra or {})
        return env

    def subst(self, text):
        """Replaces {ROOT}, {HOME}, {SPOOL}, {LIB}, {TMP}, {SRCLIB}, {PWNAME} and
        {PWHOME} in a text."""
        account = pwd.getpwuid(os.getuid())
        for key, value in (("{ROOT}", self.root), ("{HOME}", self.home),
                           ("{SPOOL}", self.spool), ("{LIB}", self.lib),
                           ("{TMP}", self.tmp), ("{SRCLIB}", self.lib_source),
                           ("{PWNAME}", account.pw_name), ("{PWHOME}", account.pw_dir)):
            text = text.replace(key, value)
        return text

    def path(self, rel):
        return os.path.join(self.root, self.subst(rel))

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def run_script_cases(cases, fixture=None):
    """The main of a test script: --pelm and --lib from the command line (and --deliver,
    the demo's delivery agent, when given), then every function of cases (a module's
    globals()) named test_* in name order, each with (opts, a fresh fixture: a Sandbox
    unless fixture(opts) makes another object with a remove()); every case is reported,
    the exit status says whether any failed."""
    import argparse
    import sys
    ap = argparse.ArgumentParser()
    ap.add_argument("--pelm", required=True)
    ap.add_argument("--lib", required=True)
    ap.add_argument("--deliver")
    opts, _ = ap.parse_known_args()
    failed = 0
    for name, fn in sorted(cases.items()):
        if not name.startswith("test_") or not callable(fn):
            continue
        box = fixture(opts) if fixture else Sandbox(opts.lib)
        try:
            fn(opts, box)
            print("ok: " + name)
        except Exception as e:  # report every case, then fail
            failed += 1
            print("FAIL: %s: %s" % (name, e))
        finally:
            box.remove()
    sys.exit(1 if failed else 0)
