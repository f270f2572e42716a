#!/usr/bin/env python3
"""Letters are never lost or misdirected on the way out: a recipient list is never cut,
least of all inside an address (10,000 addresses on the command line, a draft whose To:
line holds 10,000, a ~t line longer than the line editor takes); a list too long to send
is refused whole, nothing reaches the transport, the letter is kept as a dead letter and
sending mode exits non-zero. A dead-letter command that fails keeps the letter file.

Usage: test_sending_faults.py --pelm BIN --lib DIR [--case NAME]
"""
import os

import mailcheck as mc

# 10,000 addresses of 22 to 26 characters: about 250,000 characters in all.
MANY = ["john.smith%d@example.com" % i for i in range(10000)]


def nothing_sent(box, proc):
    sent = os.path.join(box.root, "sent")
    mc.expect(not os.path.exists(sent), "the transport ran", proc)


def dead_letter(box):
    return mc.read(os.path.join(box.home, "dead.letter"))


def run_in_folder(box, pelm, stdin):
    """pelm at the prompt of a one-message folder, the commands on standard input."""
    f1 = os.path.join(box.home, "f1")
    with open(f1, "w") as f:
        f.write("From a Wed May  2 12:30:00 1990\n\nbody\n")
    return mc.run(box, pelm, ["-i", "-n!", "-S", "-N", "-f", f1], stdin)


def refused_at_sending(proc):
    mc.expect(b"address length too long.\naddress expansion failed for To: list.\n"
              in proc.stdout, "no refusal", proc)


def command_line_list_is_refused_whole(pelm, lib):
    box = mc.Sandbox(lib)
    try:
        proc = mc.run(box, pelm, ["-n!", "-s", "report"] + MANY, b"the report\n")
        mc.expect(proc.returncode == 1, "exit status %d" % proc.returncode, proc)
        refused_at_sending(proc)
        mc.expect(b"Message not sent!\nSaved letter in ~/dead.letter.\n" in proc.stdout,
                  "not kept", proc)
        nothing_sent(box, proc)
        dead = dead_letter(box)
        mc.expect(("\nTo: " + ", ".join(MANY) + "\n").encode() in dead,
                  "the dead letter's To: is not the whole list", proc)
        mc.expect(dead.endswith(b"\n\nthe report\n\n"), "dead letter: %r" % dead[-60:], proc)
    finally:
        box.remove()


def draft_to_line_is_refused_whole(pelm, lib):
    box = mc.Sandbox(lib)
    try:
        draft = os.path.join(box.home, "draft")
        with open(draft, "w") as f:
            f.write("To: " + ", ".join(MANY) + "\nSubject: drafted\n\ndraft body\n")
        proc = mc.run(box, pelm, ["-n!", "-U", "-h", draft], b"")
        mc.expect(proc.returncode == 1, "exit status %d" % proc.returncode, proc)
        refused_at_sending(proc)
        nothing_sent(box, proc)
        dead = dead_letter(box)
        mc.expect(dead.endswith(b"\ndraft body\n\n"), "dead letter: %r" % dead[-60:], proc)
    finally:
        box.remove()


def overlong_tilde_t_line_is_refused(pelm, lib):
    # 30 addresses of 22 characters on one line: the line editor keeps 511 characters,
    # which end inside "jane.doe21@example.net".
    more = ", ".join("jane.doe%02d@example.net" % i for i in range(30))
    box = mc.Sandbox(lib)
    try:
        proc = run_in_folder(box, pelm, ("mail bob\n~t %s\ntext\n" % more).encode())
        mc.expect(b"address length too long.\n(continue editing letter)\n" in proc.stdout,
                  "no refusal", proc)
        args = mc.read(os.path.join(box.root, "sent", "1.args"))
        mc.expect(args == b"bob\n", "the transport got %r" % args[:200], proc)
    finally:
        box.remove()


def failing_dead_letter_command_keeps_the_letter(pelm, lib):
    box = mc.Sandbox(lib)
    try:
        proc = run_in_folder(box, pelm,
                             b"set dead='|cat > %s/piped'\nmail bob\nfirst\n~q\n"
                             b"set dead='|cat > /dev/null; exit 3'\nmail bob\nprecious\n~q\n"
                             % box.home.encode())
        mc.expect(("Saved letter in |cat > %s/piped.\n" % box.home).encode() in proc.stdout,
                  "the working command was not reported", proc)
        mc.expect(b"\n\nfirst\r\n\n" in mc.read(os.path.join(box.home, "piped")),
                  "the working command did not get the letter", proc)
        kept = os.path.join(box.tmp, "ed_pelm.tmp")
        mc.expect(("can't save dead letter in |cat > /dev/null; exit 3\n"
                   "Your letter is kept in %s\n" % kept).encode() in proc.stdout,
                  "the failure was not reported", proc)
        mc.expect(b"Saved letter in |cat > /dev/null" not in proc.stdout,
                  "a failed command reported as saved", proc)
        mc.expect(mc.read(kept) == b"precious\r\n", "the letter file is gone", proc)
    finally:
        box.remove()


if __name__ == "__main__":
    mc.main([command_line_list_is_refused_whole, draft_to_line_is_refused_whole,
             overlong_tilde_t_line_is_refused, failing_dead_letter_command_keeps_the_letter])
