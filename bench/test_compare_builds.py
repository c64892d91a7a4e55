#!/usr/bin/env python3
"""Tests of compare_builds.py with two stand-ins for qxref builds."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
COMPARE = os.path.join(HERE, "compare_builds.py")

# Leaves what qxref leaves: the printer file (with a free-space figure that moves from run to
# run), the work file, the screen log, standard output and an exit status. CHANGE picks what
# this build does differently: nothing, the work file of sources without includes, or the
# status.
STAND_IN = r'''#!/usr/bin/env -S python3 -S
import os, sys
CHANGE = {change!r}
args = sys.argv[1:]
main = open(args[args.index("--") + 1][3:], "rb").read()
free = str(os.getpid() * 1000).encode()
printer = args[args.index("--printer") + 1].split("=", 1)[1]
open(printer, "wb").write(b"Xrf\r\n" + main[:40] + b"\r\n " + free + b" bytes free\r\n")
record = main[:20]
if CHANGE == "work" and b"$INCLUDE" not in main:
    record += b"!"
open("MAIN.$$4", "wb").write(record)
open(args[args.index("--screen-log") + 1], "w").write("--- end ---\n")
print("done")
sys.exit(1 if CHANGE == "status" else 0)
'''


class CompareBuildsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="qxcompare_test_")
        self.addCleanup(self.dir.cleanup)

    def build(self, change):
        path = os.path.join(self.dir.name, f"qxref_{change}")
        with open(path, "w") as f:
            f.write(STAND_IN.format(change=change))
        os.chmod(path, 0o755)
        return path

    def compare(self, candidate_change):
        return subprocess.run([sys.executable, COMPARE, self.build("none"),
                               self.build(candidate_change), "--seeds", "1", "--lines", "300"],
                              capture_output=True, text=True, timeout=300)

    def test_the_same_build_is_the_same_on_every_source_and_page(self):
        r = self.compare("none")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        lines = r.stdout.splitlines()
        # One generated and one random source, each from the first setup and three pages.
        self.assertEqual(len(lines), 8, r.stdout)
        self.assertTrue(all(": same (" in l for l in lines), r.stdout)

    def test_a_difference_is_reported_with_its_file_and_bytes(self):
        r = self.compare("work")
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        different = [l for l in r.stdout.splitlines() if "DIFFERENT" in l]
        self.assertEqual(len(different), 4, r.stdout)
        self.assertTrue(all(l.startswith("random seed 1") and "DIFFERENT: MAIN.$$4 (" in l
                            for l in different), r.stdout)
        self.assertRegex(r.stdout, r"MAIN\.\$\$4 at byte 20 \(sizes 20 and 21\)")

    def test_a_different_exit_status_is_a_difference(self):
        r = self.compare("status")
        self.assertEqual(r.returncode, 1)
        self.assertEqual(len(re.findall(r"DIFFERENT: status \(", r.stdout)), 8, r.stdout)


if __name__ == "__main__":
    unittest.main()
