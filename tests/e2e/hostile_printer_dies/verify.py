# The printer command took 3000 bytes and ended in the middle of list 1: the error screen
# names the printer, an answer other than Enter or Q asks again, a retry fails again, and q
# stops the run. What was recorded before stays in the work file.
import sys

fails = []
log = open("screen.log", encoding="utf-8", errors="replace").read()
screens = [s for s in log.split("\n--- ") if "CURRENT ERROR NUMBER = 25" in s]
if len(screens) != 3:
    fails.append(f"{len(screens)} pictures of the error screen for error 25, expected 3")
for s in screens:
    for text in ("LAST DEVICE IN ERROR = LPT1:", "DEVICE FAULT",
                 "PRESS RETURN  KEY TO RETRY LAST INSTRUCTION"):
        if text not in s:
            fails.append(f"the error screen lacks {text!r}")
if "CONTROL  0\nPROGRAM CANT RETRY THIS ERROR\nPROGRAM STOPPED" not in log:
    fails.append("no stop message after q")
records = open("PROG.$$4", "rb").read().split(b"\r\n")
if records[-1] != b"":
    fails.append("the work file ends inside a record")
records = records[:-1]
if not 60 < len(records) < 20000 or records != [b"V%d" % i for i in range(len(records))]:
    fails.append(f"the work file is not the records as far as the error: {len(records)} records")
print("\n".join(fails))
sys.exit(1 if fails else 0)
