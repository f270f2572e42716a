#!/usr/bin/env python3
"""New mail under way: mail delivered into the system mailbox while the user reads,
deletes and quits must all be in the system mailbox or the mbox afterwards; and a system
mailbox shortened from outside after a failed write-back must not cost the working copy,
then the only complete text of the mail.

Usage: test_new_mail.py --pelm BIN --lib DIR [--case NAME]
"""
import os
import re
import threading
import time

import mailcheck as mc
import test_writeback_faults as wf


def delivery_while_reading(pelm, lib):
    box = mc.Sandbox(lib)
    stop = threading.Event()
    try:
        first, spool, mbox, delivered, agent, proc = wf.start_with_delivery(box, pelm, 120,
                                                                            stop)
        # Nothing renumbers before the quit, so these delete exactly the first three; the
        # ones marked read go to the mbox. No command pages: the pager would read stdin.
        commands = ["d 1", "flags +r 4", "d 2", "h", "flags +r 5", "d 3", "echo", "h"] * 2
        # The quit may ask about mail that arrived meanwhile: "y" answers it, or, when
        # nothing was asked, is a harmless unknown command.
        commands += ["q", "y"] * 10
        done = wf.type_while_delivering(proc, commands, 0.1, stop, agent)
        out = done.stdout
        mc.expect(proc.returncode == 0, "exit status %d" % proc.returncode, done)
        # A slow start-up may already find some of the delivered mail in the first load.
        mc.expect(b"New mail (#" in out, "no new mail was seen while reading", done)
        mc.expect(b"Can't load new mail" not in out, "new mail could not be loaded", done)
        wf.check_whole(delivered, [spool, mbox], done, "delivered mail")
        wf.check_whole(first[3:], [spool, mbox], done, "the messages not deleted")
        mc.expect(len(mc.missing(first[:3], [spool, mbox])) == 3,
                  "a deleted message is still there", done)
    finally:
        stop.set()
        box.remove()


def shortened_after_failed_writeback(pelm, lib):
    if not wf.strace_works():
        return "skipped: strace cannot trace here"
    box = mc.Sandbox(lib)
    try:
        msgs = [mc.make_message(n) for n in range(1, 21)]
        spool = os.path.join(box.spool, "user")
        wf.folder_of(msgs, spool)
        # The update fails part-way; then the mailbox is emptied from outside.
        stdin = b"d 1\nupdate\nset dos\n/bin/sh -c \": > %s\"\nh 20\n" % spool.encode()
        proc = mc.run(box, pelm, ["-i", "-n!", "-S", "-N"], stdin,
                      prefix=wf.inject(spool, "write:error=ENOSPC:when=5+"))
        out = proc.stdout
        mc.expect(b"ALL mail left in " in out, "the update did not fail", proc)
        mc.expect(b"Someone changed" in out, "the emptied mailbox was not noticed", proc)
        mc.expect(b"Reinitializing" not in out, "the working copy was emptied", proc)
        mc.expect(b"Not reinitializing: " in out, "no word that the reload was skipped", proc)
        mc.expect(b" 20  N  sender20@" in out, "the table lost its messages", proc)
        mc.expect(proc.returncode == 1, "exit status %d, not 1" % proc.returncode, proc)
        kept = mc.named_copy(out)
        mc.expect(kept and os.path.exists(kept), "the working copy is not kept and named", proc)
        wf.check_whole(msgs, [kept], proc, "working copy")
    finally:
        box.remove()


def kept_copy(out):
    """The old working copy the program said it kept when it read the folder again."""
    m = re.search(rb"was changed: the mail read before is kept in (\S+)\n", out)
    return mc.host_path(m.group(1).decode()) if m else None


def changed_behind_its_back(pelm, lib):
    """The folder or the system mailbox replaced by another file of the same size, rewritten
    in place to the same size, or shortened: the change is seen, the old working copy is
    kept and named, and the table is read again from the new text, which the quit then
    writes back instead of the old table."""
    # (what, the system mailbox?, the change, the command after it); the first new
    # message is then the folder's only one.
    rows = (("folder replaced, same size", False, "mv {new} {f}", "d 2"),
            ("folder rewritten in place, same size", False, "cat {new} > {f}", "d 2"),
            ("folder shortened", False, "head -c {cut} {new} > {f}", "preserve 1"),
            ("system mailbox replaced by a shorter file", True, "head -c {cut} {new} > {new}.1;"
             " mv {new}.1 {f}", "preserve 1"))
    for what, in_spool, change, command in rows:
        box = mc.Sandbox(lib)
        try:
            old = [mc.make_message(n, lines=3, tag="old") for n in (1, 2)]
            new = [mc.make_message(n, lines=3, tag="new") for n in (1, 2)]
            path = os.path.join(box.spool, "user") if in_spool else os.path.join(box.home, "f1")
            other = os.path.join(box.root, "new")
            wf.folder_of(old, path)
            # Older than any clock tick the change could share with it.
            os.utime(path, (time.time() - 60, time.time() - 60))
            wf.folder_of(new, other)
            shell = change.format(new=other, f=path, cut=len(new[0]))
            args = ["-i", "-n!", "-S", "-N"] + ([] if in_spool else ["-f", path])
            stdin = b"set dos\n/bin/sh -c \"%s\"\n%s\nq\n" % (shell.encode(), command.encode())
            proc = mc.run(box, pelm, args, stdin)
            out = proc.stdout
            mc.expect(b'Someone changed "%s"!  Reinitializing...\n' % path.encode() in out,
                      what + ": the change was not seen", proc)
            mc.expect(b": saved 1 message\n" in out and proc.returncode == 0,
                      what + ": not written back", proc)
            kept = kept_copy(out)
            mc.expect(kept and os.path.exists(kept), what + ": the old copy is not kept", proc)
            wf.check_whole(old, [kept], proc, what + ": the kept copy")
            mc.expect([mc.normal(m) for m in mc.split_messages(mc.read(path))] ==
                      [mc.normal(new[0])], what + ": the folder is not the first new message",
                      proc)
            written = [mc.normal(m) for m in mc.split_messages(mc.read(path))]
            mc.expect(all(m in [mc.normal(n) for n in new] for m in written),
                      what + ": the old table was written over the new text", proc)
        finally:
            box.remove()


if __name__ == "__main__":
    mc.main([delivery_while_reading, shortened_after_failed_writeback, changed_behind_its_back])
