# A file-size limit below what the run writes (set by the case's wrapper): the file that
# meets it keeps what went out up to the limit, the limit is error 61 (disk full) on the
# error screen, and the run never says it is done. Written whole, the printer file is
# 6,395,170 bytes and the work file 788,890; both limits lie inside the last 512 KiB of the
# file they cut, which only the final flush writes.
import os, sys

log = open("screen.log", encoding="utf-8", errors="replace").read()
fails = []
if "CURRENT ERROR NUMBER = 61" not in log or "DISK FULL" not in log:
    fails.append("no error screen for error 61")
if "Program Is DONE" in log:
    fails.append("the run said it was done")

work = open("PROG.$$4", "rb").read()
if os.path.exists("lpt1.prn"):  # the printer file met the limit; the work file is whole
    want = {"lpt1.prn": 6300000, "PROG.$$4": 788890}
else:                           # the printer was /dev/null
    want = {"PROG.$$4": 600000}
for name, size in want.items():
    if os.path.getsize(name) != size:
        fails.append(f"{name} is {os.path.getsize(name)} bytes, expected {size}")
records = work.split(b"\r\n")[:-1]
if records != [b"V%d" % i for i in range(len(records))]:
    fails.append("the work file is not the records in order")
print("\n".join(fails))
sys.exit(1 if fails else 0)
