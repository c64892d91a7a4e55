"""The JSON cross-reference against expected/xref.json: the files' host paths are the work
folder's own files (the folder differs from run to run), the rest compares whole."""
import json
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
got = json.load(open("xref.json", encoding="utf-8"))
want = json.load(open(os.path.join(here, "expected", "xref.json"), encoding="utf-8"))
work = os.path.realpath(os.getcwd())
for f in got["files"]:
    leaf = f["name"].replace("\\", "/").split("/")[-1].split(":")[-1]
    if os.path.realpath(f["path"]) != os.path.join(work, leaf):
        sys.exit(f"file {f['name']}: path {f['path']} is not {leaf} in the work folder")
    f["path"] = "<work>/" + leaf
if got != want:
    json.dump(got, sys.stdout, indent=1)
    sys.exit("xref.json differs from expected/xref.json")
