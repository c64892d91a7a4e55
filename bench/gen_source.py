#!/usr/bin/env python3
"""Writes a deterministic, realistic PowerBASIC program of any size for timing qxref.

    gen_source.py --lines N --out DIR [--seed S] [--includes K]

writes DIR/MAIN.BAS and the include files DIR/INC1.INC .. DIR/INCk.INC. N is the number of
physical lines of all files together. MAIN.BAS names INC1 .. INC(k-1) with $INCLUDE lines in
every written form (quoted, unquoted, with a trailing ' comment, lower-case keyword); INCk is
included from INC1, so one include is nested. The same arguments always give the same bytes.

The text mixes what a real program of the dialect holds: line-numbered sections and labels
alone on a line, GOSUB subroutines, SUB / FUNCTION / DEF FN blocks with their ends, SHARED /
STATIC / LOCAL declarations, CALLs, GOTO / GOSUB / RETURN / RESUME, IF ... THEN GOTO ... ELSE
GOSUB ..., DIM with () and [], metastatements, every type suffix, %constants, keywords in
mixed case, strings holding colons and apostrophes, REM and ' comments, continuation lines,
TABs, a few code-page-437 letters and box characters, and now and then a line of 300 to 2000
characters. Names come from a pool of a few thousand, drawn with a skewed (Zipf-like)
frequency, so the work file repeats them the way real programs do. Lines end with CR LF.
"""
import argparse
import bisect
import os
import random
import sys

# Name parts. None of them is a keyword the scanner reacts to at the start of a statement
# (GOTO, GOSUB, CALL, REM, SUB, FUNCTION, DEF FN, END, RETURN, RESUME, STATIC, LOCAL, SHARED).
PARTS = tuple((
    "Count Total Index Row Col Page Line Buf File Name Key Item Max Min Sum Tmp Ptr Pos Flag Err "
    "Rec Num Char Text Word Size Cur Last First Next Prev Old New Top Width Height Color Attr Drive "
    "Path Ext Mask Menu Cmd Opt Level Mode Start Stop Head Tail Base Offs Seg Addr Val Rate Amount "
    "Price Tax Cust Order Stock Qty Date Time Year Month Day Hour Sec Code Kind Type State Status "
    "Left Right Box Win Scr Cursor Field Form Report Print Disk Dir Cell Grid Table List Node Tree "
    "Link Slot Queue Stack Heap Block Chunk Frame Port Baud Modem Data Byte Bit Mark Span Gap Step"
).split())
QUALIFIERS = ("", "", "", "", "Max", "Cur", "Old", "New", "Tmp", "Num", "Is", "Last", "Sel")
SUFFIXES = ("%", "%", "%", "%", "%", "%", "%", "$", "$", "$", "$", "!", "!", "#", "#", "&", "&",
            "@", "$$", "")

KEYWORD_STYLE_WEIGHTS = (0.78, 0.17, 0.05)  # UPPER, Capitalised, oDd
OPERATORS = ("+", "-", "*", "/", "\\", "+", "*")


class Source:
    """One output file: physical lines in order."""

    def __init__(self, name, budget):
        self.name = name
        self.budget = budget
        self.lines = []

    def left(self):
        return self.budget - len(self.lines)

    def add(self, lines):
        self.lines.extend(lines)


