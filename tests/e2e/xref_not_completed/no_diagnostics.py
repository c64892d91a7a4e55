"""The run ended at its error screen: no output, no temporary of one, no diagnostic."""
import os
import sys

left = [n for n in os.listdir(".") if n.startswith(("xref", "tags", ".xref", ".tags"))]
if left:
    sys.exit(f"left behind: {left}")
err = open("stderr.txt", encoding="utf-8", errors="replace").read()
if "[" in err:
    sys.exit(f"a diagnostic on standard error: {err!r}")
