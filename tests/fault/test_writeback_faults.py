#!/usr/bin/env python3
"""The write-back under faults: failing writes and closes of the folder and the mbox, mail
delivered while the program reads and updates the system mailbox, and the program killed
in the middle of a rewrite. After each, every message must be whole in the
folder, the mbox, or the working copy the program names (or, after SIGKILL, leaves).

Failing system calls are injected with strace; without a working strace those cases are
skipped with a message.

Usage: test_writeback_faults.py --pelm BIN --lib DIR [--case NAME]
"""
import fcntl
import glob
import os
import random
import re
import shutil
import select
import signal
import subprocess
import sys
import threading
import time

import mailcheck as mc

ARGS_F1 = ["-i", "-n!", "-S", "-N", "-f"]


def strace_works():
    if not shutil.which("strace"):
        return False
    return subprocess.run(["strace", "-o", os.devnull, "true"],
                          capture_output=True).returncode == 0


def inject(path, what):
    """strace words that make the calls `what` on path fail or wait."""
    return ["strace", "-qq", "-o", os.devnull, "-P", path, "-e", "trace=" + what.split(":")[0],
            "-e", "inject=" + what]


def folder_of(messages, path):
    with open(path, "wb") as f:
        f.write(b"".join(messages))


def leftover_copies(box):
    return glob.glob(os.path.join(box.tmp, "m_*.tmp"))


def check_whole(messages, paths, proc, what):
    lost = mc.missing(messages, paths)
    mc.expect(not lost, "%s: %d messages lost, the first:\n%s" %
              (what, len(lost), lost[0].decode("latin-1") if lost else ""), proc)


# ---- failing writes ----

def traced_pid(proc):
    """pelm's pid under the tracer that proc runs."""
    return int(open("/proc/%d/task/%d/children" % (proc.pid, proc.pid)).read().split()[0])


def folder_write_fails_part_way(pelm, lib):
    if not strace_works():
        return "skipped: strace cannot trace here"
    # However the program ends after the failure: the end of input, x, exit, a termination.
    for ending, status in ((b"", 1), (b"x\n", 0), (b"exit\n", 0), ("SIGTERM", 15)):
        box = mc.Sandbox(lib)
        try:
            msgs = [mc.make_message(n) for n in range(1, 21)]
            f1 = os.path.join(box.home, "f1")
            folder_of(msgs, f1)
            prefix = inject(f1, "write:error=ENOSPC:when=5+")
            if ending == "SIGTERM":
                proc = subprocess.Popen(prefix + [pelm] + ARGS_F1 + [f1], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        cwd=box.home, env=mc.env_for(box, prefix))
                proc.stdin.write(b"d 1\nq\n")
                proc.stdin.flush()
                seen = read_until(proc, b"corrupted.\nMsg 2 of 20: ")
                os.kill(traced_pid(proc), signal.SIGTERM)
                out, err = proc.communicate(timeout=60)
                proc = subprocess.CompletedProcess(proc.args, proc.returncode, seen + out, err)
            else:
                proc = mc.run(box, pelm, ARGS_F1 + [f1], b"d 1\nq\n" + ending, prefix=prefix)
            out = proc.stdout
            what = "ending with %r" % ending
            mc.expect(b"WARNING: unable to write back to spool: No space left on device\n" in out,
                      what + ": no write warning", proc)
            mc.expect(b"ALL mail left in " in out and b"Spool mailbox may be corrupted.\n" in out,
                      what + ": no word of where the mail is", proc)
            mc.expect(b": saved" not in out, what + ": a failed write-back reported as saved", proc)
            mc.expect(proc.returncode == status,
                      "%s: exit status %d, not %d" % (what, proc.returncode, status), proc)
            kept = mc.named_copy(out)
            mc.expect(kept and os.path.exists(kept),
                      what + ": the working copy is not kept and named", proc)
            check_whole(msgs, [kept], proc, what + ": working copy")
            mc.expect(len(mc.split_messages(mc.read(f1))) < 20,
                      what + ": the folder was not cut short", proc)
        finally:
            box.remove()


