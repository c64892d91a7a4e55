#!/usr/bin/env python3
"""Tests of code_figures.py on a small tree: python3 -m unittest test_code_figures (in bench/)"""
import os, shutil, tempfile, unittest

import code_figures

# Braces in comments, literals, initialisers and macros are no bodies; members, constructors
# with initialiser lists, operators and functions returning a function type are.
SOURCE = r'''#include "x.h"
#define M(a) { a }
namespace qx::scan {
namespace {
const int table[] = {1, 2,
                     3};
struct Cell {
  int a{0};
 public:
  auto g() -> int { return a; }
  int f() const { return a; }
  Cell(int x) : a{x}, b_(2) {
    int q = 1;
  }
  bool operator==(const Cell& o) const noexcept {
    return a == o.a;
  }
  int b_;
};
}  // namespace
// a comment with { brace
std::string Foo::bar(const char* s = "{", int n = 1'000) {
  auto l = [](int x) { return x; };
  if (n) {
    return R"x({)x";
  }
  return "}";
}
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* d, unsigned long n) {
  return 0;
}
std::function<void(int)> maker(int a) {
  return [a](int) {};
}
}  // namespace qx::scan
'''


class CodeFiguresTest(unittest.TestCase):
    def test_functions_are_found_with_their_lines(self):
        self.assertEqual(code_figures.functions(SOURCE), [
            ("g", 10, 10), ("f", 11, 11), ("Cell", 12, 14), ("operator==", 15, 17),
            ("Foo::bar", 22, 28), ("LLVMFuzzerTestOneInput", 29, 31), ("maker", 32, 34)])

    def test_lines_per_folder_and_the_longest_function_of_production_files(self):
        root = tempfile.mkdtemp(prefix="qxfigures_")
        self.addCleanup(shutil.rmtree, root, True)
        files = {"scan/cell.cpp": SOURCE, "scan/cell_test.cpp": "TEST(A, B) {\n\n\n}\n",
                 "platform/dos/testing_dos.h": "x\n", "main.cpp": "int main() {\n}\n"}
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, "src", rel)), exist_ok=True)
            with open(os.path.join(root, "src", rel), "w") as f:
                f.write(text)
        counts, funcs = code_figures.figures(root)
        self.assertEqual(counts, {"scan": {"prod": 35, "test": 4}, "platform": {"prod": 0, "test": 1},
                                  "(root)": {"prod": 2, "test": 0}})
        self.assertEqual(funcs[0], (7, "scan/cell.cpp", 22, "Foo::bar"))
        self.assertEqual(len(funcs), 8)


if __name__ == "__main__":
    unittest.main()
