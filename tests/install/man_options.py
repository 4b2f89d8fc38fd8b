#!/usr/bin/env python3
"""A program's --help and its manual page name the same options.

    man_options.py PROGRAM PAGE
    man_options.py --readme README PROGRAM

The second form holds the README against --help instead: every long option of --help is named
there (as `--option`, in a code span).

The options of --help are those its option table lists (lines indented by two spaces that
start with a dash: "  -h, --help   ...") and those its usage lines show. The page's are the
tags of its OPTIONS section (.TP entries). Each set must hold the other. The page must also
have no placeholder of the build left, render with groff without a warning, and carry the
version that --version shows, when the program has that option.
"""
import re
import subprocess
import sys

# An option word: -x, --name, or a lone --; the value after "=" or a blank is not part of it.
OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*|--)(?![\w-])")


def help_options(text):
    found = set()
    in_usage = False
    for line in text.splitlines():
        if line.startswith("Usage:"):
            in_usage = True
        elif not line[:1].isspace():
            in_usage = False
        if in_usage:
            found.update(OPTION.findall(line.replace("Usage:", "")))
        m = re.match(r"  (-\S.*)$", line)
        if m:
            # The option column ends where the description starts, after two blanks.
            found.update(OPTION.findall(re.split(r"\s{2,}", m.group(1))[0]))
    return found


def unescape(text):
    text = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", text)  # font changes
    text = text.replace("\\-", "-").replace("\\ ", " ").replace("\\&", "").replace("\\c", "")
    return re.sub(r"\\(\(..|\[[^]]*\])", " ", text)  # named characters


def macro_text(line):
    """The text a man macro line shows: fonts alternate without blanks for .BR and the like."""
    if not line.startswith("."):
        return unescape(line)
    name, _, rest = line[1:].partition(" ")
    args = [m.group(1) if m.group(1) is not None else m.group(2)
            for m in re.finditer(r'"([^"]*)"|(\S+)', rest)]
    joiner = "" if len(name) == 2 and set(name) <= set("BIR") else " "
    return unescape(joiner.join(args))


def page_options(page_text):
    lines = page_text.splitlines()
    found = set()
    in_options = False
    for i, line in enumerate(lines):
        if line.startswith(".SH"):
            in_options = line.split(None, 1)[1:] == ["OPTIONS"]
            continue
        if in_options and re.match(r"\.T[PQ]\b", line) and i + 1 < len(lines):
            found.update(OPTION.findall(macro_text(lines[i + 1])))
    return found


def run(args):
    return subprocess.run(args, capture_output=True, text=True, timeout=30)


def readme_main(readme, program):
    shown = run([program, "--help"])
    with open(readme, encoding="utf-8") as f:
        named = set()
        text = re.sub(r"```.*?```", "", f.read(), flags=re.S)  # fenced blocks are no spans
        for span in re.findall(r"`([^`]+)`", text):
            named.update(OPTION.findall(span))
    options = {o for o in help_options(shown.stdout) if o.startswith("--") and o != "--"}
    missing = sorted(options - named)
    for option in missing:
        print(f"{option} is in {program} --help but not in {readme}")
    print(f"{len(options)} long options in --help, {len(options) - len(missing)} in {readme}")
    return 1 if missing or not options else 0


def main():
    if sys.argv[1] == "--readme":
        return readme_main(sys.argv[2], sys.argv[3])
    program, page = sys.argv[1:3]
    problems = []
    shown = run([program, "--help"])
    if shown.returncode != 0:
        problems.append(f"{program} --help ended with exit code {shown.returncode}")
    with open(page, encoding="utf-8") as f:
        page_text = f.read()

    in_help = help_options(shown.stdout)
    in_page = page_options(page_text)
    if not in_help:
        problems.append(f"{program} --help lists no option")
    for option in sorted(in_help - in_page):
        problems.append(f"{option} is in {program} --help but not in the OPTIONS of {page}")
    for option in sorted(in_page - in_help):
        problems.append(f"{option} is in the OPTIONS of {page} but not in {program} --help")

    for placeholder in sorted(set(re.findall(r"@[A-Za-z_]+@", page_text))):
        problems.append(f"{page} still has the placeholder {placeholder}")
    rendered = run(["groff", "-man", "-Tutf8", "-ww", "-z", page])
    for warning in (rendered.stderr.strip().splitlines() or [])[:10]:
        problems.append(f"groff: {warning}")
    if rendered.returncode != 0:
        problems.append(f"groff ended with exit code {rendered.returncode} on {page}")

    if "--version" in in_help:
        version = run([program, "--version"]).stdout.split()
        th = next((l for l in page_text.splitlines() if l.startswith(".TH")), "")
        if len(version) < 2 or version[-1] not in th:
            problems.append(f"the .TH line of {page} ({th}) lacks the version of "
                            f"{program} --version ({' '.join(version)})")

    for p in problems:
        print(p)
    print(f"{len(in_help)} options in --help, {len(in_page)} in the page: "
          + ", ".join(sorted(in_help | in_page)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
