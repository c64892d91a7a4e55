#!/usr/bin/env python3
"""Checks that the folders of src/ include only downward, against the layer table of
ARCHITECTURE.md.

    python3 tests/check_layers.py [REPO_ROOT]

The table is the first Markdown table under the heading "## Layers" whose first column is
"folder"; its second column lists, separated by commas, the folders that folder may include.
Text in parentheses is a note, "(root)" is the files directly in src/ (main.cpp and the
composition root). A folder is the first folder under src/: platform/dos/ is platform.

Only production files count (not *_test.cpp, not testing_*.h): tests may include anything.
An include names a file from src/ or from the including file's own folder; one that names no
file there is a header of a library and not checked.

The build follows the same rows: each folder is a library made by `qx_layer(FOLDER USES
FOLDER...)` in CMakeLists.txt (the files beside main.cpp are `app`). A library that links a
folder its row does not list, or a row without its library, fails too.

Fails (exit 1) on: an include that goes to a folder its row does not list, a folder of src/
that has no row, a row that names no folder of src/ or lists one that has no row, a table
that allows a cycle, and a library that does not follow its row. Each problem is printed on
its own line; exit 0 prints a summary.
"""
import os, re, sys

ROOT = "(root)"
SOURCES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
LAYER_CALL = re.compile(r"^[ \t]*qx_layer\(([^)]*)\)", re.M)
ROOT_LIBRARY = "app"


class TableError(Exception):
    pass


def read_table(markdown):
    """{folder: set of folders it may include}, from the first folder table under ## Layers."""
    lines = markdown.splitlines()
    try:
        start = next(i for i, l in enumerate(lines) if re.match(r"##\s+Layers\b", l))
    except StopIteration:
        raise TableError('no "## Layers" heading')
    rows, in_table = {}, False
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        cells = [c.strip() for c in line.strip().strip("|").split("|")] if "|" in line else None
        if cells is None:
            if in_table:
                break
            continue
        if not in_table:
            if cells[0].lower() == "folder":
                in_table = True
            continue
        if set(cells[0]) <= set("-: "):
            continue  # the rule under the header
        if len(cells) < 2:
            raise TableError(f"row without a second column: {line.strip()}")
        name = cells[0].strip("`")
        if name in rows:
            raise TableError(f"{name} has two rows")
        allowed = re.sub(r"\((?!root\))[^)]*\)", " ", cells[1])  # notes, but not (root)
        rows[name] = {w.strip().strip("`") for w in allowed.split(",") if w.strip()}
    if not rows:
        raise TableError('no table with a "folder" column under "## Layers"')
    return rows


def folder_of(rel):
    parts = rel.split("/")
    return parts[0] if len(parts) > 1 else ROOT


def production_files(src):
    for dirpath, dirnames, files in os.walk(src):
        dirnames.sort()
        for f in sorted(files):
            if f.endswith(SOURCES) and not f.endswith("_test.cpp") and not f.startswith("testing_"):
                yield os.path.relpath(os.path.join(dirpath, f), src).replace(os.sep, "/")


def includes(src, rel):
    """(line number, included file relative to src/) for each include of a file of src/."""
    path = os.path.join(src, rel)
    text = open(path, encoding="utf-8", errors="replace").read()
    here = os.path.dirname(rel)
    for m in INCLUDE.finditer(text):
        name = m.group(1)
        for candidate in (name, os.path.normpath(os.path.join(here, name)).replace(os.sep, "/")):
            if not candidate.startswith("../") and os.path.isfile(os.path.join(src, candidate)):
                yield text.count("\n", 0, m.start()) + 1, candidate
                break


def source_folders(src):
    found = {ROOT} if any(f.endswith(SOURCES) for f in os.listdir(src)
                          if os.path.isfile(os.path.join(src, f))) else set()
    for d in os.listdir(src):
        if os.path.isdir(os.path.join(src, d)):
            found.add(d)
    return found


def table_cycle(rows):
    """One cycle the table allows, as a list of folders, or None."""
    state = {}
    def visit(v, path):
        state[v] = "open"
        for w in sorted(rows.get(v, ())):
            if state.get(w) == "open":
                return path[path.index(w):] + [w]
            if w not in state:
                found = visit(w, path + [w])
                if found:
                    return found
        state[v] = "done"
        return None
    for v in sorted(rows):
        if v not in state:
            found = visit(v, [v])
            if found:
                return found
    return None


def read_libraries(cmake):
    """{folder: set of folders its library links}, from the qx_layer calls of CMakeLists.txt."""
    libraries = {}
    for m in LAYER_CALL.finditer(cmake):
        words = m.group(1).split()
        if not words or words[0].startswith("${"):
            continue  # the function's own definition
        name = ROOT if words[0] == ROOT_LIBRARY else words[0]
        uses = words[words.index("USES") + 1:] if "USES" in words else []
        libraries[name] = {ROOT if w == ROOT_LIBRARY else w for w in uses}
    return libraries


def library_problems(root, rows):
    path = os.path.join(root, "CMakeLists.txt")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        libraries = read_libraries(f.read())
    if not libraries:
        return []
    problems = []
    for name in sorted(rows.keys() - libraries.keys()):
        problems.append(f"CMakeLists.txt: no qx_layer library for {name}")
    for name, uses in sorted(libraries.items()):
        if name not in rows:
            problems.append(f"CMakeLists.txt: qx_layer({name}) is a library for no row of the table")
            continue
        for other in sorted(uses - rows[name]):
            problems.append(f"CMakeLists.txt: qx_layer({name}) links {other}, which its row does not list")
    return problems


def check(root):
    """The problems found, one line each, and the number of includes checked."""
    src = os.path.join(root, "src")
    try:
        with open(os.path.join(root, "ARCHITECTURE.md"), encoding="utf-8") as f:
            rows = read_table(f.read())
    except (OSError, TableError) as e:
        return [f"ARCHITECTURE.md: {e}"], 0
    problems = []
    folders = source_folders(src)
    for name in sorted(folders - rows.keys()):
        problems.append(f"src/{name}: a folder the layer table has no row for" if name != ROOT
                        else "src/: files beside main.cpp, but the layer table has no (root) row")
    for name in sorted(rows.keys() - folders):
        problems.append(f"layer table: {name} is no folder of src/")
    for name, allowed in sorted(rows.items()):
        for other in sorted(allowed - rows.keys()):
            problems.append(f"layer table: {name} may include {other}, which has no row")
    cycle = table_cycle(rows)
    if cycle:
        problems.append("layer table: allows the cycle " + " -> ".join(cycle))
    problems += library_problems(root, rows)
    checked = 0
    for rel in production_files(src):
        a = folder_of(rel)
        for line, target in includes(src, rel):
            b = folder_of(target)
            checked += 1
            if b != a and a in rows and b not in rows[a]:
                problems.append(f"src/{rel}:{line}: includes {target}: {a} may not include {b}")
    return problems, checked


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                       os.pardir)
    problems, checked = check(root)
    for p in problems:
        print(p)
    if problems:
        print(f"layers: {len(problems)} problems; the table is in ARCHITECTURE.md")
        return 1
    print(f"layers: {checked} includes of src/ follow the layer table")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
