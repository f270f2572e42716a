#!/bin/sh
# Times two whole sessions on a generated folder of 498 messages (about 50 MB) against cp
# of the same folder, and prints each ratio (the aim is at most 3):
#   (a) delete every other message and quit (load, rewrite of half the folder);
#   (b) "save *" to a new file (load, copy of every message).
# Usage: bench/writeback.sh [PELM]   (default: build/pelm)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
pelm=${1:-$here/../build/pelm}
pelm=$(cd "$(dirname "$pelm")" && pwd)/$(basename "$pelm")
work=$(mktemp -d "${TMPDIR:-/tmp}/pelm-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

mkdir -p "$work/home" "$work/spool" "$work/tmp"
printf 'MailDir=%s\nPelmDir=%s\n' "$work/spool" "$here/../lib" > "$work/uupc.rc"
python3 "$here/gen_folder.py" "$work/folder" --messages 498 --megabytes 50 --seed 1

# Command lines stay well below the prompt's 256 characters.
python3 - "$work/delete.cmds" <<'EOF'
import sys
lines, cur = [], "d"
for n in range(1, 499, 2):
    if len(cur) + len(str(n)) + 1 > 200:
        lines.append(cur)
        cur = "d"
    cur += " %d" % n
lines += [cur, "q"]
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
EOF
printf 'save * ~/saved\nx\n' > "$work/save.cmds"

now() { python3 -c 'import time; print(time.perf_counter())'; }

# The best of five runs of a shell command, in seconds.
best() {
    b=""
    for _ in 1 2 3 4 5; do
        sh -c "$2" >/dev/null 2>&1 || true
        t0=$(now)
        sh -c "$1" >/dev/null 2>&1
        t1=$(now)
        b=$(python3 -c "t=$t1-$t0; b='$b'; print(t if not b or t < float(b) else b)")
    done
    echo "$b"
}

session() {
    printf 'env -i PATH=/usr/bin:/bin HOME=%s LOGNAME=user TZ=PST8PDT LANG=C UUPCSYSRC=%s TMPDIR=%s %s -i -n! -S -N -f %s < %s' \
        "$work/home" "$work/uupc.rc" "$work/tmp" "$pelm" "$work/home/f" "$1"
}

prepare="cp '$work/folder' '$work/home/f'; rm -f '$work/home/saved' '$work/copy'"
cp_time=$(best "cp '$work/folder' '$work/copy'" "$prepare")
del_time=$(best "$(session "$work/delete.cmds")" "$prepare")
save_time=$(best "$(session "$work/save.cmds")" "$prepare")

size=$(wc -c < "$work/folder")
python3 - "$size" "$cp_time" "$del_time" "$save_time" <<'EOF'
import sys
size, cp, dele, save = int(sys.argv[1]), *map(float, sys.argv[2:])
print("folder: 498 messages, %.1f MB" % (size / 1e6))
print("cp of the folder:                 %7.3f s" % cp)
print("(a) delete every other, quit:     %7.3f s   %5.2f x cp" % (dele, dele / cp))
print("(b) save * to a new file:         %7.3f s   %5.2f x cp" % (save, save / cp))
EOF