def folder_keeps_whole_messages(pelm, lib):
    """A write that fails inside a message leaves the folder ending after the last message
    written whole, so that mail delivered next starts a message of its own."""
    if not strace_works():
        return "skipped: strace cannot trace here"
    box = mc.Sandbox(lib)
    try:
        # The second message needs several writes; the second of those fails.
        msgs = [mc.make_message(1, lines=3), mc.make_message(2, lines=12000),
                mc.make_message(3, lines=3)]
        f1 = os.path.join(box.home, "f1")
        folder_of(msgs, f1)
        proc = mc.run(box, pelm, ARGS_F1 + [f1], b"flags R *\nq\nx\n",
                      prefix=inject(f1, "write:error=ENOSPC:when=3+"))
        mc.expect(b"ALL mail left in " in proc.stdout, "the update did not fail", proc)
        mc.expect([mc.normal(m) for m in mc.split_messages(mc.read(f1))] == [mc.normal(msgs[0])],
                  "the folder is not the first message alone", proc)
        check_whole(msgs, [mc.named_copy(proc.stdout)], proc, "working copy")
    finally:
        box.remove()


def folder_write_fails_then_update_succeeds(pelm, lib):
    if not strace_works():
        return "skipped: strace cannot trace here"
    box = mc.Sandbox(lib)
    try:
        msgs = [mc.make_message(n) for n in range(1, 21)]
        f1 = os.path.join(box.home, "f1")
        folder_of(msgs, f1)
        proc = mc.run(box, pelm, ARGS_F1 + [f1], b"d 1\nupdate\nd 2\nq\n",
                      prefix=inject(f1, "write:error=ENOSPC:when=5"))
        out = proc.stdout
        mc.expect(b"ALL mail left in " in out, "the first update did not fail", proc)
        mc.expect(b"Someone changed" not in out and b"New mail" not in out,
                  "the program's own partial write was taken for a change", proc)
        mc.expect(b": saved 18 messages\n" in out, "the second write-back did not finish", proc)
        mc.expect(proc.returncode == 0, "exit status %d" % proc.returncode, proc)
        mc.expect(mc.split_messages(mc.read(f1)) and
                  [mc.normal(m) for m in mc.split_messages(mc.read(f1))] ==
                  [mc.normal(m) for m in msgs[2:]], "the folder is not messages 3 to 20", proc)
        mc.expect(not leftover_copies(box), "a working copy is left after success", proc)
    finally:
        box.remove()


def folder_close_fails(pelm, lib):
    if not strace_works():
        return "skipped: strace cannot trace here"
    box = mc.Sandbox(lib)
    try:
        msgs = [mc.make_message(n, lines=3) for n in range(1, 5)]
        f1 = os.path.join(box.home, "f1")
        folder_of(msgs, f1)
        # The first close of the folder ends the load, the second one the rewrite; the
        # later ones fail too, so that the quit at the end of input fails again.
        proc = mc.run(box, pelm, ARGS_F1 + [f1], b"d 1\nq\n",
                      prefix=inject(f1, "close:error=EIO:when=2+"))
        out = proc.stdout
        mc.expect(b"WARNING: unable to close spool: Input/output error\n" in out,
                  "no close warning", proc)
        mc.expect(b"ALL mail left in " in out, "no word of where the mail is", proc)
        mc.expect(b": saved" not in out, "a failed close reported as saved", proc)
        mc.expect(proc.returncode == 1, "exit status %d, not 1" % proc.returncode, proc)
        kept = mc.named_copy(out)
        mc.expect(kept and os.path.exists(kept), "the working copy is not kept and named", proc)
        check_whole(msgs, [kept], proc, "working copy")
    finally:
        box.remove()


