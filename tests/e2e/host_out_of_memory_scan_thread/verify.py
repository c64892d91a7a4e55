# The scan thread's failure ends the run as error 7 on the error screen, status 1.
import os, sys
screen = open("screen.log", encoding="latin-1").read()
problems = []
if os.environ["QX_STATUS"] != "1":
    problems.append("status " + os.environ["QX_STATUS"])
for text in ("OUT OF MEMORY", "CURRENT ERROR NUMBER = 7", "PROGRAM STOPPED"):
    if text not in screen:
        problems.append("no " + repr(text) + " on the screen")
if problems:
    sys.exit("; ".join(problems))
