# A 10 MB word on one line without a line end: one record, and the word printed whole
# twice (list 1 and the variables report), cut into pieces that fit the page.
import re, sys

WORD = b"X" * 10_000_000
fails = []
if open("PROG.$$4", "rb").read() != WORD + b"\r\n":
    fails.append("the work file is not the one 10 MB record")
stream = open("lpt1.prn", "rb").read()
lines = stream.split(b"\r\n")
pieces = [l for l in lines if re.fullmatch(rb"X+ *\|?", l)]
if not all(len(l) == 132 and l.endswith(b"|") for l in pieces):
    fails.append("a wrapped piece is not 132 columns ending in |")
if sum(l.count(b"X") for l in pieces) != 2 * len(WORD):
    fails.append("the word was not printed whole twice")
if b"End Xrf  [ W:\\PROG.BAS ]" not in stream:
    fails.append("no closing block")
print("\n".join(fails))
sys.exit(1 if fails else 0)
