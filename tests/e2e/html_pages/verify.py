"""The pages of the run: every link resolves, the folder is marked as this program's, and no
temporary folder is left beside it."""
import os, subprocess, sys

here = os.path.dirname(os.path.abspath(__file__))
checker = os.path.join(here, "..", "..", "check_links.py")
result = subprocess.run([sys.executable, checker, "pages"], capture_output=True, text=True)
print(result.stdout, result.stderr, end="")
if result.returncode != 0:
    sys.exit("broken links")
if not os.path.isfile(os.path.join("pages", ".qxref-html")):
    sys.exit("the folder carries no marker")
left = [n for n in os.listdir(".") if n.startswith(".pages.")]
if left:
    sys.exit(f"temporaries left: {left}")
