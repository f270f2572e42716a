#!/usr/bin/env python3
"""Writes a realistic folder for benchmarks, the same bytes for the same seed.

usage: gen_folder.py OUT [--messages 498] [--megabytes 50] [--seed 1]

Messages have varied headers and Date forms, a long tail of body sizes (most a few KB, a
few several MB of base64 attachment), body lines beginning with ">From " and with "From "
followed by words (not separators), lines over 511 bytes, and some CR LF messages.
"""
import argparse
import base64
import random

NAMES = ["Ann Baker", "Bo Lindqvist", "Carol Diaz", "Dev Patel", "Eve Moreau", "Farid Khan",
         "Gia Rossi", "Hana Sato", "Ivan Petrov", "Jo Clarke", "Kim Nguyen", "Lars Berg"]
HOSTS = ["example.com", "example.org", "example.net", "mail.example.com", "lists.example.org"]
WORDS = ("the of and to in is that for it as was with be by on not he this are or his from "
         "at which but have an they you were her she there been one all we their has would "
         "folder message update review schedule budget release draft meeting note report").split()
WEEKDAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
HEADER_BYTES = 480  # about what a separator and header block take

ZONES = ["+0000", "-0500", "+0100", "+0900", "-0800", "PST", "EST", "GMT", "+0530", "-0700"]


def sentence(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def date_header(rng, t):
    day, month, year = t
    hh, mm, ss = rng.randrange(24), rng.randrange(60), rng.randrange(60)
    wd = WEEKDAYS[rng.randrange(7)]
    form = rng.randrange(4)
    if form == 0:
        return "%s, %d %s %d %02d:%02d:%02d %s" % (wd, day, MONTHS[month], year, hh, mm, ss,
                                                   rng.choice(ZONES))
    if form == 1:
        return "%d %s %d %02d:%02d:%02d %s" % (day, MONTHS[month], year, hh, mm, ss,
                                               rng.choice(ZONES))
    if form == 2:
        return "%s, %d %s %02d %02d:%02d %s" % (wd, day, MONTHS[month], year % 100, hh, mm,
                                                rng.choice(ZONES))
    return "%s %s %2d %02d:%02d:%02d %d" % (wd, MONTHS[month], day, hh, mm, ss, year)


def body_size(rng, average):
    # A long tail: most messages are small, a few are very large.
    r = rng.random()
    if r < 0.70:
        return rng.randrange(300, 6000)
    if r < 0.95:
        return rng.randrange(6000, 80000)
    return int(average * rng.uniform(9, 30))


def message(rng, i, target):
    sender = rng.choice(NAMES)
    login = sender.split()[0].lower()
    host = rng.choice(HOSTS)
    day, month, year = rng.randrange(1, 28), rng.randrange(12), rng.choice([2025, 2026])
    sep = "From %s@%s %s %s %2d %02d:%02d:%02d %d" % (
        login, host, WEEKDAYS[rng.randrange(7)], MONTHS[month], day, rng.randrange(24),
        rng.randrange(60), rng.randrange(60), year)
    headers = [
        "Return-Path: <%s@%s>" % (login, host),
        "Received: from relay%d.%s by mx.example.com; %s" % (i % 7, host,
                                                            date_header(rng, (day, month, year))),
        "From: %s <%s@%s>" % (sender, login, host),
        "To: %s <%s@example.com>" % (rng.choice(NAMES), rng.choice(NAMES).split()[0].lower()),
        "Subject: %s%s" % (rng.choice(["", "Re: ", "Fwd: "]), sentence(rng, rng.randrange(2, 9))),
        "Date: %s" % date_header(rng, (day, month, year)),
        "Message-Id: <%d.%d@%s>" % (i, rng.randrange(10 ** 9), host),
    ]
    if rng.random() < 0.3:
        headers.append("Cc: %s <%s@%s>" % (rng.choice(NAMES), login, rng.choice(HOSTS)))
    if rng.random() < 0.4:
        headers.append("Status: %s" % rng.choice(["RO", "O", "R"]))
    lines = []
    size = 0
    attach = target > 60000
    while size < (target if not attach else 2000):
        r = rng.random()
        if r < 0.03:
            line = ">From " + sentence(rng, 6)
        elif r < 0.05:
            line = "From " + sentence(rng, 5)
        elif r < 0.07:
            line = sentence(rng, 120)  # over 511 bytes
        elif r < 0.15:
            line = ""
        else:
            line = sentence(rng, rng.randrange(4, 14))
        lines.append(line)
        size += len(line) + 1
    if attach:
        headers += ["MIME-Version: 1.0",
                    'Content-Type: multipart/mixed; boundary="b%d"' % i]
        blob = base64.encodebytes(rng.randbytes(target * 3 // 4)).decode("ascii")
        lines = (["--b%d" % i, "Content-Type: text/plain", ""] + lines +
                 ["--b%d" % i, "Content-Type: application/octet-stream",
                  "Content-Transfer-Encoding: base64", ""] + blob.splitlines() +
                 ["--b%d--" % i])
    eol = "\r\n" if rng.random() < 0.08 else "\n"
    text = eol.join([sep] + headers + [""] + lines) + eol + "\n"
    return text.encode("ascii")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--messages", type=int, default=498)
    ap.add_argument("--megabytes", type=float, default=50)
    ap.add_argument("--seed", type=int, default=1)
    opts = ap.parse_args()
    rng = random.Random(opts.seed)
    target = int(opts.megabytes * 1024 * 1024)
    sizes = [body_size(rng, target // opts.messages) for _ in range(opts.messages)]
    # The large attachments take whatever the small messages leave of the total size.
    small = sum(n for n in sizes if n <= 80000)
    large = sum(n for n in sizes if n > 80000) or 1
    if small < target:
        scale = (target - small) / large
        sizes = [n if n <= 80000 else max(int(n * scale), 80001) for n in sizes]
    else:
        # Many messages in few megabytes: every body shrinks by the same factor, so the
        # folder still comes out near the size asked for (each message's separator and
        # header block come on top of its body).
        budget = max(target - HEADER_BYTES * opts.messages, opts.messages * 300)
        scale = budget / (small + large)
        sizes = [max(int(n * scale), 300) for n in sizes]
    with open(opts.out, "wb") as f:
        for i, size in enumerate(sizes):
            f.write(message(rng, i, size))


if __name__ == "__main__":
    main()