def mbox_write_fails(pelm, lib):
    if not strace_works():
        return "skipped: strace cannot trace here"
    box = mc.Sandbox(lib)
    try:
        # The second message takes several writes; the failing one is among them.
        msgs = [mc.make_message(n, lines=2000 if n == 2 else 20, status=b"RO")
                for n in range(1, 11)]
        spool = os.path.join(box.spool, "user")
        mbox = os.path.join(box.home, "mbox")
        folder_of(msgs, spool)
        # x leaves without a second try, so the working copy must keep the mail.
        proc = mc.run(box, pelm, ["-i", "-n!", "-S", "-N"], b"d 10\nq\nx\n",
                      prefix=inject(mbox, "write:error=ENOSPC:when=3"))
        out = proc.stdout
        mc.expect(b"WARNING: unable to write to mbox: No space left on device\n" in out,
                  "no mbox warning", proc)
        mc.expect(b"Unresolved mail left in " in out, "no word of where the mail is", proc)
        kept = mc.named_copy(out)
        mc.expect(kept and os.path.exists(kept), "the working copy is not kept and named", proc)
        check_whole(msgs, [spool, mbox, kept], proc, "spool, mbox and working copy")
        # What reached the mbox is whole messages, none cut short by the failed write.
        moved = mc.split_messages(mc.read(mbox))
        mc.expect(not mc.missing(moved, [kept]), "the mbox ends inside a message", proc)
    finally:
        box.remove()


def save_write_fails_part_way(pelm, lib):
    """A save whose write fails in the middle of one message cuts that message back out
    of the target and goes on with the next, which is then the target's only message and
    the only one marked saved."""
    if not strace_works():
        return "skipped: strace cannot trace here"
    for command in (b"save", b"copy"):
        box = mc.Sandbox(lib)
        try:
            # The first message needs several writes; the second of them fails.
            msgs = [mc.make_message(1, lines=12000), mc.make_message(2, lines=3)]
            f1 = os.path.join(box.home, "f1")
            out = os.path.join(box.home, "out")
            folder_of(msgs, f1)
            proc = mc.run(box, pelm, ARGS_F1 + [f1], command + b" * ~/out\nflags *\nx\n",
                          prefix=inject(out, "write:error=ENOSPC:when=2"))
            text = proc.stdout
            what = command.decode()
            mc.expect(text.count(b"save failed!: No space left on device\n") == 1,
                      what + ": not one failed message", proc)
            saved = [line.startswith(b"msg ") and line.endswith(b" SAVED")
                     for line in text.splitlines() if line.startswith(b"msg ")]
            mc.expect(saved == [False, command == b"save"],
                      what + ": not just the whole one marked saved", proc)
            mc.expect([mc.normal(m) for m in mc.split_messages(mc.read(out))] ==
                      [mc.normal(msgs[1])] and mc.read(out).endswith(b"\n"),
                      what + ": the target is not the second message alone", proc)
        finally:
            box.remove()


def save_terminated_part_way(pelm, lib):
    """SIGTERM or SIGHUP while save writes a big message: the target holds whole messages
    only, and the program then ends with status 15."""
    for sig in (signal.SIGTERM, signal.SIGHUP):
        box = mc.Sandbox(lib)
        try:
            msgs = [mc.make_message(1, lines=3)] + [mc.make_message(n, lines=8000)
                                                    for n in range(2, 5)]
            f1 = os.path.join(box.home, "f1")
            out = os.path.join(box.home, "out")
            folder_of(msgs, f1)
            # Each write of the target takes a fifth of a second: a message takes two.
            prefix = inject(out, "write:delay_exit=200000") if strace_works() else []
            proc = subprocess.Popen(prefix + [pelm] + ARGS_F1 + [f1], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    cwd=box.home, env=mc.env_for(box, prefix))
            proc.stdin.write(b"save * ~/out\n")
            proc.stdin.flush()
            seen = read_until(proc, b"Saving msg 3 ... ", timeout=60)
            time.sleep(0.1 if prefix else 0.001)
            os.kill(traced_pid(proc) if prefix else proc.pid, sig)
            rest, err = proc.communicate(timeout=60)
            done = subprocess.CompletedProcess(proc.args, proc.returncode, seen + rest, err)
            name = signal.Signals(sig).name
            mc.expect(proc.returncode == 15,
                      "%s: exit status %d, not 15" % (name, proc.returncode), done)
            got = mc.split_messages(mc.read(out))
            mc.expect(2 <= len(got) <= 4 and [mc.normal(m) for m in got] ==
                      [mc.normal(m) for m in msgs[:len(got)]],
                      "%s: the target holds %d bytes, not whole messages" %
                      (name, len(mc.read(out))), done)
        finally:
            box.remove()


