"""The refused folder keeps its one file, and nothing was written beside it."""
import os, sys

if sorted(os.listdir("pages")) != ["notes.txt"]:
    sys.exit(f"pages holds {sorted(os.listdir('pages'))}")
with open(os.path.join("pages", "notes.txt")) as f:
    if f.read() != "my own notes, not pages of qxref\n":
        sys.exit("notes.txt changed")
left = [n for n in os.listdir(".") if n.startswith(".pages.")]
if left:
    sys.exit(f"temporaries left: {left}")
