#!/usr/bin/env python3
"""Times the listing of every header summary of a 498-message folder.

usage: headers.py --pelm BIN [--messages 498] [--megabytes 5] [--seed 1] [--runs 7] [--mime]

pelm opens the folder without its start-up listing, then runs "set screen=500" and
"headers" and exits; the listing goes to /dev/null. When s-nail is installed, its summary
listing of the same folder (-H) is timed too and the ratio of the medians is printed
(pelm / s-nail). Each program runs in its own empty HOME, so no user settings apply.
cp of the same folder is timed as the floor any reader of the whole file pays. --mime
gives every message encoded-word From and Subject headers and a declared charset (a
MIME-heavy folder, listed under LANG=C.UTF-8, so that the decoding runs).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def median_seconds(argv, stdin, env, runs, cwd):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        proc = subprocess.run(argv, input=stdin, env=env, cwd=cwd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        times.append(time.perf_counter() - start)
        if proc.returncode != 0:
            sys.exit("%s failed (status %d): %s" % (argv[0], proc.returncode,
                                                    proc.stderr.decode(errors="replace")))
    return statistics.median(times)


def mime_heavy(folder):
    """Rewrites the folder's From and Subject headers as encoded words and declares a
    charset in every message's header block."""
    import base64
    import re
    with open(folder, "rb") as f:
        data = f.read()

    def from_line(m):
        name = m.group(1).decode() + " Müller"
        word = "=?UTF-8?Q?" + "".join(c if c.isascii() and c.isalnum() else "=%02X" % b
                                      for c in name for b in c.encode()) + "?="
        return b"From: " + word.encode() + b" <" + m.group(2) + b">"

    def subject_line(m):
        text = (m.group(1).decode() + " — café").encode()
        return b"Subject: =?UTF-8?B?" + base64.b64encode(text) + b"?="

    data = re.sub(rb"^From: ([^<\r\n]*?) <([^>\r\n]*)>", from_line, data, flags=re.M)
    data = re.sub(rb"^Subject: ([^\r\n]*)", subject_line, data, flags=re.M)
    data = re.sub(rb"^(Message-Id: [^\r\n]*)(\r?\n)",
                  rb"\1\2Content-Type: text/plain; charset=utf-8\2", data, flags=re.M)
    with open(folder, "wb") as f:
        f.write(data)


def listed_lines(argv, stdin, env, cwd):
    out = subprocess.run(argv, input=stdin, env=env, cwd=cwd, capture_output=True).stdout
    return out.count(b"\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pelm", required=True)
    ap.add_argument("--messages", type=int, default=498)
    ap.add_argument("--megabytes", type=float, default=5)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--mime", action="store_true")
    opts = ap.parse_args()

    root = tempfile.mkdtemp(prefix="pelm-bench-")
    try:
        folder = os.path.join(root, "folder")
        subprocess.run([sys.executable, os.path.join(HERE, "gen_folder.py"), folder,
                        "--messages", str(opts.messages), "--megabytes", str(opts.megabytes),
                        "--seed", str(opts.seed)], check=True)
        if opts.mime:
            mime_heavy(folder)
        home = os.path.join(root, "home")
        os.makedirs(home)
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": home, "LOGNAME": "user",
               "TZ": "UTC", "LANG": "C.UTF-8" if opts.mime else "C", "TMPDIR": home}

        pelm = [os.path.abspath(opts.pelm), "-i", "-n!", "-N", "-f", folder]
        commands = b"set screen=500 crt=100000\nheaders\nx\n"
        lines = listed_lines(pelm, commands, env, home)
        pelm_time = median_seconds(pelm, commands, env, opts.runs, home)
        print("folder: %d messages, %.1f MB" % (opts.messages, os.path.getsize(folder) / 2**20))
        print("pelm:   median %.4f s over %d runs (%d lines out)" % (pelm_time, opts.runs, lines))
        cp_time = median_seconds(["cp", folder, os.path.join(root, "copy")], b"", env,
                                 opts.runs, home)
        print("cp:     median %.4f s; ratio pelm / cp: %.2f" % (cp_time, pelm_time / cp_time))

        snail = shutil.which("s-nail")
        if not snail:
            print("s-nail: not installed, no comparison")
            return
        snail_argv = [snail, "-n", "-R", "-H", "-f", folder]
        snail_env = dict(env, MAILRC="/dev/null")
        lines = listed_lines(snail_argv, b"", snail_env, home)
        snail_time = median_seconds(snail_argv, b"", snail_env, opts.runs, home)
        print("s-nail: median %.4f s over %d runs (%d lines out)" % (snail_time, opts.runs, lines))
        print("ratio pelm / s-nail: %.2f" % (pelm_time / snail_time))
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
