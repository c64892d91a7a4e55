# The finder lists UTF-8 host names as DOS shows them: CAFÉ, ?? for letters code page 437
# lacks, never the UTF-8 bytes as glyphs (├⌐ for é).
import sys

log = open("screen.log", encoding="utf-8").read()
# The last picture that shows the listing, from its first row.
at = log.rfind("PLAIN")
listing = log[log.rfind("\n\n", 0, at):at + 200] if at >= 0 else ""
for want in ("CAFÉ    .BAS", "??      .BAS", "PLAIN   .BAS"):
    if want not in listing:
        sys.exit(f"the finder's listing lacks {want!r}:\n{listing}")
if "├" in listing or "µ" in listing:
    sys.exit(f"UTF-8 bytes shown as glyphs:\n{listing}")
