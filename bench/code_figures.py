#!/usr/bin/env python3
"""Size figures of a source tree: the lines of each folder of src/ and its longest functions.

    python3 bench/code_figures.py [REPO_ROOT] [--top N]

Lines are physical lines of the .h and .cpp files; a folder is the first folder under src/
("(root)" for the files beside main.cpp); "test" counts *_test.cpp and testing_*.h, "prod" the
rest. A function is a body at namespace or class level whose head has a parameter list (so a
lambda counts with the function it is in); its length runs from the line of its name to its
closing brace. Only production files are searched for functions. Needs no build: it reads the
text, with comments, literals and preprocessor lines blanked first.
"""
import argparse, os, re, sys

SOURCES = (".h", ".cpp")
ROOT = "(root)"
TOKEN = re.compile(r"[A-Za-z_]\w*|::|->|\d[\w.']*|\S")
RAW = re.compile(r'R"([^()\\ ]{0,16})\(')
QUALIFIERS = {"const", "noexcept", "override", "final", "mutable", "volatile", "&", "&&",
              "try", "constexpr"}
NOT_NAMES = {"noexcept", "decltype", "alignas", "throw", "requires", "__attribute__"}


def is_test(name):
    return name.endswith("_test.cpp") or name.startswith("testing_")


def blank(text):
    """The text with comments, string and character literals and preprocessor lines turned
    into blanks, line ends kept, so that braces and parentheses can be counted."""
    out, i, n = [], 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            j = i
            while j < n and not (text[j] == "\n" and text[j - 1] != "\\"):
                j += 1
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
            continue
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
        elif (m := RAW.match(text, i)) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + m.group(1) + '"', m.end())
            j = n if end < 0 else end + len(m.group(1)) + 2
        elif c in "\"'" and not (c == "'" and i > 0 and text[i - 1].isalnum()):  # 1'000 is a number
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
        else:
            out.append(c)
            i += 1
            continue
        out.append(re.sub(r"[^\n]", " ", text[i:j]))
        i = j
    return "".join(out)


def tokens(text):
    line = 1
    pos = 0
    for m in TOKEN.finditer(text):
        line += text.count("\n", pos, m.start())
        pos = m.start()
        yield m.group(0), line


def top_level(head):
    """The tokens of head outside parentheses, angle brackets not counted, with their index."""
    depth = 0
    for k, (t, _) in enumerate(head):
        if t == "(":
            depth += 1
        elif t == ")":
            depth -= 1
        elif depth == 0:
            yield k, t


def function_name(head):
    """(name, line) when head is the head of a function body, else None."""
    words = [t for t, _ in head]
    if "operator" in words:  # its symbol may hold "=", "(" or ")"
        k = words.index("operator")
        j = k + 1 + (words[k + 1:k + 3] == ["(", ")"]) * 2
        while j < len(words) and words[j] != "(":
            j += 1
        if j == len(words):
            return None
        return "".join(words[max(0, k - 2) if k >= 2 and words[k - 1] == "::" else k:j]), head[k][1]
    tops = dict(top_level(head))
    if any(t in ("class", "struct", "union", "enum", "namespace", "=") for t in tops.values()):
        return None
    # The parameter list is the last group of parentheses before the qualifiers, or the one
    # before a constructor's initialiser list.
    depth, groups = 0, []
    for k, (t, _) in enumerate(head):
        if t == "(":
            if depth == 0:
                start = k
            depth += 1
        elif t == ")":
            depth -= 1
            if depth == 0:
                groups.append((start, k))
    if not groups:
        return None
    colon = next((k for k, t in tops.items() if t == ":" and k > groups[0][1]), None)
    if colon is not None:
        groups = [g for g in groups if g[1] < colon]
    for start, _ in reversed(groups):
        k = start - 1
        if k >= 0 and (head[k][0][0].isalpha() or head[k][0][0] == "_") and head[k][0] not in NOT_NAMES:
            name = [head[k][0]]
            while k >= 2 and head[k - 1][0] == "::":
                k -= 2
                name[:0] = [head[k][0], "::"]
            if k >= 1 and head[k - 1][0] == "~":
                name.insert(0, "~")
            return "".join(name), head[k][1]
    return None


def functions(text):
    """(name, first line, last line) of each function body of a file's text."""
    found, head = [], []
    toks = list(tokens(blank(text)))
    i = 0
    while i < len(toks):
        t, line = toks[i]
        if t == "{":
            tops = [x for _, x in top_level(head)]
            named = function_name(head)
            # A namespace, an extern "C" block or a class: its members are looked at in turn.
            opens_scope = tops[:1] == ["namespace"] or tops == ["extern"] or (
                named is None and any(x in ("class", "struct", "union") for x in tops)
                and "(" not in [x for x, _ in head])
            if not opens_scope:
                depth, j = 0, i
                while j < len(toks):
                    if toks[j][0] == "{":
                        depth += 1
                    elif toks[j][0] == "}":
                        depth -= 1
                        if depth == 0:
                            break
                    j += 1
                if named is not None and not _ends_in_init(head):
                    found.append((named[0], named[1], toks[min(j, len(toks) - 1)][1]))
                    head = []
                else:
                    head.append(("{}", line))  # an initialiser: the statement goes on
                i = j + 1
                continue
            head = []
        elif t == "}":
            head = []
        elif t == ";":
            head = []
        else:
            head.append((t, line))
        i += 1
    return found


def _ends_in_init(head):
    """Whether a brace after head opens a member initialiser (`X() : a_{1}, b_{2} {`): a colon
    after the parameters (not an access specifier's before them), and a member's name last."""
    words = [t for t, _ in head]
    first_close = words.index(")") if ")" in words else len(words)
    if not any(t == ":" and k > first_close for k, t in top_level(head)):
        return False
    last = words[-1]
    return last not in QUALIFIERS and (last[0].isalpha() or last[0] == "_" or last == ">")


def folder_of(rel):
    parts = rel.split("/")
    return parts[0] if len(parts) > 1 else ROOT


def figures(root):
    src = os.path.join(root, "src")
    counts, funcs = {}, []
    for dirpath, dirnames, files in os.walk(src):
        dirnames.sort()
        for f in sorted(files):
            if not f.endswith(SOURCES):
                continue
            path = os.path.join(dirpath, f)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            text = open(path, encoding="utf-8", errors="replace").read()
            c = counts.setdefault(folder_of(rel), {"prod": 0, "test": 0})
            c["test" if is_test(f) else "prod"] += text.count("\n")
            if not is_test(f):
                funcs += [(last - first + 1, rel, first, name) for name, first, last in functions(text)]
    funcs.sort(key=lambda x: (-x[0], x[1], x[2]))
    return counts, funcs


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
    ap.add_argument("--top", type=int, default=20, help="how many of the longest functions")
    a = ap.parse_args(argv[1:])
    counts, funcs = figures(a.root)
    for folder in sorted(counts):
        print(f"{folder} prod={counts[folder]['prod']} test={counts[folder]['test']}")
    total = {k: sum(c[k] for c in counts.values()) for k in ("prod", "test")}
    print(f"total prod={total['prod']} test={total['test']}")
    print(f"\n{len(funcs)} functions in production files; the longest:")
    for length, rel, line, name in funcs[:a.top]:
        print(f"{length:5d}  src/{rel}:{line}  {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
