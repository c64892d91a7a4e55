#!/usr/bin/env python3
"""Rewrites the expected files of the named e2e cases from what qxref writes now.

    tests/update_goldens.py [--qxref build-test/qxref] CASE...

CASE is a folder name under tests/e2e (or a path to one). This is the only way goldens are
rewritten; a test run never does it. Review the diff before committing, and say in the case's
"evidence" line what was reviewed.
"""
import argparse, os, subprocess, sys

HERE = os.path.dirname(os.path.abspath(__file__))

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--qxref", default=os.path.join(HERE, os.pardir, "build-test", "qxref"))
    ap.add_argument("cases", nargs="+")
    a = ap.parse_args()
    failed = 0
    for case in a.cases:
        path = case if os.path.isdir(case) else os.path.join(HERE, "e2e", case)
        r = subprocess.run([sys.executable, os.path.join(HERE, "run_e2e.py"), "--qxref", a.qxref,
                            "--case", path, "--update"])
        print(f"{os.path.basename(os.path.normpath(path))}: "
              f"{'updated' if r.returncode == 0 else 'FAILED'}")
        failed |= r.returncode != 0
    return 1 if failed else 0

if __name__ == "__main__":
    sys.exit(main())
