#!/usr/bin/env python3
"""What an installed desktop entry or manual page names, read the way a desktop or a reader does.

    installed_names.py exec ENTRY [FILE]  the arguments of Exec=, one a line; with FILE, as
                                          a desktop opening FILE gives them (%f is FILE)
    installed_names.py value ENTRY KEY    the value of KEY (a string)
    installed_names.py man PAGE DATA      the page renders with groff without a warning, and
                                          every folder it names that ends in DATA's name, taken
                                          as a shell takes it, is DATA or a file in it

A desktop entry is read by the freedesktop rules: a string's escapes first, then Exec='s
quoting; a reserved character outside quotes, an unknown escape or a field code (but %f when
a file is opened) is an error.
"""
import os
import re
import shlex
import subprocess
import sys

STRING_ESCAPES = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
EXEC_RESERVED = set(" \t\n\"'\\><~|&;$*?#()`")
EXEC_QUOTED_ESCAPES = set('"`$\\')


class Bad(Exception):
    pass


def entry_value(path, key):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if not lines or lines[0] != "[Desktop Entry]":
        raise Bad(f"{path} does not start with [Desktop Entry]")
    found = [line.split("=", 1)[1] for line in lines[1:] if line.split("=", 1)[0].strip() == key]
    if len(found) != 1:
        raise Bad(f"{path} has {len(found)} {key}= lines")
    raw, out, i = found[0].strip(), [], 0
    while i < len(raw):
        if raw[i] == "\\":
            if i + 1 == len(raw) or raw[i + 1] not in STRING_ESCAPES:
                raise Bad(f"{key}={raw}: an unknown escape at {i}")
            out.append(STRING_ESCAPES[raw[i + 1]])
            i += 2
        else:
            out.append(raw[i])
            i += 1
    return "".join(out)


def exec_arguments(command, opened=None):
    args, i = [], 0
    while i < len(command):
        if command[i] == " ":
            i += 1
            continue
        arg = []
        if command[i] == '"':
            i += 1
            while True:
                if i == len(command):
                    raise Bad(f"Exec={command}: a quote is not closed")
                c = command[i]
                if c == '"':
                    i += 1
                    break
                if c == "\\":
                    if i + 1 == len(command) or command[i + 1] not in EXEC_QUOTED_ESCAPES:
                        raise Bad(f"Exec={command}: a backslash escapes nothing at {i}")
                    c = command[i + 1]
                    i += 1
                elif c in "`$":
                    raise Bad(f"Exec={command}: {c} unescaped inside quotes")
                arg.append(c)
                i += 1
            if i < len(command) and command[i] != " ":
                raise Bad(f"Exec={command}: a quoted argument runs on at {i}")
        else:
            while i < len(command) and command[i] != " ":
                if command[i] in EXEC_RESERVED:
                    raise Bad(f"Exec={command}: {command[i]!r} outside quotes")
                arg.append(command[i])
                i += 1
        text = "".join(arg)
        if opened is not None and text.count("%f") == 1 and text.count("%") == 1:
            text = text.replace("%f", opened)
        if "%" in text:
            raise Bad(f"Exec={command}: a field code or per cent sign in {text}")
        args.append(text)
    if not args or "=" in args[0]:
        raise Bad(f"Exec={command}: no program, or a program with \"=\"")
    return args


# Characters that groff's UTF-8 output uses for the ASCII ones a shell needs.
ASCII_AGAIN = str.maketrans({"\u2212": "-", "\u2010": "-", "\u2018": "`", "\u2019": "'"})


def man_check(page, data):
    # Lines long enough that nothing is broken or hyphenated; no bold or underlining.
    shown = subprocess.run(
        ["groff", "-man", "-Tutf8", "-ww", "-P-cbou", "-rLL=2000n", page],
        capture_output=True, text=True, timeout=30)
    if shown.returncode != 0 or shown.stderr.strip():
        raise Bad(f"groff on {page}: exit code {shown.returncode}, {shown.stderr.strip()}")
    name = os.path.basename(data)
    named = 0
    for line in shown.stdout.translate(ASCII_AGAIN).splitlines():
        # Words as a shell splits them: a backslash keeps the next character in the word.
        for word in re.findall(r"(?:\\.|[^\s\\])+", line):
            word = word.lstrip("(")
            while word and word[-1] in ",.)" and not word.endswith("\\" + word[-1]):
                word = word[:-1]
            if not word.startswith("/") or name not in word:
                continue
            taken = shlex.split(word)
            if len(taken) != 1 or not (taken[0] == data or taken[0].startswith(data + "/")):
                raise Bad(f"{page} names {word}, not the data folder {data}")
            named += 1
    if named == 0:
        raise Bad(f"{page} names no data folder")
    return named


def main():
    try:
        what = sys.argv[1]
        if what == "exec":
            opened = sys.argv[3] if len(sys.argv) > 3 else None
            print("\n".join(exec_arguments(entry_value(sys.argv[2], "Exec"), opened)))
        elif what == "value":
            print(entry_value(sys.argv[2], sys.argv[3]))
        elif what == "man":
            man_check(sys.argv[2], sys.argv[3])
        else:
            raise Bad(f"unknown question {what}")
    except Bad as e:
        print(f"installed_names.py: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
