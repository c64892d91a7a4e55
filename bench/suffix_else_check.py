#!/usr/bin/env python3
"""Checks that two builds differ only where "#", "@" and " ELSE " make the newer one differ.

    suffix_else_check.py OLD NEW [--seeds N] [--lines N] [--keep]

OLD is a build that blanks every "#" and "@" and lets a branch run on into " ELSE "; NEW keeps
a "#" or "@" that ends a name and ends a branch (or call, declaration, header, metastatement)
at " ELSE ". On the sources of compare_builds.py:

1. with every "#" and "@" made "+" and every "ELSE" made "ELZE", both builds must leave the same
   bytes (printer stream, work file, screen log, output, status), from every page setting;
2. with every "else" not written in capitals made "elze" (records are upper case), the output
   and status must be the same, the screen log may differ only in the count of entries the
   sort shows before the report starts, and the work files must
   agree record for record once each side is put in the other's terms, by rules written here
   afresh: a word of NEW loses its "#" and "@" (a blank each; "()" right after them goes), and
   is then cut and filtered as OLD cuts words; a whole-statement record of OLD is split at each
   " ELSE " (and at a last " ELSE" that a following branch's colon took the blank of), its first
   part recorded as a statement and the rest cut into words.
Records of NEW that these rules do not explain are shown with their neighbours; exit status 1
when anything is unexplained or differs. Records alone cannot show some effects of the split,
which are left to be judged by hand (the source line of each is found by running both builds
on it alone): an ignored metastatement before ELSE ("$DYNAMIC ELSE X") now ends its line, so
the words after it go; a REM statement after a colon now ends at ELSE, so the words after ELSE
come; a literal right after ELSE that ended the statement was dropped with it, so a record
that ends with " ELSE" may lose it; and "GOTO ELSE" may or may not have been split off (the
colon before ELSE takes the blank the keyword needed, unless the keyword began a statement).
"""
import argparse
import difflib
import os
import random
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import compare_builds  # noqa: E402

MASK = "\xc4"
# The last entry the sort's repeat removal counted, before the report starts.
LOADED = re.compile(rb"(?m)^ *\d+( +Now Printing Listing)")
SEPARATORS = {35, *range(42, 48), *range(58, 65), *range(91, 97), *range(123, 127)}


def keywords():
    text = open(os.path.join(HERE, os.pardir, "src", "classify", "reserved_words.h")).read()
    return set(re.findall(r'"([^"]+)"', text))


KEYWORDS = keywords()


def dropped(word):
    """Whether recording the word gives no record."""
    if not word or word[0] == "'" or word in ("()", "[]", MASK):
        return True
    if word.isdigit() and len(word) <= 15 and (word[0] != "0" or word == "0"):
        return True  # a plain number
    key = word[:-2] if word.endswith("()") else word
    return key in KEYWORDS


def mask(text):
    out = ""
    while '"' in text:
        q1 = text.index('"')
        q2 = text.find('"', q1 + 1)
        if q2 < 0 or q2 == len(text) - 1:
            return (out + text[:q1]).strip(" ").rstrip(" =")
        out += text[:q1] + " " + MASK + " "
        text = text[q2 + 1:]
    return out + text


def old_words(statement):
    """The records the older build makes of a statement cut into words."""
    s = mask(statement)
    for a, b in ((")", " "), ("[", "("), ("(", " () "), (" ()", "()"), ("()()", "()")):
        s = s.replace(a, b)
    s = "".join(" " if ord(c) in SEPARATORS else c for c in s)
    return [w.upper() for w in s.split(" ") if not dropped(w.strip(" ").rstrip(" ="))]


def is_word(record):
    return " " not in record and not record.startswith("(")


def new_in_old_terms(record):
    """A record of NEW as OLD would have made it: suffixes blanked."""
    if not is_word(record) or ("#" not in record and "@" not in record):
        return [record]
    s = re.sub(r"[#@]+\(\)", " ", record)
    s = re.sub(r"[#@]+", " ", s)
    return [w for w in s.split(" ") if not dropped(w)]


PREFIXES = ("$INCLUDE ", "$IF ", "$COMPILE ", "$CPU ", "$DEBUG ", "$ERROR ", "$FLOAT ", "$LIB ",
            "$LINK ", "$OPTION ", "$STRING ")


def statement_records(s):
    """The records of one statement that is not a line's first (as the builds agree on)."""
    s = s.lstrip(" ")
    while s.endswith(":"):
        s = s[:-1].lstrip(" ")
    up = s.upper()
    if not s or up.startswith("REM "):
        return []
    if up.startswith("$INLINE ") or any(up.startswith(p) for p in PREFIXES):
        return [up]
    m = mask(s).lstrip(" ")
    up = m.upper()
    low = m.lower()
    if not m:
        return []
    if low.startswith(("goto", "gosub", "return ", "resume ")):
        return ["(" + up + ")"]
    if up.startswith("CALL ") or low.startswith(("static ", "local ", "shared ", "end def",
                                                 "end sub", "end function")):
        return [up]
    if up.startswith(("DEF FN", "SUB ", "FUNCTION ")):
        return [up]
    return old_words(m)


