#!/usr/bin/env python3
"""Tests of the e2e driver with a stand-in for qxref: python3 tests/run_e2e_test.py"""
import json, os, shutil, subprocess, sys, tempfile, unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DRIVER = os.path.join(HERE, "run_e2e.py")

# Writes lpt1.prn from STAND_IN_PRN (when set), a screen log of one picture, its arguments
# one a line to args.txt, and "hello" on standard output; the files land in the folder it runs
# in, as qxref's do. It takes STAND_IN_SLEEP seconds first, when set. A line "# MARK" names
# the sanitizer the driver is to see in it.
STAND_IN = r'''#!/usr/bin/env -S python3 -S
import os, sys, time
args = sys.argv[1:]
time.sleep(float(os.environ.get("STAND_IN_SLEEP", 0)))
open("args.txt", "w").write("\n".join(args) + "\n")
log = args[args.index("--screen-log") + 1]
if "STAND_IN_PRN" in os.environ:
    open("lpt1.prn", "wb").write(os.environ["STAND_IN_PRN"].encode("latin-1"))
rows = [""] * 25
rows[11] = " " * 33 + "FILE NOT FOUND"
open(log, "w").write("--- key ---\n" + "\n".join(rows) + "\n")
print("hello")
'''

GOOD = "accepted after review: the stand-in's own output"


class DriverTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="qxe2e_test_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.exe = os.path.join(self.dir, "qxref")
        self.stand_in("")
        self.case = os.path.join(self.dir, "case")
        os.makedirs(os.path.join(self.case, "expected"))

    def stand_in(self, mark):
        with open(self.exe, "w") as f:
            f.write(STAND_IN + "# " + mark + "\n")
        os.chmod(self.exe, 0o755)

    def write_case(self, **fields):
        fields.setdefault("evidence", GOOD)
        with open(os.path.join(self.case, "case.json"), "w") as f:
            json.dump(fields, f)

    def golden(self, name, data):
        with open(os.path.join(self.case, "expected", name), "wb") as f:
            f.write(data)

    def run_driver(self, *extra, prn=None, env=None):
        # The work folders a failing case keeps land in the test's own folder.
        e = dict(os.environ, TMPDIR=self.dir, **(env or {}))
        e.pop("STAND_IN_PRN", None)
        if prn is not None:
            e["STAND_IN_PRN"] = prn
        return subprocess.run([sys.executable, "-S", DRIVER, "--qxref", self.exe, "--case", self.case,
                               *extra], env=e, capture_output=True, text=True)

    def test_a_missing_expected_file_fails_whether_or_not_the_output_was_written(self):
        self.write_case(expect={"lpt1.prn": "expected/lpt1.prn"})
        for prn in (None, "A\r\n"):
            r = self.run_driver(prn=prn)
            self.assertEqual(r.returncode, 1, prn)
            self.assertIn("is missing", r.stdout)

    def test_output_missing_against_an_expected_file_fails(self):
        self.write_case(expect={"lpt1.prn": "expected/lpt1.prn"})
        self.golden("lpt1.prn", b"A\r\n")
        self.assertEqual(self.run_driver(prn="A\r\n").returncode, 0)
        r = self.run_driver()
        self.assertEqual(r.returncode, 1)
        self.assertIn("<missing>", r.stdout)

    def test_only_the_update_option_rewrites_goldens(self):
        self.write_case(expect={"lpt1.prn": "expected/lpt1.prn"}, stdout="expected/stdout.txt")
        self.golden("lpt1.prn", b"old\r\n")
        self.golden("stdout.txt", b"hello\n")
        r = self.run_driver(prn="new\r\n", env={"QX_UPDATE": "1"})
        self.assertEqual(r.returncode, 1)
        self.assertIn("lpt1.prn differs", r.stdout)
        with open(os.path.join(self.case, "expected", "lpt1.prn"), "rb") as f:
            self.assertEqual(f.read(), b"old\r\n")

        os.remove(os.path.join(self.case, "expected", "stdout.txt"))
        r = subprocess.run([sys.executable, "-S", os.path.join(HERE, "update_goldens.py"), "--qxref",
                            self.exe, self.case], env=dict(os.environ, STAND_IN_PRN="new\r\n", TMPDIR=self.dir),
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        for name, data in (("lpt1.prn", b"new\r\n"), ("stdout.txt", b"hello\n")):
            with open(os.path.join(self.case, "expected", name), "rb") as f:
                self.assertEqual(f.read(), data)
        self.assertEqual(self.run_driver(prn="new\r\n").returncode, 0)

    def test_standard_output_is_compared(self):
        self.write_case(stdout="expected/stdout.txt")
        self.golden("stdout.txt", b"goodbye\n")
        r = self.run_driver()
        self.assertEqual(r.returncode, 1)
        self.assertIn("standard output differs", r.stdout)

    def test_free_space_of_any_width_matches_the_golden(self):
        # The figure is right-aligned in its field: another machine's disk has more or fewer
        # digits, so the blanks before it move too.
        self.write_case(expect={"lpt1.prn": "expected/lpt1.prn"})
        self.golden("lpt1.prn", b"A.BAS" + b" " * 17 + b"<N> bytes free\r\n")
        for figure in ("12345678901", "1234567890", "123456789012", "7"):
            line = "A.BAS" + figure.rjust(28) + " bytes free\r\n"
            r = self.run_driver(prn=line)
            self.assertEqual(r.returncode, 0, figure + ": " + r.stdout + r.stderr)

    def test_every_case_says_how_its_goldens_were_obtained(self):
        cases = [
            (None, 1), ("", 1), ("looked fine", 1), ("accepted after review: ", 1),
            ("derived by hand: a\nsecond line", 1),
            ("derived by hand: the records from the source's words", 0),
            ("independent script: gen.py", 0), (GOOD, 0),
        ]
        for evidence, status in cases:
            fields = {} if evidence is None else {"evidence": evidence}
            with open(os.path.join(self.case, "case.json"), "w") as f:
                json.dump(fields, f)
            r = self.run_driver()
            self.assertEqual(r.returncode, status, evidence)
            if status:
                self.assertIn("evidence", r.stdout)

    def test_facts_are_checked_on_what_was_written(self):
        prn = "rule\r\nStart\r\n\r\nA   B\r\n"
        cases = [
            ({"file": "lpt1.prn", "lines": ["Start", "", "A   B"]}, 0),
            ({"file": "lpt1.prn", "line": 2, "lines": ["Start", ""]}, 0),
            ({"file": "lpt1.prn", "line": 1, "lines": ["Start"]}, 1),
            ({"file": "lpt1.prn", "lines": ["Start", "A   B"]}, 1),
            ({"file": "lpt2.prn", "lines": ["Start"]}, 1),
            ({"file": "screen.log", "picture": "NOT FOUND", "rows": [[12, 34, "FILE NOT"]]}, 0),
            ({"file": "screen.log", "picture": "NOT FOUND", "rows": [[12, 33, "FILE NOT"]]}, 1),
            ({"file": "screen.log", "picture": "NOT FOUND", "rows": [[11, 34, "FILE NOT"]]}, 1),
            ({"file": "screen.log", "picture": "PATH NOT FOUND", "rows": []}, 1),
        ]
        for fact, status in cases:
            self.write_case(facts=[fact])
            r = self.run_driver(prn=prn)
            self.assertEqual(r.returncode, status, (fact, r.stdout))

    def test_host_options_from_the_environment_go_to_every_case_before_its_own(self):
        self.write_case(options=["--mono"], tail="/n=A.BAS",
                        facts=[{"file": "args.txt", "lines": ["--threads", "1", "--printer",
                                                              "lpt1=a b", "--mono", "--"]}])
        env = {"QX_E2E_HOST_OPTIONS": "--threads 1 --printer 'lpt1=a b'"}
        r = self.run_driver(env=env)
        self.assertEqual(r.returncode, 0, r.stdout)
        r = self.run_driver(env={"QX_E2E_HOST_OPTIONS": ""})
        self.assertEqual(r.returncode, 1)
        self.assertIn("args.txt", r.stdout)

    def test_a_case_may_take_longer_only_under_the_sanitizer_it_names(self):
        # The stand-in takes 1 s against a limit of 0.5 s, or of 10 s where the factor holds.
        cases = [("", 1), ("__asan_init", 1), ("__tsan_init", 0)]
        for mark, status in cases:
            self.stand_in(mark)
            self.write_case(timeout=0.5, timeout_factor={"tsan": 20})
            r = self.run_driver(env={"STAND_IN_SLEEP": "1"})
            self.assertEqual(r.returncode, status, (mark, r.stdout))
            if status:
                self.assertIn("did not end within 0.5 s", r.stdout)


if __name__ == "__main__":
    unittest.main()