def targets_that_cannot_be_opened(pelm, lib):
    if not strace_works():
        return "skipped: strace cannot trace here"
    box = mc.Sandbox(lib)
    try:
        msgs = [mc.make_message(n, lines=3, status=b"RO") for n in range(1, 3)]
        f1 = os.path.join(box.home, "f1")
        out = os.path.join(box.home, "out")
        folder_of(msgs, f1)
        folder_of(msgs[:1], out)
        # The target is opened to see that it can be read, by the folder test, and to
        # append.
        for when, what in (("1", "it cannot be read"), ("3", "it cannot be written")):
            proc = mc.run(box, pelm, ARGS_F1 + [f1], b"s 2 ~/out\nflags 2\nq\n",
                          prefix=inject(out, "openat:error=EACCES:when=" + when))
            mc.expect(b'cannot save in "%s/out": Permission denied\n' % box.home.encode()
                      in proc.stdout, "save did not refuse a target when " + what, proc)
            mc.expect(b" SAVED" not in proc.stdout and b"Updating" not in proc.stdout,
                      "a message not saved is marked saved when " + what, proc)
            mc.expect(mc.read(out) == msgs[0], "the target changed when " + what, proc)
        # The mbox cannot be opened: the read messages stay in the system mailbox.
        spool = os.path.join(box.spool, "user")
        mbox = os.path.join(box.home, "mbox")
        folder_of(msgs, spool)
        proc = mc.run(box, pelm, ["-i", "-n!", "-S", "-N"], b"flags +r *\nq\n",
                      prefix=inject(mbox, "openat:error=EACCES"))
        mc.expect(b"Unable to write to %s/mbox: Permission denied\n" % box.home.encode()
                  in proc.stdout, "no word that the mbox cannot be written", proc)
        mc.expect(b": saved 2 messages\n" in proc.stdout and proc.returncode == 0,
                  "the read messages did not stay in the system mailbox", proc)
        check_whole(msgs, [spool], proc, "system mailbox")
        mc.expect(not os.path.exists(mbox), "an mbox was made", proc)
    finally:
        box.remove()


# ---- the folder taken away while the program runs ----

def folder_gone_behind_its_back(pelm, lib):
    """The folder, or the system mailbox, removed or replaced by a directory: that is
    reported, the update refused, and the working copy, now the only copy of the mail,
    kept when the user leaves without writing back."""
    for in_spool in (False, True):
        for replace, said, refusal in (
                ("rm -f F", b"is gone", b"No such file or directory"),
                ("rm -f F; mkdir F", b"is no longer a file", b"Is a directory")):
            box = mc.Sandbox(lib)
            try:
                msgs = [mc.make_message(n, lines=3) for n in range(1, 4)]
                path = os.path.join(box.spool, "user") if in_spool else os.path.join(box.home, "f1")
                folder_of(msgs, path)
                args = ["-i", "-n!", "-S", "-N"] + ([] if in_spool else ["-f", path])
                stdin = b"set dos\n/bin/sh -c \"%s\"\nh\nq\nx\n" % replace.replace("F", path).encode()
                proc = mc.run(box, pelm, args, stdin)
                what = "%s %s" % ("system mailbox" if in_spool else "folder", said.decode())
                out = proc.stdout
                mc.expect(b'"%s" %s: its mail is kept in ' % (path.encode(), said) in out,
                          what + ": not reported", proc)
                mc.expect(out.count(said) == 1, what + ": reported more than once", proc)
                mc.expect(b"WARNING: unable to lock %s -- update aborted: %s\n"
                          % (path.encode(), refusal) in out, what + ": quit not refused", proc)
                mc.expect(proc.returncode == 0, what + ": exit status %d" % proc.returncode, proc)
                kept = mc.named_copy(out)
                mc.expect(kept and os.path.exists(kept), what + ": working copy not kept", proc)
                check_whole(msgs, [kept], proc, what + ": working copy")
            finally:
                box.remove()


