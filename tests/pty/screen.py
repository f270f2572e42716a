"""A small model of a terminal screen for the terminal tests (standard library only): it
plays back what a program wrote and shows the rows and the cursor as an xterm-like
terminal would, so that a test can check what the user sees after cursor moves across
wrapped rows.

    screen = Screen(rows=24, cols=80)
    screen.feed(session.output)
    assert screen.row(0) == "Msg 0 of 0: echo x"
    assert screen.cursor == (0, 18)

It knows printable bytes (with the wait at the right margin before wrapping), CR, LF,
backspace, bell, and the CSI sequences that line editors use: cursor up, down, forward,
back (A, B, C, D), position (H), erase in line (K) and erase in display (J). Other
sequences are skipped. With utf8=True the output is read as UTF-8, as a terminal under a
UTF-8 locale does: a wide character takes two cells (one that does not fit in the last
column goes to the next row), a combining one joins the character before it, and a byte
that is not part of a valid character shows as U+FFFD.
"""
import unicodedata


class Screen:
    def __init__(self, rows=24, cols=80, utf8=False):
        self.rows, self.cols, self.utf8 = rows, cols, utf8
        self.cells = [[" "] * cols for _ in range(rows)]
        self.y = self.x = 0
        self.pending = False  # the cursor waits past the last column

    @property
    def cursor(self):
        """(row, column) where the next character goes, the wait at the margin resolved (the
        row may then be one past the last, which the next character scrolls into view)."""
        if self.pending:
            return (self.y + 1, 0)
        return (self.y, self.x)

    def row(self, n):
        """The text of row n without its trailing blanks."""
        return "".join(self.cells[n]).rstrip()

    def text(self):
        """All rows that hold something, joined with newlines."""
        rows = [self.row(n) for n in range(self.rows)]
        while rows and not rows[-1]:
            rows.pop()
        return "\n".join(rows)

    def _down(self):
        if self.y + 1 < self.rows:
            self.y += 1
        else:
            self.cells.pop(0)
            self.cells.append([" "] * self.cols)

    def _put(self, ch):
        width = 1
        if self.utf8:
            if unicodedata.combining(ch) or unicodedata.category(ch) in ("Mn", "Me", "Cf"):
                # Joins the cell before the cursor (the last one while waiting at the margin).
                x = self.x if self.pending else self.x - 1
                while x > 0 and self.cells[self.y][x] == "":
                    x -= 1
                if x >= 0:
                    self.cells[self.y][x] += ch
                return
            if unicodedata.east_asian_width(ch) in ("W", "F"):
                width = 2
        if self.pending or (width == 2 and self.x + 1 >= self.cols):
            if not self.pending:
                self.cells[self.y][self.x] = " "
            self.x = 0
            self._down()
            self.pending = False
        self._clear_halves(self.x, width)
        self.cells[self.y][self.x] = ch
        if width == 2:
            self.cells[self.y][self.x + 1] = ""   # the right half, shown by the left
        if self.x + width < self.cols:
            self.x += width
        else:
            self.x = self.cols - 1
            self.pending = True

    def _clear_halves(self, x, width):
        """Writing over part of a wide character blanks all of it."""
        row = self.cells[self.y]
        for i in range(x, min(x + width, self.cols)):
            if row[i] == "" and i > 0:
                row[i - 1] = " "
            if i + 1 < self.cols and row[i + 1] == "":
                row[i + 1] = " "

    def _csi(self, params, final):
        args = [int(p) if p.isdigit() else 0 for p in params.split(";")] if params else []
        n = args[0] if args and args[0] > 0 else 1
        self.pending = False
        if final == "A":
            self.y = max(self.y - n, 0)
        elif final == "B":
            self.y = min(self.y + n, self.rows - 1)
        elif final == "C":
            self.x = min(self.x + n, self.cols - 1)
        elif final == "D":
            self.x = max(self.x - n, 0)
        elif final == "H":
            self.y = min(max((args[0] if args else 1) - 1, 0), self.rows - 1)
            self.x = min(max((args[1] if len(args) > 1 else 1) - 1, 0), self.cols - 1)
        elif final == "K":
            for i in range(self.x, self.cols):
                self.cells[self.y][i] = " "
        elif final == "J" and args and args[0] == 2:
            self.cells = [[" "] * self.cols for _ in range(self.rows)]

    def feed(self, data):
        """Plays back bytes (or a Latin-1 str) the program wrote."""
        if isinstance(data, (bytes, bytearray)):
            data = data.decode("utf-8", "replace") if self.utf8 else data.decode("latin-1")
        i = 0
        while i < len(data):
            ch = data[i]
            i += 1
            if ch == "\r":
                self.x, self.pending = 0, False
            elif ch == "\n":
                self.pending = False
                self._down()
            elif ch == "\b":
                # xterm: from the wait at the margin the cursor goes to the column before.
                self.x = max(self.x - 1, 0)
                self.pending = False
            elif ch == "\x1b" and i < len(data) and data[i] == "[":
                j = i + 1
                while j < len(data) and not ("@" <= data[j] <= "~"):
                    j += 1
                if j < len(data):
                    self._csi(data[i + 1:j], data[j])
                i = j + 1
            elif ch == "\x1b":
                i += 1
            elif ch >= " " and ch != "\x7f" and not (self.utf8 and "\x80" <= ch <= "\x9f"):
                self._put(ch)
