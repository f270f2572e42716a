#!/usr/bin/env python3
"""Key maps at the prompt: function keys (F1 in its xterm, VT220 and Linux console forms,
F10) fire the maps bound to their scan codes (";" to "D"), a two-key map fires, a key that only begins one is typed as
it is, a backslash keeps a key from firing, the newest of two prefixed keys fires first,
a map asks for a line with [getline], literal input past the line limit is cut with a
warning, a map that types itself is stopped, and the map commands' listings and
messages."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "lib"))
from prompt_session import PROMPT, finish, run, session  # noqa: E402
from sandbox import run_script_cases  # noqa: E402


def test_maps_fire_as_typed(opts, box):
    with session(opts, box) as s:
        run(s, "map qq echo mapped", "")
        run(s, "qq", "echo mapped\r\nmapped\r\n")
        run(s, "qx", "qx: command not found.")
        run(s, "echo \\qq", "echo \\\b \bqq\r\nqq\r\n")
        run(s, "map \\q echo short", 'Warning: "q" prefixes "qq" (macro)\r\n')
        run(s, "q", "echo short\r\nshort\r\n")
        finish(s)


def test_function_keys_fire_their_maps(opts, box):
    with session(opts, box) as s:
        run(s, "map ';' 'echo from F1\\n'", "")
        run(s, "map D 'echo from F10\\n'", "")
        for f1 in ("\x1bOP", "\x1b[11~", "\x1b[[A"):
            s.send(f1)
            s.expect("echo from F1\r\nfrom F1\r\n" + PROMPT)
        s.send("\x1b[21~")
        s.expect("echo from F10\r\nfrom F10\r\n" + PROMPT)
        # A key typed in the middle of a map's key ends the match and keeps its meaning.
        run(s, "map qq echo mapped", "")
        s.send("echo q\x1b[Dx\r")
        s.expect("\r\nxq\r\n" + PROMPT)
        s.send("cho q\x01e\r")
        s.expect("\r\nq\r\n" + PROMPT)
        finish(s)


def test_getline_request_reads_a_line(opts, box):
    with session(opts, box) as s:
        run(s, "map \\Ct echo [getline]", "")
        s.send("\x14")
        s.expect("echo ")
        s.send("typed here\r")
        seen = s.expect(PROMPT)
        if not seen.endswith(b"\recho typed here\r\ntyped here\r\n" + PROMPT.encode()):
            raise AssertionError("getline: %r" % seen)
        finish(s)


def test_literal_input_past_the_limit_is_cut(opts, box):
    # The key question holds 19 characters; a line requested by a map arrives as
    # literal input, and what does not fit is dropped with a warning.
    with session(opts, box) as s:
        run(s, "map \\Ct [getline]", "")
        s.send("map\r")
        s.expect("map [<CR>=all, -?=help]: ")
        s.send("\x14" + "k" * 30 + "\r")
        s.expect("\nWarning: string too long. Truncated at 19 chars.")
        s.send("\r")
        s.expect('"%s" = <unset>\r\nNew macro: ' % ("k" * 19))
        run(s, "", "Can't bind to null macro\r\n")
        finish(s)


def test_interrupt_drops_the_rest_of_a_macro(opts, box):
    with session(opts, box) as s:
        run(s, "map \\Ct echo [getline]\\necho never\\n", "")
        s.send("\x14")
        s.expect("echo ")
        s.send("\x03")
        s.expect("interrupt (rubout)")
        s.expect(PROMPT)
        seen = run(s, "echo alive", "alive\r\n")
        if b"never" in seen:
            raise AssertionError("the macro went on after the interrupt: %r" % seen)
        # The map works again, and whole: nothing of the abandoned request is left.
        s.send("\x14")
        s.expect("echo ")
        s.send("again\r")
        s.expect("again\r\n")
        s.expect("echo never\r\nnever\r\n" + PROMPT)
        finish(s)


def test_a_map_that_types_itself_is_stopped(opts, box):
    with session(opts, box) as s:
        # Ctrl-O, not an editing key, which would act before any map.
        run(s, "map \\Co x\\Co", "")
        s.send("\x0f")
        s.expect("Macro nested too deeply; input dropped.")
        s.send("\r")
        s.expect(PROMPT)
        run(s, "echo alive", "alive\r\n")
        finish(s)


def test_listings_and_messages(opts, box):
    with session(opts, box) as s:
        s.send("map!\r")
        s.expect("map! [<CR>=all, -?=help]: ")
        run(s, "", "No map! settings.\r\n")
        run(s, "map \\Cx echo \\E", "")
        run(s, "map \\Cx", '"\\CX" is mapped to "echo \\E".\r\n')
        s.send("map\r")
        s.expect("map [<CR>=all, -?=help]: ")
        run(s, "", "\r\nCurrent map settings:\r\n\r\n^X" + " " * 20 + "echo \\E\r\n")
        # Interactively: a key, then its expansion.
        s.send("map\r")
        s.expect("map [<CR>=all, -?=help]: ")
        s.send("zz\r")
        s.expect('"zz" = <unset>\r\nNew macro: ')
        run(s, "", "Can't bind to null macro\r\n")
        run(s, "unmap zz", '"zz" isn\'t bound to a command.\r\n')
        s.send("unmap\r")
        s.expect("unmap what? ")
        run(s, "\\Cx", "")
        run(s, "map \\Cx", '"\\CX" isn\'t mapped.\r\n')
        finish(s)


if __name__ == "__main__":
    run_script_cases(globals())
