#!/usr/bin/env python3
"""The transport when the variable sendmail is unset: /usr/sbin/sendmail -oi -- where the
host has it, else "mail -n -t"; each address is one argument either way. Only the second
can be watched safely (the first would send real mail), so on a host with an MTA the
case is skipped.

Usage: test_transport.py --pelm BIN --lib DIR [other options of the host tests]
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from sandbox import FAKE_TRANSPORT, Sandbox  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pelm", required=True)
    ap.add_argument("--lib", required=True)
    opts, _ = ap.parse_known_args()
    if os.path.exists("/usr/sbin/sendmail"):
        print("skipped: this host has /usr/sbin/sendmail, which would send real mail")
        return
    box = Sandbox(opts.lib)
    try:
        mail = os.path.join(box.bin, "mail")
        with open(mail, "w") as f:
            f.write(FAKE_TRANSPORT)
        os.chmod(mail, 0o755)
        env = box.env()
        del env["SENDMAIL"]
        p = subprocess.run([os.path.abspath(opts.pelm), "-s", "hi", "bob", "ann@x"],
                           input=b"text\n", env=env, cwd=box.home, capture_output=True,
                           timeout=60)
        with open(os.path.join(box.root, "sent", "1.args"), "rb") as f:
            args = f.read()
        if p.returncode != 0 or args != b"-n\n-t\nbob\nann@x\n":
            print("FAIL: status %d, arguments %r" % (p.returncode, args))
            sys.exit(1)
        print("ok: mail -n -t without sendmail and without /usr/sbin/sendmail")
    finally:
        box.remove()


if __name__ == "__main__":
    main()