class Generator:
    def __init__(self, seed):
        self.rng = random.Random(seed)
        r = self.rng
        names = set()
        pool = []
        # A few thousand distinct variable names, each with its usual type suffix.
        while len(pool) < 3600:
            # Two parts at least, so that no name is a keyword (Print$, Stop, Date$, ...).
            first = r.choice(QUALIFIERS) or r.choice(PARTS)
            base = first + r.choice(PARTS) + r.choice(PARTS + ("",) * 20)
            if r.random() < 0.12:
                base += str(r.randint(1, 9))
            name = base + r.choice(SUFFIXES)
            if name.upper() not in names:
                names.add(name.upper())
                pool.append(name)
        self.vars = pool
        self.var_cum = self._zipf(len(pool), 1.05)
        consts = []
        while len(consts) < 160:
            c = "%" + (r.choice(PARTS) + r.choice(PARTS)).upper()
            if c not in consts:
                consts.append(c)
        self.consts = consts
        self.consts_defined = []
        self.used_names = names
        self.subs = []        # (name, param list)
        self.funcs = []       # (name, param list)
        self.fns = []         # (name, param list)
        self.labels = []      # GOSUB subroutines (return with RETURN)
        self.jump_labels = []  # plain GOTO targets
        self.line_numbers = []
        self.next_line_number = 100
        self.label_serial = 0
        self.arrays = []

    # ---- small pieces ---------------------------------------------------------------------

    @staticmethod
    def _zipf(n, s):
        cum, total = [], 0.0
        for i in range(n):
            total += 1.0 / (i + 8) ** s
            cum.append(total)
        return cum

    def var(self):
        i = bisect.bisect(self.var_cum, self.rng.random() * self.var_cum[-1])
        return self.vars[min(i, len(self.vars) - 1)]

    def numvar(self):
        for _ in range(8):
            v = self.var()
            if not v.endswith("$"):
                return v
        return "Count%"

    def strvar(self):
        for _ in range(12):
            v = self.var()
            if v.endswith("$"):
                return v
        return "Text$"

    def kw(self, word):
        x = self.rng.random()
        if x < KEYWORD_STYLE_WEIGHTS[0]:
            return word
        if x < KEYWORD_STYLE_WEIGHTS[0] + KEYWORD_STYLE_WEIGHTS[1]:
            return word.capitalize()
        return "".join(ch.lower() if i % 2 == 0 else ch for i, ch in enumerate(word))

    def const(self):
        if self.consts_defined and self.rng.random() < 0.9:
            return self.rng.choice(self.consts_defined)
        return str(self.rng.randint(1, 500))

    def operand(self):
        x = self.rng.random()
        if x < 0.55:
            return self.numvar()
        if x < 0.75:
            return str(self.rng.choice((0, 1, 2, 10, 16, 80, 255, 1000, 3.5, 0.25)))
        if x < 0.85:
            return self.const()
        if x < 0.93 and self.funcs:
            name, params = self.rng.choice(self.funcs)
            return f"{name}({', '.join(self.numvar() for _ in params)})" if params else name
        if self.fns:
            name, params = self.rng.choice(self.fns)
            return f"{name}({', '.join(self.numvar() for _ in params)})"
        return self.numvar()

    def expr(self, terms=None):
        r = self.rng
        terms = terms or r.choice((1, 1, 2, 2, 3, 4))
        out = self.operand()
        for _ in range(terms - 1):
            out += f" {r.choice(OPERATORS)} {self.operand()}"
        if r.random() < 0.1:
            out = f"{self.kw('INT')}({out})"
        return out

    def cond(self):
        r = self.rng
        c = f"{self.numvar()} {r.choice(('=', '<>', '<', '>', '<=', '>='))} {self.operand()}"
        if r.random() < 0.25:
            c += f" {self.kw(r.choice(('AND', 'OR')))} {self.numvar()} {r.choice(('=', '>'))} {self.operand()}"
        return c

    def string_lit(self):
        r = self.rng
        x = r.random()
        if x < 0.15:
            return f'"Error: can\'t open {r.choice(PARTS).lower()} file"'
        if x < 0.25:
            return f'"Time: {r.randint(0, 23):02}:{r.randint(0, 59):02}:{r.randint(0, 59):02}"'
        if x < 0.35:
            return '"Press \'Y\' to continue: "'
        if x < 0.42:
            return '"' + chr(196) * r.randint(10, 60) + '"'
        if x < 0.47:
            return '"Gr' + chr(148) + chr(225) + 'e: "'
        if x < 0.55:
            return '""'
        return f'"{r.choice(PARTS)} {r.choice(PARTS).lower()}: "'

    def comment(self):
        r = self.rng
        words = " ".join(r.choice(PARTS).lower() for _ in range(r.randint(2, 7)))
        x = r.random()
        if x < 0.07:
            return f"' don't touch: {words}"
        if x < 0.12:
            return f"' {words} f" + chr(129) + "r " + chr(132) + "nderung"
        return f"' {words}"

    def trailing_comment(self, stmt):
        r = self.rng
        x = r.random()
        if x < 0.08:
            return stmt + "\t" + self.comment()
        if x < 0.2:
            return stmt + "  " + self.comment()
        if x < 0.23:
            return stmt + " : " + self.kw("REM") + " " + self.comment()[2:]
        return stmt

    def new_label(self, stem=None):
        self.label_serial += 1
        stem = stem or (self.rng.choice(PARTS) + self.rng.choice(PARTS))
        return f"{stem}{self.label_serial}"

    def target(self, default):
        pool = self.jump_labels + self.line_numbers[-200:]
        return str(self.rng.choice(pool)) if pool else str(default)

    # ---- statements -----------------------------------------------------------------------

    def simple_statement(self):
        r = self.rng
        k = self.kw
        x = r.random()
        if x < 0.30:
            return f"{self.numvar()} = {self.expr()}"
        if x < 0.40:
            s = self.strvar()
            return f"{s} = {self.string_lit()} + {k(r.choice(('LEFT$', 'RIGHT$', 'MID$')))}({self.strvar()}, {self.operand()})"
        if x < 0.50:
            return f"{k('PRINT')} {self.string_lit()}; {self.var()}"
        if x < 0.55:
            return f"{k('LOCATE')} {r.randint(1, 25)}, {r.randint(1, 80)}: {k('PRINT')} {self.strvar()};"
        if x < 0.60:
            return f"{k('COLOR')} {r.randint(0, 15)}, {r.randint(0, 7)}"
        if x < 0.66 and self.subs:
            return self.call()
        if x < 0.70 and self.labels:
            return f"{k('GOSUB')} {r.choice(self.labels)}"
        if x < 0.75:
            return f"{self.strvar()} = {k('STR$')}({self.numvar()}) + {self.string_lit()}"
        if x < 0.79:
            return f"{k('INPUT')} {self.string_lit()}; {self.var()}"
        if x < 0.82:
            return f"{k('LINE INPUT')} #{r.randint(1, 4)}, {self.strvar()}"
        if x < 0.85 and self.arrays:
            name, dims = r.choice(self.arrays)
            subs = ", ".join(self.operand() for _ in range(dims))
            return f"{name}({subs}) = {self.expr()}"
        if x < 0.88:
            return f"{k('PRINT')} #{r.randint(1, 4)}, {self.var()}; {self.string_lit()}"
        if x < 0.91:
            return f"{self.numvar()} = {self.numvar()} + 1: {self.numvar()} = 0"
        if x < 0.94:
            return f"{self.strvar()} = {self.string_lit()}: {k('PRINT')} {self.strvar()}"
        return f"{self.numvar()} = {k(r.choice(('ASC', 'LEN', 'VAL', 'INSTR')))}({self.strvar()})"

    def call(self):
        r = self.rng
        name, params = r.choice(self.subs)
        args = ", ".join(self.strvar() if p.endswith("$") else self.operand() for p in params)
        x = r.random()
        if x < 0.75:
            return f"{self.kw('CALL')} {name}({args})" if params else f"{self.kw('CALL')} {name}"
        return f"{name} {args}".rstrip()

    def block_lines(self, depth, count):
        """count statements at nesting depth, some of them small compound statements."""
        r = self.rng
        ind = self.indent(depth)
        out = []
        while len(out) < count:
            x = r.random()
            if x < 0.06 and depth < 4:
                v = self.numvar()
                out.append(f"{ind}{self.kw('FOR')} {v} = 1 {self.kw('TO')} {self.operand()}")
                out += self.block_lines(depth + 1, r.randint(1, 3))
                out.append(f"{ind}{self.kw('NEXT')} {v}")
            elif x < 0.11 and depth < 4:
                out.append(f"{ind}{self.kw('IF')} {self.cond()} {self.kw('THEN')}")
                out += self.block_lines(depth + 1, r.randint(1, 3))
                if r.random() < 0.5:
                    out.append(f"{ind}{self.kw('ELSE')}")
                    out += self.block_lines(depth + 1, r.randint(1, 2))
                out.append(f"{ind}{self.kw('END IF')}")
            elif x < 0.14 and depth < 4:
                out.append(f"{ind}{self.kw('DO WHILE')} {self.cond()}")
                out += self.block_lines(depth + 1, r.randint(1, 3))
                out.append(f"{ind}{self.kw('LOOP')}")
            elif x < 0.16 and depth < 4:
                v = self.numvar()
                out.append(f"{ind}{self.kw('SELECT CASE')} {v}")
                for c in range(r.randint(2, 4)):
                    out.append(f"{ind}  {self.kw('CASE')} {c + 1}")
                    out += self.block_lines(depth + 2, 1)
                out.append(f"{ind}  {self.kw('CASE ELSE')}")
                out += self.block_lines(depth + 2, 1)
                out.append(f"{ind}{self.kw('END SELECT')}")
            elif x < 0.18 and depth < 4:
                out.append(f"{ind}{self.kw('WHILE')} {self.cond()}")
                out += self.block_lines(depth + 1, r.randint(1, 2))
                out.append(f"{ind}{self.kw('WEND')}")
            elif x < 0.21:
                out.append(f"{ind}{self.kw('IF')} {self.cond()} {self.kw('THEN')} {self.simple_statement()}")
            elif x < 0.225:
                out += self.continued(ind)
            elif x < 0.235:
                out.append(ind + self.comment())
            else:
                out.append(ind + self.trailing_comment(self.simple_statement()))
        return out

    def indent(self, depth):
        if depth == 0:
            return ""
        return "\t" * depth if self.rng.random() < 0.35 else "  " * depth

    def continued(self, ind):
        r = self.rng
        x = r.random()
        if x < 0.4 and self.subs:
            name, params = r.choice(self.subs)
            if len(params) >= 2:
                # Variables only: a continuation line that began with a number would read
                # as a line number.
                args = [self.strvar() if p.endswith("$") else self.numvar() for p in params]
                half = len(args) // 2
                return [f"{ind}{self.kw('CALL')} {name}({', '.join(args[:half])}, _",
                        f"{ind}        {', '.join(args[half:])})"]
        if x < 0.7:
            return [f"{ind}{self.kw('IF')} {self.cond()} {self.kw('AND')} _",
                    f"{ind}   {self.cond()} {self.kw('THEN')} {self.simple_statement()}"]
        return [f"{ind}{self.strvar()} = {self.string_lit()} + _",
                f"{ind}    {self.strvar()} + _",
                f"{ind}    {self.string_lit()}"]

    def long_line(self):
        """One line of 300 to 2000 characters: a DATA list, a long sum or a long PRINT."""
        r = self.rng
        want = r.randint(300, 2000)
        x = r.random()
        if x < 0.35:
            text = f"{self.kw('DATA')} {r.randint(0, 9999)}"
            term = lambda: ", " + (str(r.randint(0, 9999)) if r.random() < 0.8 else self.string_lit())
        elif x < 0.7:
            text = f"{self.numvar()} = {self.numvar()}"
            term = lambda: f" {r.choice(('+', '-', '*'))} {self.operand()}"
        else:
            text = f"{self.kw('PRINT')} {self.string_lit()}"
            term = lambda: f"; {self.var()}; {self.string_lit()}"
        while len(text) < want:
            t = term()
            if len(text) + len(t) > 2000:
                break  # text is long enough already: no term is near 1700 characters
            text += t
        return text

    # ---- chunks: a few to a few dozen lines each -------------------------------------------

    def params(self):
        r = self.rng
        return [self.var() for _ in range(r.choice((0, 1, 1, 2, 2, 3, 4)))]

    def proc_name(self, kind):
        while True:
            name = self.rng.choice(("Do", "Show", "Draw", "Read", "Write", "Calc", "Check",
                                    "Init", "Clear", "Load", "Save", "Find", "Sort", "Put",
                                    "Get", "Set", "Make", "Open", "Close", "Scan")) \
                + self.rng.choice(PARTS) + self.rng.choice(PARTS + ("",) * 10)
            if kind == "func":
                name += self.rng.choice(("%", "%", "&", "#", "!", "$", "@"))
            if name.upper() not in self.used_names:
                self.used_names.add(name.upper())
                return name

    def sub_block(self):
        r = self.rng
        name = self.proc_name("sub")
        params = self.params()
        head = f"{self.kw('SUB')} {name}"
        if params:
            head += f" ({', '.join(params)})"
        if r.random() < 0.3:
            head += " " + self.kw(r.choice(("STATIC", "LOCAL", "PUBLIC")))
        out = [self.comment(), head]
        out += self.declarations()
        out += self.block_lines(1, r.randint(3, 14))
        if r.random() < 0.2:
            out.append(f"  {self.kw('IF')} {self.cond()} {self.kw('THEN')} {self.kw('EXIT SUB')}")
            out += self.block_lines(1, r.randint(1, 3))
        out.append(self.kw("END SUB"))
        out.append("")
        self.subs.append((name, params))
        return out

    def func_block(self):
        r = self.rng
        name = self.proc_name("func")
        params = self.params()
        head = f"{self.kw('FUNCTION')} {name}"
        if params:
            head += f" ({', '.join(params)})"
        if r.random() < 0.25:
            head += " " + self.kw(r.choice(("LOCAL", "STATIC")))
        out = [head]
        out += self.declarations()
        out += self.block_lines(1, r.randint(2, 10))
        value = self.string_lit() if name.endswith("$") else self.expr()
        if r.random() < 0.3:
            out.append(f"  {self.kw('FUNCTION')} = {value}")
        else:
            out.append(f"  {name} = {value}")
        out.append(self.kw("END FUNCTION"))
        out.append("")
        self.funcs.append((name, params))
        return out

    def def_fn_block(self):
        r = self.rng
        base = "FN" + r.choice(PARTS) + r.choice(PARTS)
        if base.upper() in self.used_names:
            base += str(self.label_serial)
            self.label_serial += 1
        self.used_names.add(base.upper())
        name = base + r.choice(("%", "#", "!", "&", "$"))
        params = [self.numvar() for _ in range(r.randint(1, 3))]
        fn = f"{self.kw('DEF')} {name}({', '.join(params)})"
        self.fns.append((name, params))
        value = f"{self.strvar()} + {self.string_lit()}" if name.endswith("$") else self.expr(3)
        if r.random() < 0.4:
            return [f"{fn} = {value}"]
        out = [fn]
        if r.random() < 0.5:
            out.append(f"  {self.kw('LOCAL')} {self.numvar()}, {self.numvar()}")
        out += self.block_lines(1, r.randint(1, 5))
        out.append(f"  {name} = {value}")
        out.append(self.kw("END DEF"))
        return out

    def declarations(self):
        r = self.rng
        out = []
        for word in ("SHARED", "STATIC", "LOCAL"):
            if r.random() < 0.45:
                names = ", ".join(self.var() for _ in range(r.randint(1, 5)))
                out.append(f"  {self.kw(word)} {names}")
        return out

    def numbered_section(self):
        """Classic style: every line carries a number; a GOSUB subroutine or a GOTO loop."""
        r = self.rng
        out = []
        start = self.next_line_number
        for i in range(r.randint(3, 12)):
            n = self.next_line_number
            self.next_line_number += 10
            x = r.random()
            if i == 0:
                stmt = self.trailing_comment(self.simple_statement())
            elif x < 0.12:
                stmt = f"{self.kw('IF')} {self.cond()} {self.kw('THEN')} {n + 10}"
            elif x < 0.2:
                stmt = f"{self.kw('IF')} {self.cond()} THEN GOTO {self.target(start)} ELSE GOSUB {start}"
            elif x < 0.26:
                stmt = f"{self.kw('ON')} {self.numvar()} GOSUB {start}, {self.target(start)}, {self.target(start)}"
            elif x < 0.3:
                stmt = f"{self.kw('GOTO')} {start}"
            elif x < 0.33:
                stmt = f"{self.kw('REM')} {self.comment()[2:]}"
            else:
                stmt = self.trailing_comment(self.simple_statement())
            sep = "\t" if r.random() < 0.1 else " "
            out.append(f"{n}{sep}{stmt}")
            self.line_numbers.append(n)
        n = self.next_line_number
        self.next_line_number += 10
        out.append(f"{n} {self.kw('RETURN')}")
        self.line_numbers.append(n)
        self.next_line_number += 10 * r.choice((0, 0, 1, 5))
        return out

    def gosub_routine(self):
        r = self.rng
        label = self.new_label()
        out = ["", f"{label}:" + (f"  {self.comment()}" if r.random() < 0.15 else "")]
        out += self.block_lines(1, r.randint(2, 10))
        if r.random() < 0.3:
            out.append(f"  {self.kw('IF')} {self.cond()} THEN RETURN")
        out.append(f"  {self.kw('RETURN')}")
        self.labels.append(label)
        return out

    def goto_loop(self):
        r = self.rng
        label = self.new_label()
        self.jump_labels.append(label)
        out = [f"{label}:"]
        out += self.block_lines(1, r.randint(2, 6))
        x = r.random()
        if x < 0.5:
            out.append(f"  {self.kw('IF')} {self.cond()} THEN GOTO {label}")
        elif x < 0.8 and self.labels:
            out.append(f"  {self.kw('IF')} {self.cond()} THEN GOTO {label} ELSE GOSUB {r.choice(self.labels)}")
        else:
            out.append(f"  {self.kw('IF')} {self.cond()} {self.kw('THEN')} {label}")
        return out

    def meta_block(self):
        r = self.rng
        x = r.random()
        if x < 0.6:
            flag = self.rng.choice(self.consts_defined or ["%DEBUG"])
            out = [f"{self.kw('$IF')} {flag}"]
            out += self.block_lines(1, r.randint(1, 3))
            if r.random() < 0.6:
                out.append(self.kw("$ELSE"))
                out += self.block_lines(1, r.randint(1, 3))
            out.append(self.kw("$ENDIF"))
            return out
        if x < 0.8:
            return [self.kw("$DYNAMIC")] + self.dim_lines(2)
        return [self.kw("$STATIC")] + self.dim_lines(1)

    def dim_lines(self, count):
        r = self.rng
        out = []
        for _ in range(count):
            items = []
            for _ in range(r.randint(1, 3)):
                name = self.var()
                dims = r.choice((1, 1, 1, 2))
                bounds = ", ".join(str(r.choice((10, 20, 25, 80, 100, 255, 1000))) for _ in range(dims))
                if r.random() < 0.3:
                    items.append(f"{name}[{bounds}]")
                else:
                    items.append(f"{name}({bounds})")
                self.arrays.append((name, dims))
            head = self.kw("DIM") + (" " + self.kw("SHARED") if r.random() < 0.2 else "")
            out.append(f"{head} {', '.join(items)}")
        return out

    def error_trap(self):
        r = self.rng
        label = self.new_label("ErrTrap")
        out = [f"{label}:",
               f"  {self.numvar()} = {self.kw('ERR')}",
               f"  {self.kw('PRINT')} \"Error: \"; {self.kw('ERR')}; \" at line \"; {self.kw('ERL')}",
               f"  {self.kw('IF')} {self.kw('ERR')} = 53 THEN RESUME NEXT"]
        if self.jump_labels and r.random() < 0.5:
            out.append(f"  {self.kw('IF')} {self.kw('ERR')} = 71 THEN RESUME {r.choice(self.jump_labels)}")
        out.append(f"  {self.kw('RESUME')} {r.choice(('NEXT', '0'))}")
        return label, out

    def chunk(self):
        r = self.rng
        x = r.random()
        if x < 0.20:
            return self.sub_block()
        if x < 0.32:
            return self.func_block()
        if x < 0.37:
            return self.def_fn_block()
        if x < 0.52:
            return self.numbered_section()
        if x < 0.62:
            return self.gosub_routine()
        if x < 0.70:
            return self.goto_loop()
        if x < 0.73:
            return self.meta_block()
        if x < 0.745:
            return [self.long_line()]
        if x < 0.76:
            return [self.kw("REM") + " " + self.comment()[2:], self.comment(), ""]
        if x < 0.77:
            return self.dim_lines(1)
        return self.block_lines(0, r.randint(2, 8))

    # ---- files ----------------------------------------------------------------------------

    def constants(self, count):
        out = []
        for c in self.rng.sample([c for c in self.consts if c not in self.consts_defined],
                                 min(count, len(self.consts) - len(self.consts_defined))):
            self.consts_defined.append(c)
            out.append(f"{c} = {self.rng.choice((0, 1, 2, 8, 10, 25, 80, 100, 255, 1024, -1))}")
        return out

    def fill(self, src, tail, middle=()):
        """Chunks until only the tail is left, with `middle` put in about halfway; a chunk
        that would not fit is cut short to plain statements."""
        half = len(src.lines) + (src.left() - len(tail)) // 2
        pending = list(middle)
        while src.left() > len(tail) + len(pending):
            if pending and len(src.lines) >= half:
                src.add(pending)
                pending = []
                continue
            lines = self.chunk()
            room = src.left() - len(tail) - len(pending)
            if len(lines) > room:
                lines = [self.trailing_comment(self.simple_statement()) for _ in range(room)]
            src.add(lines)
        src.add(pending)
        src.add(tail)

    def include_file(self, src, nested):
        src.add([f"' {src.name} -- {self.rng.choice(PARTS).lower()} routines", "' " + "-" * 60])
        src.add(self.constants(12))
        if nested:
            src.add([include_line(*nested)])
        self.fill(src, [])

    def main_file(self, src, includes):
        r = self.rng
        head = [
            "' MAIN.BAS -- inventory and report program",
            f"' (c) 1992 {r.choice(PARTS)} {r.choice(PARTS)} Software",
            "REM this program keeps the stock list: don't run it on the master disk",
            self.kw("$COMPILE") + " EXE",
            self.kw("$CPU") + " 80386",
            self.kw("$ERROR") + " ALL OFF",
            self.kw("$STACK") + " 2048",
            self.kw("$STRING") + " 32",
            self.kw("$LIB") + " ALL OFF",
            self.kw("$FLOAT") + " EMULATE",
            self.kw("$DYNAMIC"),
        ]
        mid_includes = []
        for i, (number, style) in enumerate(includes):
            (mid_includes if i == len(includes) - 1 and i > 0 else head).append(
                include_line(number, style))
        head += ["", "%DEBUG = 0"] + self.constants(40)
        head.append(self.kw("DEFINT") + " A-Z")
        head += self.dim_lines(4)
        for name, params in self.subs[:20]:
            plist = f" ({', '.join(params)})" if params else ""
            head.append(f"{self.kw('DECLARE SUB')} {name}{plist}")
        label, trap = self.error_trap()
        head.append(f"{self.kw('ON ERROR GOTO')} {label}")
        head.append("")
        src.add(head)
        tail = ["", self.kw("END"), ""] + trap + [self.kw("END")]
        self.fill(src, tail, mid_includes)