# ---- delivery while the program works ----

def deliver(spool, tag, count, stop, delivered):
    """Appends up to count messages as a delivery agent does: the fcntl lock, then the
    dot-lock. Each message delivered goes into the list delivered."""
    rng = random.Random(7)
    for n in range(1, count + 1):
        if stop.is_set():
            return
        with open(spool, "ab") as f:
            fcntl.lockf(f, fcntl.LOCK_EX)
            while True:
                try:
                    os.close(os.open(spool + ".lock", os.O_CREAT | os.O_EXCL | os.O_WRONLY))
                    break
                except FileExistsError:
                    time.sleep(0.01)
            try:
                f.write(mc.make_message(n, lines=5, tag=tag))
                f.flush()
                delivered.append(mc.make_message(n, lines=5, tag=tag))
            finally:
                os.unlink(spool + ".lock")
                fcntl.lockf(f, fcntl.LOCK_UN)
        time.sleep(rng.uniform(0.0, 0.03))


def start_with_delivery(box, pelm, count, stop):
    """A system mailbox of ten old messages, pelm reading it, and a delivery agent adding
    count new ones until stop is set: (old messages, spool, mbox, delivered list, agent,
    pelm's process)."""
    first = [mc.make_message(n, tag="old") for n in range(1, 11)]
    spool = os.path.join(box.spool, "user")
    mbox = os.path.join(box.home, "mbox")
    folder_of(first, spool)
    delivered = []
    agent = threading.Thread(target=deliver, args=(spool, "new", count, stop, delivered))
    proc = subprocess.Popen([pelm, "-i", "-n!", "-S", "-N"], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            cwd=box.home, env=box.env())
    agent.start()
    return first, spool, mbox, delivered, agent, proc


def type_while_delivering(proc, commands, pause, stop, agent):
    """Types the command lines into proc, pause seconds apart, while the delivery agent
    runs; then waits for proc to end, stops the agent and gives what proc printed."""
    for c in commands:
        try:
            proc.stdin.write(c.encode() + b"\n")
            proc.stdin.flush()
        except BrokenPipeError:
            break  # it has quit
        time.sleep(pause)
    try:
        out, err = proc.communicate(timeout=120)
    except BrokenPipeError:
        out, err = proc.stdout.read(), proc.stderr.read()
        proc.wait()
    stop.set()
    agent.join()
    return subprocess.CompletedProcess(proc.args, proc.returncode, out, err)


def read_until(proc, text, seen=b"", timeout=30):
    """What the program printed up to and including text (or all of it, at a timeout)."""
    deadline = time.time() + timeout
    while text not in seen and time.time() < deadline:
        ready, _, _ = select.select([proc.stdout], [], [], 0.1)
        if ready:
            chunk = os.read(proc.stdout.fileno(), 4096)
            if not chunk:
                break
            seen += chunk
    return seen


def start(box, pelm, args, typed=b""):
    """pelm running in the sandbox with its input and output as pipes, `typed` already
    sent to it."""
    proc = subprocess.Popen([pelm] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, cwd=box.home, env=box.env())
    send(proc, typed)
    return proc


def send(proc, typed):
    proc.stdin.write(typed)
    proc.stdin.flush()


def finish(proc, seen, typed=b""):
    """The whole session once pelm ended after `typed`, with what was seen before."""
    out, err = proc.communicate(typed, timeout=60)
    return subprocess.CompletedProcess(proc.args, proc.returncode, seen + out, err)


