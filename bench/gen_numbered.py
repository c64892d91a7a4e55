#!/usr/bin/env python3
"""Writes a second, differently shaped program for timing qxref: line numbers everywhere.

    gen_numbered.py --lines N --out DIR [--seed S] [--includes K]

The files and their includes are laid out as gen_source.py lays them out (MAIN.BAS names
INC1 .. INC(k-1), INC1 names INCk), so the benchmark runs both the same way. The text is the
older style of the dialect: nearly every line starts with a line number, holds several
statements joined by colons (lines of up to about 300 characters), and branches to line numbers
(GOTO, GOSUB, ON ... GOSUB, IF ... THEN n ELSE n, RETURN n, RESUME n). Names are drawn evenly
from a pool of tens of thousands, so most of them are distinct: a large reference table with
few repeats, where gen_source.py's names repeat. A few SUB and FUNCTION blocks and DIM lines
give ctags something to list. Lines end with CR LF; the same arguments give the same bytes.
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_source  # noqa: E402

SUFFIXES = ("%", "%", "%", "$", "$", "!", "#", "&", "@", "$$", "")
SYLLABLES = ("ka", "lo", "mi", "nu", "pe", "ra", "si", "to", "vu", "ze", "bo", "da", "fi",
             "gu", "ha", "je", "qu", "wy", "xo", "ce")


class Numbered:
    def __init__(self, seed, pool):
        self.r = random.Random(seed)
        self.names = [self._name(i) for i in range(len(SYLLABLES), len(SYLLABLES) + pool)]
        self.number = 0

    def _name(self, i):
        parts, i0 = [], i
        while True:
            parts.append(SYLLABLES[i % len(SYLLABLES)])
            i //= len(SYLLABLES)
            if i == 0:
                break
        return "".join(parts).capitalize() + SUFFIXES[i0 * 7 % len(SUFFIXES)]

    def var(self):
        name = self.names[self.r.randrange(len(self.names))]
        return name + "(" + str(self.r.randrange(1, 99)) + ")" if self.r.random() < 0.1 else name

    def target(self):
        return str(self.r.randrange(1, max(2, self.number // 10 + 50)) * 10)

    def statement(self):
        r = self.r.random()
        if r < 0.40:
            return f"{self.var()} = {self.var()} + {self.r.randrange(100)} * {self.var()}"
        if r < 0.50:
            return f"IF {self.var()} > {self.r.randrange(9)} THEN {self.target()} ELSE {self.target()}"
        if r < 0.58:
            return "GOSUB " + self.target()
        if r < 0.64:
            return "GOTO " + self.target()
        if r < 0.68:
            return f"ON {self.var()} GOSUB " + ", ".join(self.target() for _ in range(self.r.randrange(2, 6)))
        if r < 0.78:
            text = self.r.choice(("Total:", "it's", "A:B", "Name"))
            return f'PRINT "{text}"; {self.var()}; {self.var()}'
        if r < 0.84:
            return f"CALL Proc{self.r.randrange(40)}({self.var()}, {self.var()})"
        if r < 0.88:
            return self.r.choice(("RETURN", "RETURN " + self.target(), "RESUME " + self.target(),
                                  "RESUME NEXT"))
        if r < 0.92:
            return f"{self.var()} = FNcalc{self.r.randrange(20)}({self.var()})"
        return f"LSET {self.var()} = MID$({self.var()}, {self.r.randrange(1, 9)}, 2)"

    def line(self):
        self.number += 10
        parts = [self.statement() for _ in range(self.r.choice((1, 1, 2, 2, 3, 3, 4, 6)))]
        text = ": ".join(parts)
        if self.r.random() < 0.1:
            text += "  ' " + " ".join(self.r.choice(SYLLABLES) for _ in range(8))
        return f"{self.number} {text}"

    def block(self, index):
        kind = "SUB" if index % 2 == 0 else "FUNCTION"
        name = f"Proc{index}" if kind == "SUB" else f"Func{index}%"
        head = [f"{kind} {name}({self.var()}, {self.var()}) STATIC",
                f"  SHARED {self.var()}, {self.var()}", f"  LOCAL {self.var()}"]
        return head, [f"END {kind}"]

    def fill(self, budget, include_lines):
        out = list(include_lines)
        blocks = 0
        while len(out) < budget:
            left = budget - len(out)
            if left >= 12 and self.r.random() < 0.01:
                head, tail = self.block(blocks)
                blocks += 1
                body = [self.line() for _ in range(min(left - len(head) - len(tail), self.r.randrange(3, 20)))]
                out += head + body + tail
            elif left >= 2 and self.r.random() < 0.01:
                out.append(f"DIM {self.var()}(100), {self.var()}(20, 20)")
            else:
                out.append(self.line())
        return out


def generate(lines, includes, seed):
    if lines < 20 * (includes + 1):
        raise ValueError("too few lines for the include files")
    g = Numbered(seed, pool=max(2000, lines // 4))
    share = lines // (includes + 1)
    files = {}
    names = [f"INC{n}.INC" for n in range(1, includes + 1)]
    main_includes = [f'$INCLUDE "{n}"' for n in names[:-1]] if includes > 1 else []
    if includes == 1:
        main_includes = [f'$INCLUDE "{names[0]}"']
    for n in names:
        nested = [f'$INCLUDE "{names[-1]}"'] if (n == names[0] and includes > 1) else []
        files[n] = g.fill(share, nested)
    files["MAIN.BAS"] = g.fill(lines - share * includes, main_includes)
    return {name: ("\r\n".join(text) + "\r\n").encode("latin-1") for name, text in files.items()}


def main(argv=None):
    return gen_source.run(generate, __doc__.split("\n\n")[0], argv)


if __name__ == "__main__":
    sys.exit(main())
