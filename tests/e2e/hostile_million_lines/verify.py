# A million tiny lines (a word, a blank line, a word, a comment line): every line is
# counted (the run pauses at the last line with words), each word recorded, and the
# reports merge the repeats.
import re, sys

fails = []
if open("PROG.$$4", "rb").read() != b"A\r\nB1\r\n" * 250_000:
    fails.append("the work file is not A and B1 250000 times each")
stream = open("lpt1.prn", "rb").read()
variables = stream.split(b"> > > VARIABLES < < <\r\n", 1)
if len(variables) != 2:
    fails.append("no variables report")
elif not re.match(rb"(\r\n)*A +B1\r\n", variables[1]):
    fails.append("the variables report is not A and B1 once each")
if b"End Xrf  [ W:\\PROG.BAS ]" not in stream:
    fails.append("no closing block")
log = open("screen.log", encoding="utf-8", errors="replace").read()
# The Esc of the key script waits for "TESTING LINE #  999999 "; had the count not shown
# it, the run would have ended with status 4 at the next question.
if "Program Is Paused" not in log:
    fails.append("no pause at line 999999, the last one with words")
print("\n".join(fails))
sys.exit(1 if fails else 0)
