#!/usr/bin/env python3
"""Benchmark: open the generated 498-message folder, list its headers, leave with x.

Prints pelm's median wall time as a ratio to `cp` of the same file, and pelm's peak
resident memory. Targets: within 2x of cp, under 8 MB.

usage: bench/open.py [--pelm build/pelm] [--runs 7] [--folder FILE]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "lib"))
from sandbox import Sandbox  # noqa: E402


def timed(argv, stdin=b"", cwd=None, env=None):
    start = time.perf_counter()
    subprocess.run(argv, input=stdin, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def peak_rss_kb(argv, stdin, cwd, env):
    # GNU time reports the program's own peak; a forked interpreter would count its own
    # memory in the child's high-water mark.
    if not os.path.exists("/usr/bin/time"):
        return None
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, input=stdin, cwd=cwd, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    # The figure is GNU time's last line; anything the program wrote to stderr comes first.
    last = out.stderr.decode("latin-1").strip().splitlines()[-1]
    return int("".join(c for c in last if c.isdigit()))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pelm", default=os.path.join(here, "..", "build", "pelm"))
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--folder")
    opts = ap.parse_args()
    box = Sandbox(os.path.join(here, "..", "lib"))
    try:
        folder = opts.folder or os.path.join(box.root, "big.mbox")
        if not opts.folder:
            subprocess.run([sys.executable, os.path.join(here, "gen_folder.py"), folder],
                           check=True)
        size = os.path.getsize(folder)
        env = box.env()
        commands = b"set screen=500\nheaders\nx\n"
        argv = [os.path.abspath(opts.pelm), "-i", "-n!", "-N", "-f", folder]
        copy = os.path.join(box.root, "copy.mbox")
        pelm_times, cp_times = [], []
        for _ in range(opts.runs):
            cp_times.append(timed(["cp", folder, copy]))
            os.remove(copy)
            pelm_times.append(timed(argv, commands, box.home, env))
        rss = peak_rss_kb(argv, commands, box.home, env)
        pelm_med, cp_med = statistics.median(pelm_times), statistics.median(cp_times)
        print("folder: %.1f MB, 498 messages" % (size / 1e6))
        print("open + headers + x: %.3f s median, cp: %.3f s, ratio %.2f (target < 2)" %
              (pelm_med, cp_med, pelm_med / cp_med))
        if rss is None:
            print("peak resident memory: unknown (/usr/bin/time missing: apt-get install time)")
        else:
            print("peak resident memory: %.1f MB (target < 8)" % (rss / 1024))
    finally:
        box.remove()


if __name__ == "__main__":
    main()
