# The UTF-8 printer stream is exactly iconv's conversion of the code-page-437 one: only the
# codes 128-255 change; CR, LF, FF, DC1 and every other control code pass as they are.
import os, re, subprocess, sys

here = os.path.dirname(os.path.abspath(__file__))
cp437 = open(os.path.join(here, "..", "hostile_all_bytes", "expected", "lpt1.prn"), "rb").read()
want = subprocess.run(["iconv", "-f", "CP437", "-t", "UTF-8"], input=cp437,
                      capture_output=True, check=True).stdout
got = re.sub(rb"-?\d[\d,]*(\s+[Bb]ytes free)", rb"<N>\1", open("lpt1.prn", "rb").read())
if b"\x11" not in cp437 or max(cp437) < 128:
    sys.exit("the code-page-437 stream lacks the DC1 and high bytes this checks")
if got != want:
    at = next(i for i in range(min(len(got), len(want))) if got[i] != want[i]) \
        if got[:len(want)] != want[:len(got)] else min(len(got), len(want))
    sys.exit(f"differs from iconv's conversion at byte {at}: {got[at:at+20]!r} vs {want[at:at+20]!r}")
