# Nothing but the run's own files is left in its folder: no temporary of the failed save.
import os, sys
left = sorted(n for n in os.listdir(".") if n.startswith(".") or n.endswith(".tmp"))
if left:
    sys.exit(f"left behind: {left}")
