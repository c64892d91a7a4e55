# A printer command the shell cannot find: error 68 (device unavailable) wherever it shows
# first, again on the retry, and the run stops without saying it is done.
import sys

log = open("screen.log", encoding="utf-8", errors="replace").read()
screens = [s for s in log.split("\n--- ") if "CURRENT ERROR NUMBER =" in s]
fails = []
if len(screens) != 2:
    fails.append(f"{len(screens)} error screens, expected 2 (the error and its retry)")
for s in screens:
    for text in ("CURRENT ERROR NUMBER = 68", "DEVICE UNAVAILABLE", "LAST DEVICE IN ERROR = LPT1:"):
        if text not in s:
            fails.append(f"an error screen lacks {text!r}")
if "Program Is DONE" in log:
    fails.append("the run said it was done")
print("\n".join(fails))
sys.exit(1 if fails else 0)
