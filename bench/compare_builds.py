#!/usr/bin/env python3
"""Runs two qxref builds on the same sources and reports every difference in what they leave.

    compare_builds.py REFERENCE CANDIDATE [--seeds N] [--lines N] [--candidate-option OPT]... [--numbered] [--wait] [--keep]

For speed work: the candidate must print, record and show exactly what the reference does.
Sources: realistic programs from gen_source.py (with their include files; with --numbered
also gen_numbered.py's, line numbers everywhere), and programs of
random lines built from the pieces the scanner reacts to (keywords at and inside statements,
quotes, colons, apostrophes, continuations, brackets, numbers in every VAL form, TABs, control
and high bytes, labels, metastatements), several seeds each. Every run is headless with a
frozen clock, keeps its work file and logs its screens, once from the program's first setup
and once from each of a few page settings (narrow and wide pages, page control on and off); the printer stream, the work file,
the screen log, standard output and error and the exit status are compared. Exit status 0
when nothing differs, 1 otherwise (the first differing bytes of each file are shown).

--candidate-option adds a host option to the candidate's runs only, so that one build can be
compared with itself on another path: `--candidate-option=--fault=read:MAIN.BAS=57@2000000000`
arms a read fault that never fires, which keeps the scan in step with the reads instead of on
the scan threads.

--wait runs both builds with key scripts that wait for the line counter in the middle of the
pass (and pause and continue there), then for the erase question through the rest of it.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# Setup Enter, top-of-form Enter, follow the includes (when asked), keep the work file.
KEYS = {True: "{Enter}{Enter}y{Enter}n{Enter}", False: "{Enter}{Enter}n{Enter}"}
# With --wait: a wait met in the middle of the pass (the pause menu over it, then continue),
# and one pending through the rest of the pass until the erase question.
WAIT_KEYS = {True: "{Enter}{Enter}y{Enter}{Wait:TESTING LINE #  1500 }{Esc}c{Wait:erase work file}n{Enter}",
             False: "{Enter}{Enter}{Wait:TESTING LINE #  1500 }{Esc}c{Wait:erase work file}n{Enter}"}
CLOCK = "2026-01-02 03:04:05"

# Pieces a random line is made of; weighted towards what changes the scan.
STATEMENT_STARTS = [
    "GOTO ", "goto ", "GOSUB ", "Gosub ", "RETURN ", "RETURN", "RESUME ", "RESUME NEXT", "CALL ",
    "call ", "STATIC ", "LOCAL ", "SHARED ", "shared ", "END SUB", "END FUNCTION", "END DEF",
    "end def", "END SUB ", "DEF FN", "def fn", "SUB ", "sub ", "FUNCTION ", "Function ", "REM ",
    "rem", "REM", "$DYNAMIC", "$else", "$ENDIF", "$SEGMENT", "$STATIC", "$EVENT ON", "$SOUND 1",
    "$STACK 2048", "$COM 256", "$INLINE &H90", "$if 0", "$COMPILE EXE", "$CPU 8086", "$DEBUG ON",
    "$ERROR ALL ON", "$FLOAT NPX", "$LIB ALL OFF", "$LINK \"X.OBJ\"", "$OPTION CNTLBREAK OFF",
    "$STRING 4", "$Foo ", "IF ", "PRINT ", "DIM ", "ON ERROR GOTO ", "LET ", "FOR ", "NEXT ",
    "ELSE ", "else ", "PRINT #1, ", "PRINT#1, ", "INPUT#F%, ",
]
WORDS = [
    "A", "b$", "Cnt%", "X!", "Y#", "L&", "Q@", "S$$", "Total", "Name$", "FNCalc", "FNx$", "%MAXV",
    "Arr()", "Arr(1)", "Box[2]", "GOTO", "GOSUB", "CALL", "RETURN", "RESUME", "THEN", "ELSE",
    "PRINT", "print", "Mid$", "LEFT$", "Rem", "REM", "END", "sub", "Function", "DEF", "FN",
    "SHARED", "STATIC", "100", "0", "007", "1.5", ".5", "1E3", "2D-2", "12345678901234567",
    "123456789012345", "-3", "+4", "&H1F", "1e", "3.", "\x84\x94\x81", "\x8e", "x\x82y", "\xe9",
    "Label1:", "Lbl:", "_", "__", "[", "]", "()", "[]", "a(b(c))", "n[1,2]", "X=Y", "=", "==",
    "Sum#", "Price@", "A##", "X#(2)", "X1#", "&H1F#", "1A#", "1#", "2.5#", "a#b", "T@@1", "ELSE",
]
PUNCT = [" ", " ", " ", " ", "  ", ":", ": ", " : ", ",", ";", "=", " = ", "+", "-", "*", "/",
         " ELSE ", " ELSE ELSE ", "\tELSE ",
         "\\", "^", "<", ">", "<>", "#", "?", "@", "`", "{", "}", "|", "~", ".", "!", "&", "%",
         "$", "(", ")", "[", "]", "'", "' note", "\t", "\t\t", "_", "\"", "\"s:t'r\"", "\"\"",
         "\x00", "\x01", "\x07", "\x0c", "\x1b", "\x7f", "\xb3", "\xc4", "\xff", "\x1f"]
LINE_STARTS = ["", "", "", "", "10 ", "100", "  20 ", "0 ", "1.5 ", "1E2 ", "+7 ", "-7 ", ".3 ",
               "00100 ", "12345678901234567 ", "9 REM x", "Start:", "  Here: ", "L1:", " ",
               "\t", "'", "REM ", "rem x", "Rem", "_", "5:", "5 :", "$dynamic", "30 GOTO 10"]


def random_line(rng):
    parts = [rng.choice(LINE_STARTS)]
    for _ in range(rng.randint(0, 3)):
        if rng.random() < 0.6:
            parts.append(rng.choice(STATEMENT_STARTS))
        for _ in range(rng.randint(0, 5)):
            r = rng.random()
            if r < 0.5:
                parts.append(rng.choice(WORDS))
            elif r < 0.9:
                parts.append(rng.choice(PUNCT))
            else:
                parts.append(rng.choice(STATEMENT_STARTS))
        if rng.random() < 0.7:
            parts.append(rng.choice([":", " : ", ":", " ' c", "'", "_"]))
    line = "".join(parts)
    if rng.random() < 0.08:
        line += " _"
    if rng.random() < 0.01:
        line = line * rng.randint(10, 80)  # long lines wrap in list 1
    return line


def random_program(rng, lines):
    ends = ["\r\n"] * 8 + ["\n", "\r"]
    out = []
    for _ in range(lines):
        out.append(random_line(rng) + rng.choice(ends))
    if rng.random() < 0.3:
        out.append(random_line(rng))  # no line end
    data = "".join(out).encode("latin-1")
    return data.replace(b"\x1a", b"")  # code 26 would end the file early


def sources(args, root):
    """Yields (name, folder, whether it includes files) for each source made under root."""
    for seed in range(1, args.seeds + 1):
        folder = os.path.join(root, f"gen{seed}")
        subprocess.run([sys.executable, os.path.join(HERE, "gen_source.py"), "--lines",
                        str(args.lines), "--out", folder, "--seed", str(seed), "--includes",
                        str(1 + seed % 5)], check=True)
        yield f"gen seed {seed}", folder, True
    for seed in range(1, args.seeds + 1 if args.numbered else 1):
        folder = os.path.join(root, f"num{seed}")
        subprocess.run([sys.executable, os.path.join(HERE, "gen_numbered.py"), "--lines",
                        str(args.lines), "--out", folder, "--seed", str(seed), "--includes",
                        str(1 + seed % 5)], check=True)
        yield f"numbered seed {seed}", folder, True
    for seed in range(1, args.seeds + 1):
        folder = os.path.join(root, f"rnd{seed}")
        os.makedirs(folder)
        with open(os.path.join(folder, "MAIN.BAS"), "wb") as f:
            f.write(random_program(random.Random(seed), args.lines))
        yield f"random seed {seed}", folder, False


# Page settings a run starts from: None is the program's own first setup; else (page length,
# width, page control on), written as the setup file the program keeps beside itself.
PAGES = [None, (66, 80, True), (20, 40, True), (60, 151, False)]


def setup_text(where, page):
    length, width, form_feed = page
    text = "C:" + where.replace("/", "\\") + "\\$tovim.qk$\r\nQuorvex Program\r\nlpt1:\r\n"
    for value in (length, width, 6, 8):
        text += f" {value}\r\n"
    text += "\f\r\n" if form_feed else "\r\n"
    text += "Printer Setup 1\r\nQX-SETUP-01\r\n01-02-2026\r\n03:04:05\r\n"
    return text.encode("latin-1")


def run(binary, source, where, includes, page, options=(), keys=KEYS):
    # The same folder for both builds: its name is printed in the directory listing.
    shutil.rmtree(where, ignore_errors=True)
    shutil.copytree(source, where)
    if page:
        with open(os.path.join(where, "$tovim.qk$"), "wb") as f:
            f.write(setup_text(where, page))
    shutil.copy(binary, os.path.join(where, "qxref"))
    proc = subprocess.run(
        ["./qxref", "--headless", "--keys", keys[includes], "--clock", CLOCK, "--screen-log", "SCREEN.LOG",
         "--printer", "lpt1=OUT.PRN", *options, "--", "/n=MAIN.BAS"],
        cwd=where, capture_output=True, timeout=600, env=dict(os.environ, TZ="UTC"))
    found = {"status": str(proc.returncode).encode(), "stdout": proc.stdout,
             "stderr": proc.stderr}
    for name in ("OUT.PRN", "MAIN.$$4", "SCREEN.LOG"):
        path = os.path.join(where, name)
        found[name] = open(path, "rb").read() if os.path.exists(path) else b"<missing>"
    # The disk's free space moves between the two runs.
    found["OUT.PRN"] = re.sub(rb"\d+ bytes free", b"N bytes free", found["OUT.PRN"])
    return found


def first_difference(a, b):
    n = min(len(a), len(b))
    i = next((k for k in range(n) if a[k] != b[k]), n)
    lo = max(0, i - 60)
    return f"at byte {i} (sizes {len(a)} and {len(b)}):\n    {a[lo:i + 60]!r}\n    {b[lo:i + 60]!r}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("reference")
    parser.add_argument("candidate")
    parser.add_argument("--seeds", type=int, default=4)
    parser.add_argument("--lines", type=int, default=4000)
    parser.add_argument("--candidate-option", action="append", default=[],
                        help="a host option for the candidate's runs only (repeatable)")
    parser.add_argument("--numbered", action="store_true",
                        help="also programs from gen_numbered.py, a seed each")
    parser.add_argument("--wait", action="store_true",
                        help="key scripts with a {Wait:} met during the pass and one pending through it")
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix="qxcompare.")
    differences = 0
    try:
        for label, folder, includes in sources(args, root):
            for page in PAGES:
                where = os.path.join(root, "run")
                keys = WAIT_KEYS if args.wait else KEYS
                ref = run(args.reference, folder, where, includes, page, keys=keys)
                cand = run(args.candidate, folder, where, includes, page, args.candidate_option, keys)
                bad = [k for k in ref if ref[k] != cand[k]]
                status = "same" if not bad else "DIFFERENT: " + ", ".join(bad)
                settings = "first setup" if page is None else "page %d x %d, control %s" % (
                    page[1], page[0], "on" if page[2] else "off")
                print(f"{label}, {settings}: {status} ({len(ref['OUT.PRN'])} printer bytes, "
                      f"{len(ref['MAIN.$$4'])} work-file bytes, exit {ref['status'].decode()})")
                for k in bad:
                    print(f"  {k} {first_difference(ref[k], cand[k])}")
                differences += len(bad)
    finally:
        if args.keep:
            print(f"kept {root}")
        else:
            shutil.rmtree(root, ignore_errors=True)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