def lock_held_elsewhere(pelm, lib):
    """quit finds the folder locked by a delivery: it waits, and then reads what was
    delivered meanwhile and asks before writing back."""
    box = mc.Sandbox(lib)
    try:
        msgs = [mc.make_message(n, lines=3) for n in range(1, 3)]
        late = mc.make_message(3, lines=3, tag="late")
        f1 = os.path.join(box.home, "f1")
        folder_of(msgs, f1)
        proc = start(box, pelm, ARGS_F1 + [f1], b"d 1\n")
        seen = read_until(proc, b"Msg 2 of 2: ")
        with open(f1, "ab") as f:
            fcntl.lockf(f, fcntl.LOCK_EX)
            send(proc, b"q\n")
            seen = read_until(proc, b"waiting to lock.", seen)
            f.write(late)
            f.flush()
            fcntl.lockf(f, fcntl.LOCK_UN)
        seen = read_until(proc, b"Really Quit?  [n] ", seen)
        done = finish(proc, seen, b"y\n")
        mc.expect(b"Msg 2 of 2: q\n\nwaiting to lock." in done.stdout, "no waiting shown", done)
        mc.expect(b"New mail (#3) " in done.stdout and b"Really Quit?  [n] " in done.stdout,
                  "the delivered message was not shown before the question", done)
        mc.expect(b": saved 2 messages\n" in done.stdout and proc.returncode == 0,
                  "not written back after the wait", done)
        mc.expect([mc.normal(m) for m in mc.split_messages(mc.read(f1))] ==
                  [mc.normal(m) for m in msgs[1:] + [late]], "the folder is not 2 and 3", done)
    finally:
        box.remove()


def mbox_replaced_while_waiting(pelm, lib):
    """Another session holds the mbox locked and then removes it (as a write-back that
    emptied it does) or renames another file over it: the read messages that quit moves
    there must land in the file the name leads to, not in the one that went away."""
    for how in ("removed", "replaced"):
        box = mc.Sandbox(lib)
        try:
            msgs = [mc.make_message(n, lines=3, status=b"RO") for n in range(1, 3)]
            other = mc.make_message(9, lines=3, tag="other")
            spool = os.path.join(box.spool, "user")
            mbox = os.path.join(box.home, "mbox")
            folder_of(msgs, spool)
            folder_of([mc.make_message(8, lines=3, tag="old")], mbox)
            proc = start(box, pelm, ["-i", "-n!", "-S", "-N"], b"flags +r *\n")
            seen = read_until(proc, b"flags +r *\nMsg 1 of 2: ")
            with open(mbox, "ab") as f:
                fcntl.lockf(f, fcntl.LOCK_EX)
                send(proc, b"q\n")
                seen = read_until(proc, b"waiting to lock.", seen)
                if how == "removed":
                    os.unlink(mbox)
                else:
                    folder_of([other], mbox + ".new")
                    os.rename(mbox + ".new", mbox)
                fcntl.lockf(f, fcntl.LOCK_UN)
            done = finish(proc, seen)
            mc.expect(b"saved 2 messages in " in done.stdout and proc.returncode == 0,
                      how + ": not moved to the mbox", done)
            check_whole(msgs, [mbox], done, how + ": the mbox at its name")
            if how == "replaced":
                check_whole([other], [mbox], done, how + ": the file put in its place")
        finally:
            box.remove()


