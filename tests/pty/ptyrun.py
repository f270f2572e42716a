"""Runs a program under a pseudo-terminal for the terminal tests (standard library only).

    from ptyrun import PtySession, is_raw
    with PtySession(["pelm", "-f", box], env=sandbox.env(), cwd=sandbox.home) as s:
        s.expect("Type '?' for help.")
        s.send("q\r")
        assert s.wait() == 0
        assert s.termios() == s.initial_termios   # the mode was put back

The program runs in a session of its own with the terminal as its controlling terminal,
so Ctrl-C ("\\x03") raises SIGINT as from a real terminal. Ctrl-Z ("\\x1a") raises SIGTSTP,
but the kernel ignores the stop of a session leader's process group; with job_control=True
a small job-control shell (a forked Python process) runs the program as a job in a
process group of its own instead, so that Ctrl-Z stops it: wait_stopped() waits for the
stop, resume() continues it in the foreground as "fg" does.

The session keeps its own descriptor of the terminal open, so the terminal's mode can
still be read after the program has ended. Output is kept as bytes; expect() and the other
readers take str (encoded as Latin-1, byte for byte) or bytes.
"""
import errno
import fcntl
import os
import select
import signal
import struct
import termios
import time

__all__ = ["PtySession", "is_raw", "describe_mode"]


def _bytes(data):
    return data.encode("latin-1") if isinstance(data, str) else bytes(data)


def is_raw(mode):
    """Whether a termios.tcgetattr() list is the raw mode of pelm: no ICANON, no ECHO,
    no ICRNL, no IXON, ISIG kept."""
    iflag, lflag = mode[0], mode[3]
    return (not lflag & (termios.ICANON | termios.ECHO) and lflag & termios.ISIG
            and not iflag & (termios.ICRNL | termios.IXON))


def describe_mode(mode):
    """A short text of the flags that raw mode changes, for assertion messages."""
    iflag, lflag = mode[0], mode[3]
    names = [("ICANON", lflag & termios.ICANON), ("ECHO", lflag & termios.ECHO),
             ("ISIG", lflag & termios.ISIG), ("ICRNL", iflag & termios.ICRNL),
             ("IXON", iflag & termios.IXON)]
    return " ".join(("" if on else "-") + name for name, on in names)


