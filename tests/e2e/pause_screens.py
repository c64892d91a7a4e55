#!/usr/bin/env python3
"""Checks the pause menu pictures of screen.log (run by e2e cases as their "verify" script,
in the folder the run wrote).

Each picture of the pause menu must be exactly the pause screen: its nine lines from row 8
and " Enter  s /c/ r " at row 19, column 30, every other row blank. Around each menu:
- opened from a one-key question (the picture before it waits for a key): the picture after
  it waits for a key again and is the question's picture unchanged;
- opened after a typed line (the picture before it waits for a line): the rows above the
  prompt's row are unchanged after it, and the prompt's row holds the prompt and an answer.
There must be at least one menu.
"""
import sys

ROWS = 25
PAUSE_LINES = [
    "",
    "                               Program Is Paused",
    "",
    "              Enter 's' cr To stop this program and return to DOS",
    "",
    "                    Enter 'r' cr To restart at the beginning",
    "",
    "                            Enter 'c' cr To continue",
    "",
]
PROMPT_ROW, PROMPT_COL, PROMPT = 19, 30, " Enter  s /c/ r "


def pause_screen():
    rows = [""] * ROWS
    for i, line in enumerate(PAUSE_LINES):
        rows[8 - 1 + i] = line
    rows[PROMPT_ROW - 1] = " " * (PROMPT_COL - 1) + PROMPT
    return [r.rstrip(" ") for r in rows]


def pictures(path):
    pics = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines) and lines[i].startswith("--- "):
        reason = lines[i][4:-4]
        pics.append((reason, lines[i + 1:i + 1 + ROWS]))
        i += 1 + ROWS
    return pics


def last_text_row(rows):
    for n in range(ROWS - 1, -1, -1):
        if rows[n]:
            return n
    return -1


def main():
    pics = pictures("screen.log")
    want = pause_screen()
    menus = [i for i, (_, rows) in enumerate(pics) if "Program Is Paused" in "".join(rows)]
    errors = []
    if not menus:
        errors.append("no picture of the pause menu")
    for i in menus:
        reason, rows = pics[i]
        if reason != "key" or rows != want:
            errors.append(f"picture {i} is not the pause screen waiting for its key")
        if i == 0 or i + 1 >= len(pics):
            errors.append(f"picture {i}: the menu has no question before or after it")
            continue
        before, after = pics[i - 1], pics[i + 1]
        if before[0] == "key":
            if after != before:
                errors.append(f"picture {i + 1} is not the question of picture {i - 1} again")
        elif before[0] == "line":
            row = last_text_row(before[1])
            prompt = before[1][row]
            if after[1][:row] != before[1][:row]:
                errors.append(f"picture {i + 1}: rows above the prompt changed")
            if not (after[1][row].startswith(prompt) and len(after[1][row]) > len(prompt)):
                errors.append(f"picture {i + 1}: row {row + 1} lacks the prompt and its answer")
        else:
            errors.append(f"picture {i - 1} ({before[0]}) is no question")
    for e in errors:
        print(e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