def system_mailbox_by_another_name(pelm, lib):
    """The mbox naming the system mailbox through a symlink, a hard link or "..": quit
    must not wait for the lock it holds itself; the read messages stay where they are. And
    the system mailbox opened by another name is still the system mailbox: read messages
    move to the mbox."""
    rows = (("symlink", "ln -s ../spool/user home/box", "~/box", None),
            ("hard link", "ln spool/user home/box", "~/box", None),
            ("dot-dot", None, "%s/../spool/user" % "SPOOL", None),
            ("opened by a symlink", "ln -s ../spool/user home/box", None, "~/box"))
    for what, link, mbox, folder in rows:
        box = mc.Sandbox(lib)
        try:
            msgs = [mc.make_message(n, lines=3, status=b"RO") for n in range(1, 4)]
            spool = os.path.join(box.spool, "user")
            folder_of(msgs, spool)
            if link:
                subprocess.run(link, shell=True, cwd=box.root, check=True)
            args = ["-i", "-n!", "-S", "-N"]
            if folder:
                args += ["-f", folder.replace("~", box.home)]
            stdin = b"flags +r *\n"
            if mbox:
                stdin += b"set mbox=%s\n" % mbox.replace("SPOOL", box.spool).encode()
            try:
                proc = mc.run(box, pelm, args, stdin + b"q\n", timeout=20)
            except subprocess.TimeoutExpired:
                raise mc.Failure(what + ": quit hangs")
            mc.expect(proc.returncode == 0, what + ": exit status %d" % proc.returncode, proc)
            if mbox:
                mc.expect(b": saved 3 messages\n" in proc.stdout, what + ": not kept", proc)
                check_whole(msgs, [spool], proc, what + ": system mailbox")
            else:
                mbox_path = os.path.join(box.home, "mbox")
                mc.expect(b"saved 3 messages in " in proc.stdout, what + ": not moved", proc)
                check_whole(msgs, [mbox_path], proc, what + ": mbox")
        finally:
            box.remove()


def save_over_working_copy(pelm, lib):
    """save ! into the working copy, which every message is read from, is refused: the
    write-back afterwards still has every message to write."""
    box = mc.Sandbox(lib)
    try:
        msgs = [mc.make_message(n, lines=3) for n in range(1, 4)]
        f1 = os.path.join(box.home, "f1")
        folder_of(msgs, f1)
        proc = start(box, pelm, ARGS_F1 + [f1])
        seen = read_until(proc, b"Msg 1 of 3: ")
        copy = leftover_copies(box)[0]
        done = finish(proc, seen, b"save ! 2 %s\nd 1\nq\n" % copy.encode())
        mc.expect(b"save: won't overwrite the working copy %s\n" % copy.encode() in done.stdout,
                  "not refused", done)
        mc.expect(b": saved 2 messages\n" in done.stdout and proc.returncode == 0,
                  "not written back", done)
        mc.expect([mc.normal(m) for m in mc.split_messages(mc.read(f1))] ==
                  [mc.normal(m) for m in msgs[1:]], "the folder is not messages 2 and 3", done)
    finally:
        box.remove()