def split_outside_quotes(text):
    parts, start, quoted = [], 0, False
    for i, c in enumerate(text):
        if c == '"':
            quoted = not quoted
        elif c == ":" and not quoted and i < len(text) - 1:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return parts


BRANCH_RECORDS = ("(GOTO", "(GOSUB", "(RETURN ", "(RESUME ", "CALL ")


def old_in_new_terms(record, following):
    """A record of OLD as NEW would have made it, in OLD's word terms."""
    if is_word(record) or record.startswith(("LINE# (", "LABEL (")) or "ELSE" not in record:
        return [record]
    inner = record[1:-1] if record.startswith("(") else record
    if not inner.startswith("$"):
        # A masked literal was a pair of quotes: the blanks around the mask are not the line's.
        inner = inner.replace(" " + MASK + " ", '""')
    split = inner.replace(" ELSE ", ":ELSE ")
    if split.endswith(" ELSE") and following.startswith(BRANCH_RECORDS):
        split = split[:-5] + ":ELSE"
    if split == inner:
        return [record]
    parts = split_outside_quotes(split)
    # "GOTO ELSE": the colon before ELSE took the blank the keyword needed, so the keyword was
    # never split off and stays a (reserved) word of the statement before.
    out = [] if parts[0] in ("GOTO", "GOSUB") else statement_records(parts[0])
    if out and out[0].startswith("$INLINE "):
        return out  # it ends the line
    for p in parts[1:]:
        out += statement_records(p)
    return [w for r in out for w in new_in_old_terms(r)]


def records(data):
    return data.decode("latin-1").split("\r\n")[:-1]


def explain(old, new):
    """The hunks of NEW (in OLD's terms) that OLD's records (in NEW's terms) do not give."""
    expected = []
    for i, r in enumerate(old):
        expected += old_in_new_terms(r, old[i + 1] if i + 1 < len(old) else "")
    got = [w for r in new for w in new_in_old_terms(r)]
    if expected == got:
        return []
    bad = []
    matcher = difflib.SequenceMatcher(None, expected, got, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag != "equal":
            bad.append((expected[max(0, i1 - 3):i2 + 3], got[max(0, j1 - 3):j2 + 3]))
    return bad


def rewrite(folder, into, change):
    shutil.copytree(folder, into)
    for name in os.listdir(into):
        path = os.path.join(into, name)
        data = open(path, "rb").read()
        open(path, "wb").write(change(data))


def without_triggers(data):
    return data.replace(b"#", b"+").replace(b"@", b"+").replace(b"ELSE", b"ELZE")


def upper_else_only(data):
    # Records are upper case: an "else" written otherwise would look like ELSE in them.
    return re.sub(rb"(?i)else", lambda m: m[0] if m[0] == b"ELSE" else b"elze", data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--seeds", type=int, default=4)
    parser.add_argument("--lines", type=int, default=4000)
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    root = tempfile.mkdtemp(prefix="qxsuffix.")
    failures = 0
    where = os.path.join(root, "run")
    try:
        for label, folder, includes in compare_builds.sources(args, root):
            plain, upper = folder + ".plain", folder + ".upper"
            rewrite(folder, plain, without_triggers)
            rewrite(folder, upper, upper_else_only)
            for page in compare_builds.PAGES:
                a = compare_builds.run(args.old, plain, where, includes, page)
                b = compare_builds.run(args.new, plain, where, includes, page)
                bad = [k for k in a if a[k] != b[k]]
                print(f"{label} without # @ ELSE, {page or 'first setup'}: "
                      + ("same" if not bad else "DIFFERENT: " + ", ".join(bad)))
                failures += len(bad)
            a = compare_builds.run(args.old, upper, where, includes, None)
            b = compare_builds.run(args.new, upper, where, includes, None)
            for found in (a, b):
                found["SCREEN.LOG"] = LOADED.sub(b"N\\1", found["SCREEN.LOG"])
            bad = [k for k in ("status", "stdout", "stderr", "SCREEN.LOG") if a[k] != b[k]]
            old, new = records(a["MAIN.$$4"]), records(b["MAIN.$$4"])
            changed = sum(1 for t, i1, i2, j1, j2 in difflib.SequenceMatcher(
                None, old, new, autojunk=False).get_opcodes() if t != "equal")
            unexplained = explain(old, new)
            print(f"{label} with ELSE in capitals only: {len(old)} and {len(new)} records, {changed} hunks "
                  f"differ, {len(unexplained)} unexplained"
                  + (", DIFFERENT: " + ", ".join(bad) if bad else ""))
            for want, got in unexplained[:10]:
                print(f"  OLD, put in NEW's terms: {want}\n  NEW, put in OLD's terms: {got}")
            failures += len(bad) + len(unexplained)
    finally:
        if args.keep:
            print(f"kept {root}")
        else:
            shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
