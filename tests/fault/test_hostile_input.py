#!/usr/bin/env python3
"""Hostile input that must neither hang nor crash the program: special files named as a
folder, an init file or a UUPC file; init files that never end; regular expressions
whose cost explodes; command lines that run themselves; command lines too long to run.
Every refusal is reported and the session goes on.

Usage: test_hostile_input.py --pelm BIN --lib DIR [--case NAME]
"""
import os
import signal
import subprocess
import tempfile
import time

import mailcheck as mc

# Far more than any of these runs needs; a run that hangs is stopped here.
HANG = 60


# A run that takes more memory than this is stopped before it starves the machine.
MEMORY_CAP = 2 << 30


def resident_bytes(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) * 1024
    except (FileNotFoundError, ProcessLookupError):
        pass
    return 0


def session(box, pelm, args, commands, env=None):
    """Runs pelm on the commands; a hang or a run away with memory fails the test
    instead of blocking it or the machine."""
    e = mc.env_for(box, ())
    e.update(env or {})
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = subprocess.Popen([pelm] + args, stdin=subprocess.PIPE, stdout=out, stderr=err,
                                cwd=box.home, env=e)
        try:
            proc.stdin.write(commands)
            proc.stdin.close()
        except BrokenPipeError:
            pass  # a program that refuses to start reads none of its input
        deadline = time.monotonic() + HANG
        trouble = None
        while proc.poll() is None and trouble is None:
            if resident_bytes(proc.pid) > MEMORY_CAP:
                trouble = "took more than %d MB" % (MEMORY_CAP >> 20)
            elif time.monotonic() > deadline:
                trouble = "still running after %d s" % HANG
            else:
                time.sleep(0.05)
        if trouble:
            proc.kill()
            proc.wait()
        out.seek(0)
        err.seek(0)
        done = subprocess.CompletedProcess(proc.args, proc.returncode, out.read(), err.read())
    mc.expect(trouble is None, "%s: %r" % (trouble, commands), done)
    return done


def special_files_are_refused(pelm, lib):
    box = mc.Sandbox(lib)
    try:
        fifo = os.path.join(box.home, "fifo")
        os.mkfifo(fifo)
        proc = session(box, pelm, ["-i", "-n!", "-f", fifo], b"echo alive\n")
        mc.expect(b"Unable to read %s: Not a regular file\n" % fifo.encode() in proc.stdout,
                  "-f FIFO: no refusal", proc)
        for var in ("UUPCUSRRC", "UUPCSYSRC"):
            proc = session(box, pelm, ["-i", "-n!", "-S"], b"echo alive\n", {var: fifo})
            mc.expect(proc.returncode == 1 and proc.stdout == b"Can't open %s\n" % fifo.encode(),
                      "%s naming a FIFO is not refused" % var, proc)
    finally:
        box.remove()
    # Each refusal leaves the folder of two messages as it was.
    each_session_goes_on(pelm, lib, [
        (b"folder fifo", b"Unable to read {HOME}/fifo: Not a regular file\nMsg 1 of 2: "),
        (b"fo /dev/zero", b"Unable to read /dev/zero: Not a regular file\nMsg 1 of 2: "),
        (b"merge fifo", b"Unable to open fifo: Not a regular file\n"),
        (b"source fifo", b"Can't open fifo: Not a regular file\n"),
        (b"source /dev/zero", b"Can't open /dev/zero: Not a regular file\n"),
        (b"copy 1 fifo", b"cannot save in \"fifo\": Not a regular file\n"),
        # Writing into a FIFO that nobody reads is refused at once rather than waited on.
        (b"write 1 fifo", b"cannot save in \"fifo\": No such device or address\n"),
        # The null device reads as an empty file.
        (b"source /dev/null", b"Msg 1 of 2: source /dev/null\nMsg 1 of 2: "),
        (b"save 2 /dev/null", b"Appended 1 msg to /dev/null\n"),
    ], prepare=lambda box: os.mkfifo(os.path.join(box.home, "fifo")))


def wait_until_reading(pid, path, limit=HANG):
    """Waits until the process pid has read into path (or limit seconds pass)."""
    end = time.monotonic() + limit
    fds = "/proc/%d/fd" % pid
    while time.monotonic() < end:
        try:
            for fd in os.listdir(fds):
                if os.readlink(os.path.join(fds, fd)) != path:
                    continue
                with open("/proc/%d/fdinfo/%s" % (pid, fd)) as info:
                    if int(info.readline().split()[1]) > 0:
                        return
        except (OSError, ValueError, IndexError):
            pass
        time.sleep(0.05)