def lock_wait_interrupted(pelm, lib):
    """Ctrl-C while quit waits for the lock abandons the update and nothing else: the
    folder is untouched, and a later quit writes it back."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "pty"))
    from ptyrun import PtySession
    box = mc.Sandbox(lib)
    try:
        msgs = [mc.make_message(n, lines=3) for n in range(1, 3)]
        f1 = os.path.join(box.home, "f1")
        folder_of(msgs, f1)
        with PtySession([pelm, "-n!", "-S", "-N", "-f", f1], env=box.env(), cwd=box.home) as s:
            s.expect("Msg 1 of 2: ")
            s.send("d 1\r")
            s.expect("Msg 2 of 2: ")
            with open(f1, "ab") as f:
                fcntl.lockf(f, fcntl.LOCK_EX)
                s.send("q\r")
                s.expect("waiting to lock.", timeout=10)
                s.send("\x03")
                s.expect("WARNING: unable to lock %s -- update aborted: Interrupted system call"
                         % f1)
                s.expect("Msg 2 of 2: ")
                mc.expect(mc.read(f1) == b"".join(msgs), "the folder changed")
                fcntl.lockf(f, fcntl.LOCK_UN)
            s.send("q\r")
            s.expect(": saved 1 message\r\n")
            mc.expect(s.wait() == 0, "exit status %s" % s.status)
        mc.expect([mc.normal(m) for m in mc.split_messages(mc.read(f1))] ==
                  [mc.normal(msgs[1])], "the folder is not message 2 alone")
    finally:
        box.remove()


def delivery_while_updating(pelm, lib):
    box = mc.Sandbox(lib)
    stop = threading.Event()
    try:
        first, spool, mbox, delivered, agent, proc = start_with_delivery(box, pelm, 150, stop)
        # Each update may ask about the new mail first: "y" answers it, or, when nothing
        # was asked, is a harmless unknown command.
        commands = []
        for c in ["d 1", "flags +r 1", "d 2", "preserve 1", "flags -n 1", "d 3"]:
            commands += [c, "update", "y", "y"]
        commands += ["q", "y"] * 10
        done = type_while_delivering(proc, commands, 0.15, stop, agent)
        out = done.stdout
        mc.expect(proc.returncode == 0, "exit status %d" % proc.returncode, done)
        mc.expect(out.count(b"Updating") >= 2, "too few write-backs to test", done)
        check_whole(delivered, [spool, mbox], done, "delivered mail")
        # Each update renumbers, and a question may take a command line as its answer, so
        # which of the first messages were deleted is not fixed; at most three were.
        gone = mc.missing(first, [spool, mbox])
        mc.expect(len(gone) <= 3, "%d of the first messages gone, more than deleted" % len(gone),
                  done)
    finally:
        stop.set()
        box.remove()


# ---- the program stopped in the middle of a rewrite ----

def slow_update(box, pelm, path, msgs):
    """Starts pelm on path with every write to it delayed (or, without strace, a folder big
    enough to catch), and returns once the rewrite is running: (process, pelm's pid)."""
    if strace_works():
        prefix = inject(path, "write:delay_exit=40000")
    else:
        prefix = []
    proc = subprocess.Popen(prefix + [pelm] + ARGS_F1 + [path], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=box.home,
                            env=mc.env_for(box, prefix))
    proc.stdin.write(b"d 1\nupdate\n")
    proc.stdin.flush()
    # The folder is overwritten in place, so its size tells nothing: the rewrite has
    # begun once "Updating" is out, and some writes later it is well under way.
    read_until(proc, b"Updating", timeout=60)
    time.sleep(0.2 if prefix else 0.005)
    return proc, traced_pid(proc) if prefix else proc.pid


def sigkill_during_update(pelm, lib):
    box = mc.Sandbox(lib)
    try:
        msgs = [mc.make_message(n, lines=2000) for n in range(1, 61)]
        f1 = os.path.join(box.home, "f1")
        folder_of(msgs, f1)
        proc, pid = slow_update(box, pelm, f1, msgs)
        os.kill(pid, signal.SIGKILL)
        out, err = proc.communicate(timeout=60)
        done = subprocess.CompletedProcess(proc.args, proc.returncode, out, err)
        copies = leftover_copies(box)
        mc.expect(copies, "no working copy left behind", done)
        # Cut short, the folder is a new beginning over what is left of the old text.
        # Without slowed writes the kill may come too late to prove that much.
        if strace_works():
            ids = re.findall(rb"^id msg-[0-9]+$", open(f1, "rb").read(), re.M)
            mc.expect(len(ids) != len(msgs) - 1, "the kill came after the rewrite was over",
                      done)
        check_whole(msgs, [f1] + copies, done, "folder and leftover working copy")
    finally:
        box.remove()


if __name__ == "__main__":
    mc.main([folder_write_fails_part_way, folder_keeps_whole_messages,
             folder_write_fails_then_update_succeeds,
             folder_close_fails, mbox_write_fails, save_write_fails_part_way,
             save_terminated_part_way,
             targets_that_cannot_be_opened,
             folder_gone_behind_its_back, lock_held_elsewhere, mbox_replaced_while_waiting,
             system_mailbox_by_another_name, save_over_working_copy, lock_wait_interrupted,
             delivery_while_updating,
             sigkill_during_update])
