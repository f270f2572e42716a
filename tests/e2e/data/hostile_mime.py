"""Writes a folder of hostile MIME to standard output: multiparts nested 1,000 deep,
message/rfc822 nested 1,000 deep, an encoded word of 1 MB, a base64 part of junk."""
import sys

out = []
body = "".join('--b%d\nContent-Type: multipart/mixed; boundary="b%d"\n\n' % (i, i + 1)
               for i in range(1000))
body += "innermost\n" + "".join("--b%d--\n" % i for i in reversed(range(1000)))
out.append('From deep Mon Jan  1 10:00:00 1990\nSubject: deep\nMIME-Version: 1.0\n'
           'Content-Type: multipart/mixed; boundary="b0"\n\n' + body + "\n")
inner = "Subject: leaf\n\nleaf body\n"
for _ in range(1000):
    inner = "Subject: level\nMIME-Version: 1.0\nContent-Type: message/rfc822\n\n" + inner
out.append("From deep2 Mon Jan  1 10:00:00 1990\n" + inner + "\n")
out.append("From big Mon Jan  1 10:00:00 1990\nSubject: =?UTF-8?Q?" + "a" * (1 << 20) +
           "?=\n\nbig\n\n")
out.append("From junk Mon Jan  1 10:00:00 1990\nSubject: junk\nContent-Type: text/plain\n"
           "Content-Transfer-Encoding: base64\n\n" + "@@@@!!!!\x01\n" * 100 + "\n")
sys.stdout.write("".join(out))