def endless_init_file_is_interruptible(pelm, lib):
    # A sparse file of zeros, with no line end, takes hours to read through.
    for sig, status in ((signal.SIGINT, None), (signal.SIGTERM, 15)):
        box = mc.Sandbox(lib)
        try:
            zeros = os.path.join(box.home, "zeros")
            with open(zeros, "wb") as f:
                f.truncate(1 << 40)
            proc = subprocess.Popen([pelm, "-i", "-n!", "-S"], stdin=subprocess.PIPE,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                    cwd=box.home, env=mc.env_for(box, ()))
            proc.stdin.write(b"source zeros\necho alive\n")
            proc.stdin.flush()
            # An interrupt while the file is being opened is ignored like any other in
            # such a step: the reading itself must be under way.
            wait_until_reading(proc.pid, zeros)
            proc.send_signal(sig)
            try:
                out, err = proc.communicate(timeout=HANG)
            except subprocess.TimeoutExpired:
                proc.kill()
                out, err = proc.communicate()
                mc.expect(False, "%s did not stop the reading" % sig.name,
                          subprocess.CompletedProcess(proc.args, -1, out, err))
            done = subprocess.CompletedProcess(proc.args, proc.returncode, out, err)
            if status is None:
                mc.expect(b"\nalive\n" in out, "the session did not go on after Ctrl-C", done)
            else:
                mc.expect(proc.returncode == status,
                          "exit status %d, not %d" % (proc.returncode, status), done)
        finally:
            box.remove()


def each_session_goes_on(pelm, lib, cases, before=b"", prepare=None):
    """Runs each (commands, words) case on a folder of two messages, after the line
    before: the words ({HOME} stands for the home directory) must be printed and the
    session must go on. prepare(box) runs first. The runs, in order."""
    box = mc.Sandbox(lib)
    runs = []
    try:
        if prepare:
            prepare(box)
        folder = os.path.join(box.home, "f1")
        with open(folder, "wb") as f:
            f.write(mc.make_message(1) + mc.make_message(2))
        for commands, words in cases:
            words = box.subst(words.decode("latin-1")).encode("latin-1")
            proc = session(box, pelm, ["-i", "-n!", "-N", "-f", folder],
                           before + commands + b"\necho alive\n")
            mc.expect(words in proc.stdout, "%r: %r not printed" % (commands, words), proc)
            mc.expect(b"\nalive\n" in proc.stdout, "%r: the session ended" % commands, proc)
            runs.append(proc)
    finally:
        box.remove()
    return runs


def costly_patterns_are_bounded(pelm, lib):
    stacked = b"a" + b"+*" * 20
    each_session_goes_on(pelm, lib, [
        (b"pick -f 'a{1,32767}{1,32767}'",
         b"pick: expression too complex (a repetition count above 1000, or too large "
         b"to match): a{1,32767}{1,32767}\n"),
        (b"pick -f 'x(a{1,100}){1,100}'", b"pick: expression too complex"),
        # These match the empty text: every message is found.
        (b"pick -f " + stacked, b"\n   2  N  sender2@host.example"),
        (b"pick " + stacked, b"\n   2  N  sender2@host.example"),
        (b"!?a{1,32767}{1,32767}?", b"a{1,32767}{1,32767}: search pattern too complex\n"),
        (b"!a" + b"+" * 40, b": event not found\n"),
        # These match an empty start: the newest event is found and run again.
        (b"!a" + b"+*" * 10, b"\necho first\nfirst\n"),
        (b"!a" + b"+*" * 20, b"\necho first\nfirst\n"),
    ], before=b"echo first\n")


def command_lines_that_run_themselves(pelm, lib):
    deep = b": commands nested too deeply (more than 100).\n"
    runs = each_session_goes_on(pelm, lib, [
        (b"cmd a 'eval a'\na", b"\neval" + deep),
        (b"set x='eval $x'\neval $x", b"\neval" + deep),
        (b"cmd b 'p `b`'\nb", b"\np" + deep),
        (b"cmd c 'eval c'\np `c`", b"\neval" + deep),
    ])
    for proc in runs:
        mc.expect(proc.stdout.count(b"nested too deeply") == 1,
                  "the refusal is not printed once", proc)


def over_long_command_lines_run_not_at_all(pelm, lib):
    refused = b"Command line too long (more than 256 characters): not run.\n"
    # What these commands print is not what was typed: the editor's echo cannot pass for it.
    echo = b"echo $v$v$v "
    cut_at_e = echo + b"y" * 241 + b"; e" + b"cho $w$w$w"  # its 256th character ends "e"
    fits = echo + b"z" * 244
    cases = [
        ([], cut_at_e, [refused], [b"RRR", b"TTT"]),
        ([], b"echo $v$v$v\\\n" + b"s" * 300, [refused], [b"RRR"]),
        ([], fits, [b"RRR " + b"z" * 244 + b"\n"], [refused]),
        # In echo mode the editor ends the line at the limit: its rest is no line of its own.
        (["-e"], fits + b"; echo $w$w$w", [refused], [b"RRR", b"TTT"]),
        (["-e"], fits, [b"RRR " + b"z" * 244 + b"\n"], [refused]),
    ]
    for args, line, present, absent in cases:
        box = mc.Sandbox(lib)
        try:
            proc = session(box, pelm, ["-i", "-n!", "-S"] + args,
                           b"set v=R w=T\n" + line + b"\necho alive\n")
        finally:
            box.remove()
        for words in present:
            mc.expect(words in proc.stdout, "%r: %r not printed" % (line, words), proc)
        for words in absent:
            mc.expect(words not in proc.stdout, "%r: %r printed" % (line, words), proc)
        mc.expect(b"alive\n" in proc.stdout, "%r: the session ended" % line, proc)


if __name__ == "__main__":
    mc.main([special_files_are_refused, endless_init_file_is_interruptible,
             costly_patterns_are_bounded, command_lines_that_run_themselves,
             over_long_command_lines_run_not_at_all])
