#!/usr/bin/env python3
"""Without a usable home the program reads no init file from the shared temp directory,
where anyone could have left one: a pelm.rc planted in /tmp never runs.

Usage: test_init_file.py --pelm BIN --lib DIR [--case NAME]
"""
import os
import subprocess
import sys

import mailcheck as mc

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from sandbox import Sandbox  # noqa: E402

PLANTED = "/tmp/pelm.rc"


def planted_rc_in_tmp_is_ignored(pelm, lib):
    # The file is shared with everything else on the machine: never touch one that is there.
    try:
        fd = os.open(PLANTED, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o644)
    except FileExistsError:
        return "skipped: %s already exists" % PLANTED
    box = Sandbox(lib)
    try:
        os.write(fd, b"echo PLANTED-COMMANDS-RAN\n")
        os.close(fd)
        for home in ("", os.path.join(box.root, "no-such-dir")):
            env = box.env({"HOME": home})
            proc = subprocess.run([pelm, "-i", "-S"], input=b"echo alive\nx\n", cwd=box.root,
                                     env=env, capture_output=True, timeout=60)
            mc.expect(b"alive" in proc.stdout, "the program did not run (HOME=%r)" % home, proc)
            mc.expect(b"PLANTED-COMMANDS-RAN" not in proc.stdout + proc.stderr,
                      "commands from %s ran (HOME=%r)" % (PLANTED, home), proc)
    finally:
        os.unlink(PLANTED)
        box.remove()


if __name__ == "__main__":
    mc.main([planted_rc_in_tmp_is_ignored])
