#!/usr/bin/env python3
"""Tests of the layer check on small fixture trees: python3 tests/check_layers_test.py"""
import os, shutil, subprocess, sys, tempfile, unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_layers.py")

TABLE = """# Architecture

## Layers
| folder   | may include                        |
|----------|------------------------------------|
| text     | (nothing of the program)           |
| platform | text                               |
| scan     | platform, text (only for the tape) |
| report   | platform, text                     |
| (root)   | scan, report, platform, text       |

## Next
| folder | may include |
|--------|-------------|
| report | scan        |
"""

# A tree that keeps the table: subfolders belong to their top folder, a folder includes
# itself, tests and test helpers include anything, library headers are not checked.
GOOD = {
    "text/basic_text.h": "#pragma once\n#include <string>\n",
    "platform/dos/paths.h": '#include "text/basic_text.h"\n#include "platform/keys/keys.h"\n',
    "platform/keys/keys.h": "#pragma once\n",
    "scan/first_pass.cpp": '#include "scan/first_pass.h"\n#include "platform/dos/paths.h"\n'
                           '#include "gtest/gtest.h"\n',
    "scan/first_pass.h": '#  include "tape.h"\n',
    "scan/tape.h": "#pragma once\n",
    "scan/first_pass_test.cpp": '#include "report/reports.h"\n',
    "platform/testing_host.h": '#include "scan/first_pass.h"\n',
    "report/reports.h": '#include "text/basic_text.h"\n',
    "main.cpp": '#include "scan/first_pass.h"\n#include "report/reports.h"\n',
}


CMAKE = """function(qx_layer name)
  add_library(qx_${name} STATIC)
endfunction()
qx_layer(text)
qx_layer(platform USES text)
qx_layer(scan USES platform text)
qx_layer(report USES platform text)
qx_layer(app USES scan report platform text)
"""


class LayerCheckTest(unittest.TestCase):
    def tree(self, files, table=TABLE, cmake=None):
        root = tempfile.mkdtemp(prefix="qxlayers_")
        self.addCleanup(shutil.rmtree, root, True)
        for rel, text in files.items():
            path = os.path.join(root, "src", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        with open(os.path.join(root, "ARCHITECTURE.md"), "w") as f:
            f.write(table)
        if cmake is not None:
            with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
                f.write(cmake)
        return root

    def run_check(self, root):
        r = subprocess.run([sys.executable, "-S", CHECK, root], capture_output=True, text=True)
        return r.returncode, r.stdout

    def test_a_tree_that_keeps_the_table_passes(self):
        for cmake in (None, CMAKE, CMAKE.replace("platform USES text", "platform")):
            status, out = self.run_check(self.tree(GOOD, cmake=cmake))
            self.assertEqual(status, 0, out)
            self.assertIn("8 includes", out)

    def test_a_library_that_does_not_follow_its_row_fails(self):
        cases = [
            ("a link across", CMAKE.replace("report USES", "report USES scan"),
             "qx_layer(report) links scan, which its row does not list"),
            ("a link up to the root", CMAKE.replace("text)", "text USES app)", 1),
             "qx_layer(text) links (root), which its row does not list"),
            ("a row without its library", CMAKE.replace("qx_layer(report USES platform text)\n", ""),
             "no qx_layer library for report"),
            ("a library for no row", CMAKE + "qx_layer(setup USES text)\n",
             "qx_layer(setup) is a library for no row"),
        ]
        for what, cmake, message in cases:
            status, out = self.run_check(self.tree(GOOD, cmake=cmake))
            self.assertEqual(status, 1, what)
            self.assertIn(message, out, what)

    def test_an_include_up_or_across_fails_and_names_the_line(self):
        cases = [
            ("up from a subfolder", "platform/dos/files.cpp", '\n#include "scan/tape.h"\n',
             "src/platform/dos/files.cpp:2: includes scan/tape.h: platform may not include scan"),
            ("across", "report/load.cpp", '#include "scan/tape.h"\n',
             "src/report/load.cpp:1: includes scan/tape.h: report may not include scan"),
            ("up to the root", "text/x.h", '#include "main.cpp"\n',
             "src/text/x.h:1: includes main.cpp: text may not include (root)"),
            ("relative to its folder", "report/sort.cpp", '#include "../scan/tape.h"\n',
             "src/report/sort.cpp:1: includes scan/tape.h: report may not include scan"),
        ]
        for what, rel, text, message in cases:
            status, out = self.run_check(self.tree(dict(GOOD, **{rel: text})))
            self.assertEqual(status, 1, what)
            self.assertIn(message, out, what)

    def test_a_table_that_does_not_fit_the_tree_fails(self):
        no_root_row = TABLE.replace("| (root)   | scan, report, platform, text       |\n", "")
        cases = [
            ("a folder without a row", dict(GOOD, **{"filesel/names.h": ""}), TABLE,
             "src/filesel: a folder the layer table has no row for"),
            ("files beside main.cpp without a row", GOOD, no_root_row, "no (root) row"),
            ("a row for no folder", GOOD, TABLE.replace("| text     |", "| setup | text |\n| text     |"),
             "layer table: setup is no folder of src/"),
            ("a listed folder without a row", GOOD, TABLE.replace("platform, text (only", "setup ("),
             "layer table: scan may include setup, which has no row"),
            ("a cycle", GOOD, TABLE.replace("| platform | text ", "| platform | report "),
             "layer table: allows the cycle"),
            ("no table", GOOD, "# Architecture\n", 'no "## Layers" heading'),
        ]
        for what, files, table, message in cases:
            status, out = self.run_check(self.tree(files, table))
            self.assertEqual(status, 1, what)
            self.assertIn(message, out, what)


if __name__ == "__main__":
    unittest.main()
