#!/usr/bin/env python3
"""The link checker must find what it is there to find: a missing page, a missing anchor, a link
out of the folder and a page that loads something."""
import os, sys, tempfile, unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_links


def folder_of(pages):
    tmp = tempfile.TemporaryDirectory()
    for name, text in pages.items():
        with open(os.path.join(tmp.name, name), "w", encoding="utf-8") as f:
            f.write(text)
    return tmp


class CheckLinks(unittest.TestCase):
    def test_sound_pages_pass(self):
        with folder_of({"index.html": '<a href="A.BAS.html#L2">x</a><a href="#top" id="top">t</a>',
                        "A.BAS.html": '<div id="L2"><a href="#L2">2</a></div>'}) as d:
            self.assertEqual(check_links.broken_links(d)[1], [])

    def test_each_fault_is_found(self):
        cases = {
            '<a href="B.BAS.html#L1">': "names no page",
            '<a href="A.BAS.html#L3">': "names no id",
            '<a href="#nowhere">': "names no id",
            '<a href="https://example.org/">': "names no page",
            '<a href="../A.BAS.html">': "names no page",
            '<img src="x.png">': "loads",
            '<link rel="stylesheet" href="s.css">': "loads",
        }
        for markup, why in cases.items():
            with folder_of({"index.html": markup, "A.BAS.html": '<div id="L2"></div>'}) as d:
                broken = check_links.broken_links(d)[1]
                self.assertEqual(len(broken), 1, markup)
                self.assertIn(why, broken[0], markup)


if __name__ == "__main__":
    unittest.main()
