#!/bin/sh
# Times two whole sessions on the generated 498-message folder (about 50 MB) against cp of
# the same folder, and prints each median time and its ratio to cp (the aim: at most 3):
#   (a) delete every other message and quit (load, then rewrite of half the folder);
#   (b) "save *" to a new file, then x (load, then a copy of every message).
# Usage: bench/writeback.sh [PELM] [RUNS]   (defaults: build/pelm, 7)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
pelm=${1:-$here/../build/pelm}
runs=${2:-7}
work=$(mktemp -d "${TMPDIR:-/tmp}/pelm-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

python3 "$here/gen_folder.py" "$work/folder" --messages 498 --megabytes 50 --seed 1

python3 - "$here" "$pelm" "$runs" "$work" <<'EOF'
import os
import shutil
import statistics
import subprocess
import sys
import time

here, pelm, runs, work = sys.argv[1], os.path.abspath(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
sys.path.insert(0, os.path.join(here, "..", "tests", "lib"))
from sandbox import Sandbox  # noqa: E402

folder = os.path.join(work, "folder")
box = Sandbox(os.path.join(here, "..", "lib"))
target = os.path.join(box.home, "f")

# Command lines stay well below the prompt's 256 characters.
lines, cur = [], "d"
for n in range(1, 499, 2):
    if len(cur) + len(str(n)) + 1 > 200:
        lines.append(cur)
        cur = "d"
    cur += " %d" % n
delete_cmds = ("\n".join(lines + [cur, "q"]) + "\n").encode()
save_cmds = b"save * ~/saved\nx\n"


def prepare():
    shutil.copyfile(folder, target)
    for name in ("saved", "copy"):
        p = os.path.join(box.home, name)
        if os.path.exists(p):
            os.remove(p)
    os.sync()


def timed(argv, stdin=b""):
    prepare()
    start = time.perf_counter()
    subprocess.run(argv, input=stdin, cwd=box.home, env=box.env(), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    return time.perf_counter() - start


def median(argv, stdin=b""):
    return statistics.median(timed(argv, stdin) for _ in range(runs))


session = [pelm, "-i", "-n!", "-S", "-N", "-f", target]
try:
    cp = median(["cp", target, os.path.join(box.home, "copy")])
    dele = median(session, delete_cmds)
    save = median(session, save_cmds)
finally:
    box.remove()
print("folder: 498 messages, %.1f MB; median of %d runs" % (os.path.getsize(folder) / 1e6, runs))
print("cp of the folder:               %7.3f s" % cp)
print("(a) delete every other, quit:   %7.3f s   %5.2f x cp" % (dele, dele / cp))
print("(b) save * to a new file:       %7.3f s   %5.2f x cp" % (save, save / cp))
EOF
