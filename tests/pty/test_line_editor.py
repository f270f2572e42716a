#!/usr/bin/env python3
"""The line editor at the prompt: erase, tab, control characters shown with a caret,
the line limit and its bell, an arrow key's scan-code character, a line continued with a
backslash, pending input from eval -m, and typed bytes reaching the command unchanged.
Redirected input (no terminal) still reads plain lines, CR LF ending one line."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
sys.path.insert(0, os.path.join(here, "..", "lib"))
from prompt_session import PROMPT, check, finish, session  # noqa: E402
from sandbox import run_script_cases  # noqa: E402


def test_erase_tab_and_control_characters(opts, box):
    with session(opts, box) as s:
        # Backspace on an empty line does nothing; then a, Backspace, b.
        s.send("\x7fecho a\x7fb\r")
        check(s.expect(PROMPT), "echo a\b \bb\r\nb\r\n" + PROMPT, "erase")
        # A tab after three characters fills to column 8.
        s.send("abc\t")
        check(s.expect("abc" + " " * 5), "abc" + " " * 5, "tab")
        s.send("\x7f" * 8)
        s.send("echo x\x01\x7f\x01y\r")
        seen = s.expect(PROMPT)
        check(seen, "\b \b" * 8 + "echo x^A\b \b\b \b^Ay\r\nx\x01y\r\n" + PROMPT,
              "control character")
        finish(s)


def test_arrow_key_inserts_its_scan_code(opts, box):
    with session(opts, box) as s:
        s.send("echo \x1b[A\x1b[B\r")
        check(s.expect(PROMPT), "echo HP\r\nHP\r\n" + PROMPT, "arrows")
        finish(s)


def test_full_line_rings_the_bell_but_backspace_works(opts, box):
    with session(opts, box) as s:
        line = "echo " + "a" * 251          # the prompt's line holds 256 characters
        s.send(line + "bb")
        s.expect(line)
        seen = s.read_for(0.5)
        check(seen, "\x07\x07", "bells at the limit")
        s.send("\x7f\r")
        s.expect("\b \b\r\n")
        check(s.expect(PROMPT), "a" * 250 + "\r\n" + PROMPT, "the line after the limit")
        finish(s)


def test_line_past_the_limit_is_not_run(opts, box):
    with session(opts, box) as s:
        line = "echo " + "a" * 251
        # Pasted in one piece: nothing was erased after the bell, so nothing of it runs.
        s.send(line + "; echo tail\r")
        check(s.expect(PROMPT), line + "\x07" * 11 + "\r\n"
              "Command line too long (more than 256 characters): not run.\r\n" + PROMPT,
              "a line past the limit")
        finish(s)


def test_backslash_continues_the_line(opts, box):
    with session(opts, box) as s:
        s.send("echo one\\\r")
        s.expect("echo one\\\r\n")
        # Erasing at the start of the continuation leaves the first part alone.
        s.send("\x7f two\r")
        check(s.expect(PROMPT), " two\r\none two\r\n" + PROMPT, "continuation")
        # A backslash before a separator stays for the command language.
        s.send("echo a\\;b\r")
        check(s.expect(PROMPT), "echo a\\;b\r\na;b\r\n" + PROMPT, "escaped separator")
        finish(s)


def test_eval_m_types_its_text(opts, box):
    with session(opts, box) as s:
        s.send("eval -m 'echo from\\Ca macro\\n'\r")
        check(s.expect(PROMPT), "eval -m 'echo from\\Ca macro\\n'\r\n" + PROMPT,
              "eval -m")
        check(s.expect(PROMPT), "echo from^A macro\r\nfrom\x01 macro\r\n" + PROMPT,
              "the macro's line")
        finish(s)


def test_redirected_input_reads_plain_lines(opts, box):
    typed = b"echo one\r\n\r\necho two\\\r\n three\r\necho a\tb\x01c\nx\n"
    done = subprocess.run([opts.pelm, "-i", "-n!", "-S"], input=typed, env=box.env(),
                          cwd=box.home, capture_output=True, timeout=10)
    want = (PROMPT + "echo one\none\n" + PROMPT + "\nNo messages.\n" + PROMPT +
            "echo two\\\n three\ntwo three\n" + PROMPT + "echo a  b^Ac\na b\x01c\n" +
            PROMPT + "x\n")
    got = done.stdout.decode("latin-1")
    if not got.endswith(want):
        raise AssertionError("expected the session to end with %r, got %r" % (want, got))


if __name__ == "__main__":
    run_script_cases(globals())