class PtySession:
    """One program under a new pseudo-terminal.

    argv: the program and its arguments (PATH is searched in env's PATH);
    env: the whole environment (a dict; None inherits this process's);
    cwd: the working directory; rows, cols: the window size;
    job_control: run the program as a job of a job-control shell (see the module's text).
    """

    def __init__(self, argv, env=None, cwd=None, rows=24, cols=80, job_control=False):
        self.argv = list(argv)
        self.output = b""       # everything the program wrote so far
        self.pos = 0            # expect() searches from here
        self.status = None      # the exit status once waited for
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.initial_termios = termios.tcgetattr(self.slave)
        env = dict(os.environ) if env is None else dict(env)
        self._jobs = None       # (control, reports) pipes to the job-control shell
        if job_control:
            control_r, control_w = os.pipe()
            reports_r, reports_w = os.pipe()
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                if job_control:
                    os.close(control_w)
                    os.close(reports_r)
                    self._job_shell(env, cwd, control_r, reports_w)
                self._exec_program(env, cwd)
            finally:
                os._exit(127)
        os.set_blocking(self.master, False)
        if job_control:
            os.close(control_r)
            os.close(reports_w)
            self._jobs = (control_w, reports_r)
            self.program_pid = int(self._report(10.0)[1:])
        else:
            self.program_pid = self.pid

    def _exec_program(self, env, cwd):
        try:
            # What Python ignores for itself, as subprocess's restore_signals does.
            for sig in (signal.SIGPIPE, signal.SIGXFSZ):
                signal.signal(sig, signal.SIG_DFL)
            for fd in (0, 1, 2):
                os.dup2(self.slave, fd)
            os.close(self.master)
            if self.slave > 2:
                os.close(self.slave)
            if cwd is not None:
                os.chdir(cwd)
            os.execvpe(self.argv[0], self.argv, env)
        except BaseException as e:  # noqa: B902 - the child must never return
            try:
                os.write(2, ("ptyrun: cannot start %s: %s\r\n" % (self.argv[0], e)).encode())
            finally:
                os._exit(127)

    def _job_shell(self, env, cwd, control, reports):
        """The session leader of job_control: starts the program in a process group of its
        own in the foreground, takes the terminal back when it stops and gives it back on
        resume(). Ends with the program's exit status, or 128 + the signal that killed it."""
        # A background process group that changes the foreground group gets SIGTTOU.
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        pid = os.fork()
        if pid == 0:
            os.close(control)
            os.close(reports)
            os.setpgid(0, 0)
            os.tcsetpgrp(self.slave, os.getpgrp())
            signal.signal(signal.SIGTTOU, signal.SIG_DFL)
            self._exec_program(env, cwd)
        try:
            os.setpgid(pid, pid)
        except OSError:  # the program did it first and has started
            pass
        os.write(reports, b"p%d\n" % pid)
        while True:
            _, raw = os.waitpid(pid, os.WUNTRACED)
            if os.WIFSTOPPED(raw):
                os.tcsetpgrp(self.slave, os.getpgrp())
                os.write(reports, b"s\n")
                if os.read(control, 1) != b"c":
                    os.killpg(pid, signal.SIGKILL)
                    continue
                os.tcsetpgrp(self.slave, pid)
                os.killpg(pid, signal.SIGCONT)
                continue
            if os.WIFSIGNALED(raw):
                os._exit(128 + os.WTERMSIG(raw))
            os._exit(os.WEXITSTATUS(raw))

    def _report(self, timeout):
        """The next line from the job-control shell, without its newline."""
        line = b""
        deadline = time.monotonic() + timeout
        while not line.endswith(b"\n"):
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self._jobs[1]], [], [], max(left, 0))
            if not ready:
                raise TimeoutError("no report from the job-control shell; output: %r"
                                   % self.output)
            byte = os.read(self._jobs[1], 1)
            if not byte:
                raise EOFError("the job-control shell ended; output: %r" % self.output)
            line += byte
            while self._read_some(0):
                pass
        return line[:-1]

    # Job control (job_control=True only).

    def wait_stopped(self, timeout=5.0):
        """Waits until the program has stopped (after Ctrl-Z), reading its output."""
        deadline = time.monotonic() + timeout
        while True:
            ready, _, _ = select.select([self._jobs[1]], [], [], 0.05)
            if ready:
                break
            if time.monotonic() >= deadline:
                raise TimeoutError("%s did not stop; output: %r" % (self.argv[0], self.output))
            self._read_some(0)
        if self._report(timeout) != b"s":
            raise AssertionError("unexpected report from the job-control shell")

    def resume(self):
        """Continues the stopped program in the foreground, as "fg" does."""
        os.write(self._jobs[0], b"c")

    # Input and output.

    def send(self, data):
        """Types data (str or bytes) at the terminal."""
        data = _bytes(data)
        while data:
            try:
                n = os.write(self.master, data)
            except BlockingIOError:
                select.select([], [self.master], [], 1.0)
                continue
            data = data[n:]

    def _read_some(self, timeout):
        """Adds what arrives within timeout seconds to output; False when nothing came."""
        ready, _, _ = select.select([self.master], [], [], max(timeout, 0))
        if not ready:
            return False
        try:
            chunk = os.read(self.master, 65536)
        except BlockingIOError:
            return False
        except OSError as e:
            if e.errno == errno.EIO:
                return False
            raise
        self.output += chunk
        return bool(chunk)

    def expect(self, text, timeout=5.0):
        """Reads until text (str or bytes) appears after the previous match; returns the
        output from the previous match up to and including text. TimeoutError (with what
        was seen) when it does not come within timeout seconds."""
        text = _bytes(text)
        deadline = time.monotonic() + timeout
        while True:
            at = self.output.find(text, self.pos)
            if at >= 0:
                seen = self.output[self.pos:at + len(text)]
                self.pos = at + len(text)
                return seen
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("%r not seen; output since the last match: %r"
                                   % (text, self.output[self.pos:]))
            self._read_some(min(left, 0.1))

    def read_for(self, seconds):
        """Reads for the given time; returns what came after the previous match and moves
        past it."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self._read_some(deadline - time.monotonic())
        seen = self.output[self.pos:]
        self.pos = len(self.output)
        return seen

    # The program.

    def poll(self):
        """The exit status when the program has ended (see wait()), else None."""
        if self.status is None:
            pid, raw = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = os.waitstatus_to_exitcode(raw)
        return self.status

    def wait(self, timeout=5.0):
        """Waits for the end, reading the output meanwhile; returns the exit status, minus
        the signal number for a death by signal (as subprocess does; with job_control
        128 + the signal number). TimeoutError when the program still runs after timeout
        seconds."""
        deadline = time.monotonic() + timeout
        while self.poll() is None:
            if time.monotonic() >= deadline:
                raise TimeoutError("%s still running; output: %r" % (self.argv[0], self.output))
            self._read_some(0.05)
        while self._read_some(0):
            pass
        return self.status

    def kill(self, sig=signal.SIGTERM):
        """Sends a signal to the program."""
        if self.poll() is None:
            os.kill(self.program_pid, sig)

    def resize(self, rows, cols):
        """Gives the terminal a new window size; the kernel sends SIGWINCH to the program."""
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

    def termios(self):
        """The terminal's mode now, as termios.tcgetattr() gives it."""
        return termios.tcgetattr(self.slave)

    def close(self):
        """Ends the program if it still runs (SIGKILL) and closes the terminal."""
        if self.poll() is None:
            if self.program_pid != self.pid:
                try:
                    os.killpg(self.program_pid, signal.SIGKILL)
                except OSError:
                    pass
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            self.status = -signal.SIGKILL
        for fd in (self.master, self.slave) + (self._jobs or ()):
            try:
                os.close(fd)
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False
