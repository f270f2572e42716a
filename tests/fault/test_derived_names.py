#!/usr/bin/env python3
"""File names that a stranger chose: save -s/-S/-a/-A name the file after a message's
Subject or sender, undigest after the digest's Subject. Run in the home directory, such a
name must never make or change a dot file there (.bashrc, .profile), climb out with "..",
make an init file (pelm.rc, which runs at the next start), or add to a file that was
there before.

Usage: test_derived_names.py --pelm BIN --lib DIR [--case NAME]
"""
import os

import mailcheck as mc

# A dot file that looks like a folder is appended to without a question; .bashrc and
# .login are not there, so a save would create them.
DOTFILES = {".profile": b"From user Wed May  2 10:00:00 1990\n\n# the user's own\n"}

# (the header that names the file, the save command, the file the message must land in)
SAVE_ROWS = [
    (b"Subject: .bashrc", "s -s", "_bashrc"),
    (b"Subject: Re: .profile", "s -S", "_profile"),
    (b"Subject: ..", "s -s", "_."),
    (b"From: .profile@evil.example", "s -a", "_profile"),
    (b"From: relay!host!.login", "s -A", "_login"),
    (b"From: ..@evil.example", "s -a", "_."),
    (b"Subject: pelm.rc", "s -s", "_pelm.rc"),  # an init file: it would run as commands
    (b"From: mail.rc@evil.example", "s -a", "_mail.rc"),
    (b"Subject: x.y plain", "s -s", "x.y_plain"),  # an ordinary name stays as it was
]


def message(n, header):
    return (b"From stranger Wed May  2 12:%02d:00 1990\n%s\n\nbody of message %d\n"
            % (n, header, n))


def home_files(box):
    return {name: mc.read(os.path.join(box.home, name)) for name in os.listdir(box.home)}


def plant_dotfiles(box):
    for name, text in DOTFILES.items():
        with open(os.path.join(box.home, name), "wb") as f:
            f.write(text)


def expect_dotfiles_untouched(box, before, proc):
    after = home_files(box)
    for name, text in before.items():
        mc.expect(after.get(name) == text, "%s was changed" % name, proc)
    new = sorted(n for n in after if n not in before and
                 (n.startswith(".") or n in ("pelm.rc", "mail.rc", "no_alt_mail_file")))
    mc.expect(not new, "new dot or init files in home: %s" % new, proc)


def save_never_writes_a_dot_file(pelm, lib):
    box = mc.Sandbox(lib)
    try:
        folder = os.path.join(box.home, "f1")
        with open(folder, "wb") as f:
            f.write(b"".join(message(i + 1, row[0]) for i, row in enumerate(SAVE_ROWS)))
        plant_dotfiles(box)
        before = home_files(box)
        commands = "".join("%s %d\n" % (row[1], i + 1) for i, row in enumerate(SAVE_ROWS))
        proc = mc.run(box, pelm, ["-i", "-n!", "-S", "-N", "-f", folder],
                      (commands + "x\n").encode())
        expect_dotfiles_untouched(box, before, proc)
        for i, (header, command, name) in enumerate(SAVE_ROWS):
            body = b"body of message %d\n" % (i + 1)
            mc.expect(body in mc.read(os.path.join(box.home, name)),
                      "%r with %s did not land in %s" % (header, command, name), proc)
    finally:
        box.remove()


DIGEST = (b"From list Wed May  2 12:30:00 1990\n"
          b"Subject: %s\n\npreamble\n--------\n"
          b"From: ann@a.org\nDate: Tue, 1 May 1990 09:00:00 -0700\n\nsh touch PWNED\n")


def undigest_never_adds_to_a_file_that_was_there(pelm, lib):
    box = mc.Sandbox(lib)
    try:
        folder = os.path.join(box.home, "f1")
        with open(folder, "wb") as f:
            f.write(DIGEST % b"pelm.rc digest" + DIGEST % b"Tech digest" +
                    DIGEST % b"Tech digest, the next issue")
        rc = os.path.join(box.home, "pelm.rc")
        with open(rc, "wb") as f:
            f.write(b"set own=1\n")
        # A name that leads elsewhere: creating it would create the file it points at.
        os.symlink(os.path.join(box.root, "pointed-at"), os.path.join(box.home, "Linked"))
        with open(folder, "ab") as f:
            f.write(DIGEST % b"Linked digest" + DIGEST % b"mail.rc digest")
        proc = mc.run(box, pelm, ["-i", "-n!", "-S", "-N", "-f", folder],
                      b"undigest 1\nundigest 2\nundigest 3\nundigest 4\nundigest 5\nx\n")
        mc.expect(mc.read(rc) == b"set own=1\n", "pelm.rc was changed", proc)
        mc.expect(not os.path.lexists(os.path.join(box.home, "mail.rc")),
                  "undigest made an init file", proc)
        mc.expect(not os.path.lexists(os.path.join(box.root, "pointed-at")),
                  "undigest created the file a symlink points at", proc)
        added = [line for line in proc.stdout.split(b"\n") if line.startswith(b"Added ")]
        mc.expect(len(added) == 5, "not five files written", proc)
        mc.expect(added[1] == b'Added 2 messages to "./Tech".', "a new name is not used", proc)
        for line in (added[0], added[2], added[3], added[4]):
            mc.expect(line.startswith(b'Added 2 messages to "./dg'),
                      "a taken name is used: %r" % line, proc)
            path = os.path.join(box.home, line.split(b'"./')[1].rstrip(b'".').decode())
            mc.expect(b"sh touch PWNED" in mc.read(path), "articles missing in %s" % path,
                      proc)
    finally:
        box.remove()


if __name__ == "__main__":
    mc.main([save_never_writes_a_dot_file, undigest_never_adds_to_a_file_that_was_there])
