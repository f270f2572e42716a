#!/usr/bin/env python3
"""Termination requests (SIGTERM, SIGHUP, now and then a second one on the heels of the
first) at random moments of a session that loads a folder, picks, saves, copies, sorts and
writes back, on a folder and on the system mailbox. After each run every message is
whole in the folder, the mbox, a save target or the working copy the program names; no
file holds half a message; no working copy is left unnamed; and the program ends with
status 15 once it saw the request (0 when the request came while it was leaving anyway).
The moments are counted from the making of the working copy: before that the program is
still starting (its handlers are in place by then; see test_termination.py).

PELM_STORM_SIGNALS sets how many runs (one request each; default 30), PELM_STORM_JOBS how
many run at once (default 4); the figures are printed at the end.

Usage: test_signal_storm.py --pelm BIN --lib DIR [--case NAME]
"""
import collections
import concurrent.futures
import os
import random
import re
import signal
import subprocess
import time

import mailcheck as mc
from test_writeback_faults import folder_of, leftover_copies

SESSION = (b"pick -f sender1 | save ~/picked\n"
           b"sort -rd\n"
           b"save 5-10 ~/saved\n"
           b"copy 11-15 ~/copied\n"
           b"d 5-10\n"
           b"flags +r 20-30\n"
           b"update\n"
           b"sort -l\n"
           b"q\n")
COMMANDS = {line.split()[0] for line in SESSION.splitlines()}
TARGETS = ("picked", "saved", "copied")
TERMINATED = b"software termination signal from kill\n"


def messages(in_spool):
    # Sizes vary, so that a request lands inside a message as often as between two; in
    # the system mailbox some are read already and move to the mbox at the end.
    return [mc.make_message(n, lines=(n * 397) % 3000,
                            status=b"RO" if in_spool and n % 3 == 0 else None)
            for n in range(1, 61)]


def start(box, pelm, in_spool, msgs):
    path = os.path.join(box.spool, "user") if in_spool else os.path.join(box.home, "f1")
    folder_of(msgs, path)
    args = ["-i", "-n!", "-N"] + ([] if in_spool else ["-f", path])
    commands = os.path.join(box.root, "commands")
    with open(commands, "wb") as f:
        f.write(SESSION)
    with open(commands, "rb") as typed:
        proc = subprocess.Popen([pelm] + args, stdin=typed, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=box.home, env=box.env())
    return proc, path


def finish(proc):
    try:
        out, err = proc.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        proc.kill()
        raise mc.Failure("no end within 120 s of the request")
    return subprocess.CompletedProcess(proc.args, proc.returncode, out, err)


def wait_for_copy(box, proc):
    """Returns once the working copy exists (or the program has ended)."""
    while not leftover_copies(box) and proc.poll() is None:
        time.sleep(0.0001)


def session_time(pelm, lib, in_spool):
    """How long an undisturbed session takes from the making of the working copy on (the
    middle of three), and a check that it runs as meant."""
    took = []
    for _ in range(3):
        box = mc.Sandbox(lib)
        try:
            proc, _ = start(box, pelm, in_spool, messages(in_spool))
            wait_for_copy(box, proc)
            began = time.monotonic()
            proc.wait()
            took.append(time.monotonic() - began)
            done = finish(proc)
            mc.expect(done.returncode == 0 and done.stdout.count(b"Updating") == 2,
                      "the undisturbed session did not run to its end", done)
        finally:
            box.remove()
    return sorted(took)[1]


def interrupted_step(out):
    """The command the request stopped: the last one begun before the termination line."""
    before = out[:out.find(TERMINATED)]
    typed = re.findall(rb"Msg \d+ of \d+: ([^\n]*)\n", before)
    if not typed:
        return "load"
    # A line echoed only in part was still being read.
    words = typed[-1].split()
    return words[0].decode() if words and words[0] in COMMANDS else "prompt"


def check_files(box, msgs, folder, done):
    """Every message whole somewhere, no half message anywhere, a save target included."""
    kept = mc.named_copy(done.stdout)
    copies = leftover_copies(box)
    mc.expect(all(kept and os.path.samefile(c, kept) for c in copies),
              "a working copy is left and not named: %s" % copies, done)
    files = [folder, os.path.join(box.home, "mbox")] + ([kept] if kept else [])
    files += [os.path.join(box.home, t) for t in TARGETS]
    whole = {mc.normal(m) for m in msgs}
    for path in files:
        parts = mc.split_messages(mc.read(path))
        for part in parts:
            if mc.normal(part) in whole:
                continue
            mc.expect(False, "%s holds half a message or a changed one:\n%s"
                      % (os.path.basename(path), part[:300].decode("latin-1")), done)
    lost = mc.missing(msgs, files)
    mc.expect(not lost, "%d messages lost, the first:\n%s"
              % (len(lost), lost[0][:300].decode("latin-1") if lost else ""), done)


def one_run(pelm, lib, in_spool, delay, sig, second):
    """One session with a request after delay seconds (and a second one `second` seconds
    later, when given); the outcome's name and the step the request stopped."""
    box = mc.Sandbox(lib)
    try:
        msgs = messages(in_spool)
        proc, folder = start(box, pelm, in_spool, msgs)
        wait_for_copy(box, proc)
        time.sleep(delay)
        try:
            os.kill(proc.pid, sig)
            if second is not None:
                time.sleep(second)
                os.kill(proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        done = finish(proc)
        check_files(box, msgs, folder, done)
        seen = TERMINATED in done.stdout
        mc.expect(done.returncode == (15 if seen else 0), "%s: exit status %d, %s"
                  % (signal.Signals(sig).name, done.returncode,
                     "after the termination line" if seen else "without one"), done)
        if not seen:
            return "finished first", "none"
        return "status 15", interrupted_step(done.stdout)
    finally:
        box.remove()


def signal_storm(pelm, lib):
    runs = int(os.environ.get("PELM_STORM_SIGNALS", "30"))
    jobs = int(os.environ.get("PELM_STORM_JOBS", "4"))
    rng = random.Random(os.environ.get("PELM_STORM_SEED", "15"))
    spans = {in_spool: session_time(pelm, lib, in_spool) for in_spool in (False, True)}
    plans = []
    for i in range(runs):
        in_spool = i % 2 == 1
        plans.append((in_spool, rng.uniform(0, 1.1 * spans[in_spool]),
                      rng.choice((signal.SIGTERM, signal.SIGHUP)),
                      rng.uniform(0, 0.003) if rng.random() < 0.25 else None))
    outcomes, steps = collections.Counter(), collections.Counter()
    # Processes, not threads: a thread that wakes to send the request must not wait for
    # another one's work.
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        for outcome, step in pool.map(one_run, *zip(*((pelm, lib) + p for p in plans))):
            outcomes[outcome] += 1
            steps[step] += 1
    return "%d runs of %.0f/%.0f ms; %s; stopped in %s" % (
        runs, 1000 * spans[False], 1000 * spans[True],
        ", ".join("%s %d" % kv for kv in sorted(outcomes.items())),
        ", ".join("%s %d" % kv for kv in sorted(steps.items())))


if __name__ == "__main__":
    mc.main([signal_storm])
