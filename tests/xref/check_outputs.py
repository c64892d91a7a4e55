"""The where-used outputs read back by other programs: the JSON against its documented schema
(tests/xref/xref.schema.json, with Debian's python3-jsonschema) and the tags file through
readtags (universal-ctags), on the e2e fixture and on a generated program.

    check_outputs.py QXREF
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

import jsonschema

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
KEYS = "{Enter}{Enter}y{Enter}n{Enter}"


def run(qxref, folder, source):
    cmd = [qxref, "--headless", "--clock", "2026-01-02 03:04:05", "--keys", KEYS,
           "--xref", "xref.json", "--tags", "tags", "--", "/n=" + source]
    p = subprocess.run(cmd, cwd=folder, capture_output=True, stdin=subprocess.DEVNULL, timeout=120)
    if p.returncode != 0:
        sys.exit(f"qxref ended {p.returncode}: {p.stderr!r}")
    return json.load(open(os.path.join(folder, "xref.json"), encoding="utf-8"))


def check_json(doc, schema):
    jsonschema.validate(doc, schema, cls=jsonschema.Draft202012Validator)
    n = len(doc["files"])
    places = [p for s in doc["symbols"] for p in s["definitions"] + s["uses"]]
    places += doc["branches"] + doc["diagnostics"]
    bad = [p for p in places if p["file"] >= n]
    if bad:
        sys.exit(f"file index beyond the {n} files: {bad[:3]}")
    keys = [(s["name"], s["kind"]) for s in doc["symbols"]]
    if len(set(keys)) != len(keys):
        sys.exit("a symbol is listed twice")


def readtags(folder, name):
    p = subprocess.run(["readtags", "-t", "tags", "-e", name], cwd=folder, capture_output=True,
                       text=True, check=True)
    return [line.split("\t") for line in p.stdout.splitlines()]


def check_tags(folder, doc):
    lines = [l for l in open(os.path.join(folder, "tags"), encoding="utf-8").read().splitlines()
             if not l.startswith("!_")]
    names = [l.split("\t")[0] for l in lines]
    if names != sorted(names, key=lambda s: s.encode()):
        sys.exit("the tags file is not sorted")
    # Every tag is found by its name, at its file and line; a sample of a large file.
    step = max(1, len(lines) // 200)
    for line in lines[::step]:
        name, path, address = line.split("\t")[:3]
        found = readtags(folder, name)
        if not any(f[1] == path and f[2] == address for f in found):
            sys.exit(f"readtags does not find {line!r}: {found}")
        if not os.path.exists(os.path.join(folder, path)):
            sys.exit(f"tag {name}: no file {path} beside the tags file")
    defined = sum(len(s["definitions"]) for s in doc["symbols"] if s["kind"] != "variable")
    if defined != len(lines):
        sys.exit(f"{len(lines)} tags for {defined} definitions")


def main():
    qxref = os.path.abspath(sys.argv[1])
    schema = json.load(open(os.path.join(HERE, "xref.schema.json"), encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    work = tempfile.mkdtemp(prefix="qxref_outputs_")
    try:
        fixture = os.path.join(work, "fixture")
        shutil.copytree(os.path.join(ROOT, "tests", "e2e", "xref_plain", "input"), fixture)
        doc = run(qxref, fixture, "PROG.BAS")
        check_json(doc, schema)
        check_tags(fixture, doc)
        # The fixture's names as an editor asks for them.
        hit = readtags(fixture, "ShowTotal")
        if [h[:3] for h in hit] != [["ShowTotal", "LIB.INC", '2;"']]:
            sys.exit(f"readtags ShowTotal: {hit}")
        generated = os.path.join(work, "generated")
        os.mkdir(generated)
        subprocess.run([sys.executable, os.path.join(ROOT, "bench", "gen_source.py"), "--lines",
                        "6000", "--out", generated], check=True, capture_output=True)
        doc = run(qxref, generated, "MAIN.BAS")
        check_json(doc, schema)
        check_tags(generated, doc)
        if len(doc["files"]) < 2 or not doc["symbols"] or not doc["branches"]:
            sys.exit("the generated program gave an empty cross-reference")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