# Every written form of the metastatement appears once the program has four includes.
INCLUDE_STYLES = ('$INCLUDE "{}"', '$INCLUDE "{}"  \' {} routines', "$INCLUDE {}",
                  "$include {} ' {} helpers", '$Include "{}"')


def include_line(number, style):
    name = f"INC{number}.INC"
    return INCLUDE_STYLES[style % len(INCLUDE_STYLES)].format(name, PARTS[number % len(PARTS)].lower())


def generate(lines, includes, seed):
    """Returns {file name: bytes}."""
    if includes < 0:
        raise ValueError("includes must be 0 or more")
    each = max(20, lines // (25 * includes)) if includes else 0
    main_budget = lines - each * includes
    if main_budget < 120:
        raise ValueError(f"--lines {lines} is too small for {includes} include files")
    g = Generator(seed)
    files = []
    for n in range(1, includes + 1):
        src = Source(f"INC{n}.INC", each)
        nested = (includes, includes - 1) if n == 1 and includes >= 3 else None
        g.include_file(src, nested)
        files.append(src)
    main = Source("MAIN.BAS", main_budget)
    direct = [n for n in range(1, includes + 1) if not (includes >= 3 and n == includes)]
    g.main_file(main, [(n, n - 1) for n in direct])
    files.insert(0, main)
    out = {}
    for src in files:
        assert len(src.lines) == src.budget, (src.name, len(src.lines), src.budget)
        text = "\r\n".join(src.lines) + "\r\n"
        out[src.name] = text.encode("latin-1")
    return out


def run(generate, description, argv=None):
    """The command line of a generator: `generate(lines, includes, seed)` gives {name: bytes}."""
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--lines", type=int, required=True, help="physical lines of all files together")
    ap.add_argument("--out", required=True, help="folder to write MAIN.BAS and the include files to")
    ap.add_argument("--seed", type=int, default=1992)
    ap.add_argument("--includes", type=int, default=5, help="number of include files (default 5)")
    a = ap.parse_args(argv)
    try:
        files = generate(a.lines, a.includes, a.seed)
    except ValueError as e:
        ap.error(str(e))
    os.makedirs(a.out, exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(a.out, name), "wb") as f:
            f.write(data)
    return 0


def main(argv=None):
    return run(generate, __doc__.split("\n\n")[0], argv)


if __name__ == "__main__":
    sys.exit(main())
