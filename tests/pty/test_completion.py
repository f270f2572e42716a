#!/usr/bin/env python3
"""File-name completion at the prompt with complete set (ESC completes, Ctrl-D lists):
a unique name is completed, a shared beginning is added with a bell and the listing
shows both names in columns before the prompt (its "!" the line's event number) and the
line again, a wildcard is replaced
by its matches, fignore leaves names out while others remain, quiet silences the bell of
an ambiguous completion but not of an empty line, and "+" becomes the folder directory."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "lib"))
from prompt_session import PROMPT, check, finish, run, session  # noqa: E402
from sandbox import run_script_cases  # noqa: E402

ESC = "\x1b"
LIST = "\x04"


def completing(opts, box, names=()):
    """A session with complete set to its default keys and the given empty files."""
    for name in names:
        path = os.path.join(box.home, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "w").close()
    s = session(opts, box)
    run(s, "set complete", "")
    return s


def test_unique_and_shared_beginnings(opts, box):
    with completing(opts, box, ["uniquename", "abc1", "abc2"]) as s:
        s.send("echo uni" + ESC + "\r")
        check(s.expect(PROMPT), "echo uniquename\r\nuniquename\r\n" + PROMPT, "unique")
        s.send("echo ab" + ESC)
        check(s.expect("echo ab\x07c"), "echo ab\x07c", "shared beginning")
        s.send(LIST)
        check(s.expect(PROMPT + "echo abc"), "\r\nabc1      abc2\r\n" + PROMPT + "echo abc",
              "listing")
        s.send("2\r")
        check(s.expect(PROMPT), "2\r\nabc2\r\n" + PROMPT, "line after the listing")
        finish(s)


def test_listing_redraws_the_prompt_with_its_event_number(opts, box):
    # "!" in the prompt is the number the line being typed will have in the history.
    with completing(opts, box, ["abc1", "abc2"]) as s:
        s.send('set prompt="event !> "\r')
        check(s.expect("event 3> "), 'set prompt="event !> "\r\nevent 3> ', "prompt")
        s.send("echo ab" + LIST)
        check(s.expect("event 3> echo ab"), "echo ab\r\nabc1      abc2\r\nevent 3> echo ab",
              "listing")
        s.send("\r")
        check(s.expect("event 4> "), "\r\nab\r\nevent 4> ", "next event")
        finish(s)


def test_wildcard_is_replaced_by_its_matches(opts, box):
    with completing(opts, box, ["a.c", "b.c", "c.c", "d.h"]) as s:
        s.send("echo *.c" + ESC + "\r")
        check(s.expect(PROMPT), "echo *.c" + "\b \b" * 3 + "a.c b.c c.c\r\na.c b.c c.c\r\n"
              + PROMPT, "wildcard")
        finish(s)


def test_fignore(opts, box):
    with completing(opts, box, ["a.c", "a.bak", "sub/x.bak"]) as s:
        s.send("set fignore=.bak\r")
        s.expect(PROMPT)
        s.send("echo a" + ESC + "\r")
        check(s.expect(PROMPT), "echo a.c\r\na.c\r\n" + PROMPT, "ignored name left out")
        s.send("echo sub/x" + ESC + "\r")
        check(s.expect(PROMPT), "echo sub/x.bak\r\nsub/x.bak\r\n" + PROMPT,
              "only ignored names")
        finish(s)


def test_quiet_and_the_empty_line(opts, box):
    with completing(opts, box, ["abc1", "abc2"]) as s:
        s.send("set quiet=completion\r")
        s.expect(PROMPT)
        s.send("echo ab" + ESC)
        s.expect("echo abc")
        if b"\x07" in s.read_for(0.3):
            raise AssertionError("bell rung despite quiet")
        s.send("\x7f" * 8 + ESC)
        if b"\x07" not in s.read_for(0.3):
            raise AssertionError("no bell for completing an empty line")
        finish(s)


def test_plus_becomes_the_folder_directory(opts, box):
    os.makedirs(os.path.join(box.home, "mail"))
    with completing(opts, box) as s:
        s.send("echo +" + ESC)
        # The folder directory as the program writes paths: home, a backslash, mail.
        want = "echo +\b \b%s/mail" % box.home
        check(s.expect(want), want, "+ alone")
        s.send("\r")
        s.expect(PROMPT)
        finish(s)


def test_keys_from_key_notation(opts, box):
    with completing(opts, box, ["uniquename"]) as s:
        s.send("set complete='\\Cn\\Cl'\r")
        s.expect(PROMPT)
        s.send("echo uni\x0e\r")
        check(s.expect(PROMPT), "echo uniquename\r\nuniquename\r\n" + PROMPT, "Ctrl-N")
        finish(s)


if __name__ == "__main__":
    run_script_cases(globals())
