#!/usr/bin/env python3
"""The cost at scale: generated folders of 10,000 and 100,000 messages (about 100 MB and
1 GB) read with msg_limit=0, against cp and grep -c of the same file in the same run.

usage: bench/scale.py [--pelm build/pelm] [--runs 5] [--sizes 10000:100,100000:1000]
                      [--word schedule] [--skip-writeback]

Targets (each figure the median of --runs runs, the page cache warm, the runs of cp, grep
and pelm alternating in one loop so that a busy machine slows them alike):
  open + list all headers + x       within 1.5x cp; peak RSS (GNU time %M) under 64 MB
                                    at 100,000 messages, growing linearly with the count
  pick of a body word               its own time within 3x grep -c of the word
  sort d, sort s                    under 1 s at 100,000 messages (their own time)
  delete every other message + q    within 3x cp (the folder copied afresh and synced
                                    before each run, outside the timing; the messages
                                    chosen by one pick of their Message-Ids)
"Its own time" is the session's time less the median of open + x (no listing) measured
in the same loop: what the command adds to opening and leaving the folder. The word is
searched for in the whole text (pick without options), as grep -c searches the file.
All files live in one temporary directory, removed at the end.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lib"))
from sandbox import Sandbox  # noqa: E402


def timed(argv, stdin=b"", cwd=None, env=None, check=True):
    # GNU grep stops at the first match when its output is /dev/null: it writes to a pipe.
    out = subprocess.PIPE if argv[0] == "grep" else subprocess.DEVNULL
    start = time.perf_counter()
    proc = subprocess.run(argv, input=stdin, cwd=cwd, env=env, stdout=out,
                          stderr=subprocess.PIPE)
    took = time.perf_counter() - start
    # grep -c exits 1 when the word is not found; anything else is a failure.
    if check and proc.returncode not in (0, 1):
        sys.exit("%s failed (status %d): %s" % (argv[0], proc.returncode,
                                                proc.stderr.decode(errors="replace")))
    return took


def peak_rss_mb(argv, stdin, cwd, env):
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, input=stdin, cwd=cwd, env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    last = out.stderr.decode("latin-1").strip().splitlines()[-1]
    return int("".join(c for c in last if c.isdigit())) / 1024


# gen_folder.py numbers its Message-Ids from 0: the odd ones are messages 2, 4, 6, ...
# One command line, so that the figure is not the reading of a long typed-in list.
DELETE_EVERY_OTHER = b"pick -h message-id '^<[0-9]*[13579][.]' | d\nq\n"


def one_size(opts, box, messages, megabytes):
    folder = os.path.join(box.root, "folder-%d" % messages)
    subprocess.run([sys.executable, os.path.join(HERE, "gen_folder.py"), folder,
                    "--messages", str(messages), "--megabytes", str(megabytes), "--seed", "1"],
                   check=True)
    size = os.path.getsize(folder)
    env = box.env({"msg_limit": "0", "TZ": "UTC"})
    pelm = [os.path.abspath(opts.pelm), "-i", "-n!", "-N", "-f", folder]
    copy = os.path.join(box.root, "copy")
    sessions = {
        "open+x": b"x\n",
        "open+headers+x": b"set screen=%d crt=%d\nheaders\nx\n" % (messages + 10, messages * 10),
        "pick": b"pick %s\nx\n" % opts.word.encode(),
        "sort d": b"sort d\nx\n",
        "sort s": b"sort s\nx\n",
    }
    times = {name: [] for name in list(sessions) + ["cp", "grep"]}
    with open(folder, "rb") as f:  # the page cache warm
        while f.read(1 << 24):
            pass
    for _ in range(opts.runs):
        times["cp"].append(timed(["cp", folder, copy]))
        os.remove(copy)
        times["grep"].append(timed(["grep", "-c", opts.word, folder]))
        for name, stdin in sessions.items():
            times[name].append(timed(pelm, stdin, box.home, env))
    med = {name: statistics.median(t) for name, t in times.items()}
    rss = peak_rss_mb(pelm, sessions["open+headers+x"], box.home, env)

    wb = None
    if not opts.skip_writeback:
        target = os.path.join(box.home, "wb")
        argv = [os.path.abspath(opts.pelm), "-i", "-n!", "-S", "-N", "-f", target]
        stdin = DELETE_EVERY_OTHER
        cps, dels = [], []
        for _ in range(opts.runs):
            shutil.copyfile(folder, target)
            os.sync()
            cps.append(timed(["cp", target, copy]))
            os.remove(copy)
            os.sync()
            dels.append(timed(argv, stdin, box.home, env))
        os.remove(target)
        wb = (statistics.median(cps), statistics.median(dels))
    os.remove(folder)

    base = med["open+x"]
    print("folder: %d messages, %.0f MB; medians of %d runs" % (messages, size / 1e6, opts.runs))
    print("  cp %.3f s   grep -c %s %.3f s   open+x %.3f s" % (med["cp"], opts.word,
                                                              med["grep"], base))
    print("  open+headers+x  %.3f s  %.2fx cp (target 1.5)   peak RSS %.1f MB (target 64)" %
          (med["open+headers+x"], med["open+headers+x"] / med["cp"], rss))
    own = med["pick"] - base
    print("  pick %s    %.3f s, own %.3f s  %.2fx grep -c (target 3)" %
          (opts.word, med["pick"], own, own / med["grep"]))
    for key in ("sort d", "sort s"):
        print("  %s          %.3f s, own %.3f s (target 1 s)" % (key, med[key], med[key] - base))
    if wb:
        print("  delete every other + q  %.3f s  %.2fx cp %.3f s (target 3)" %
              (wb[1], wb[1] / wb[0], wb[0]))
    sys.stdout.flush()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pelm", default=os.path.join(HERE, "..", "build", "pelm"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--sizes", default="10000:100,100000:1000",
                    help="MESSAGES:MEGABYTES,... ")
    ap.add_argument("--word", default="schedule")
    ap.add_argument("--skip-writeback", action="store_true")
    opts = ap.parse_args()
    if not os.path.exists("/usr/bin/time"):
        sys.exit("needs GNU time: apt-get install time")
    box = Sandbox(os.path.join(HERE, "..", "lib"))
    try:
        for spec in opts.sizes.split(","):
            messages, megabytes = spec.split(":")
            one_size(opts, box, int(messages), float(megabytes))
    finally:
        box.remove()


if __name__ == "__main__":
    main()
