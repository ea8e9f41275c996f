#!/usr/bin/env python3
"""Checks that every parameter name and item the user's pages quote is one the plug-in reports.

The names come from `ffgl-host list` (or a saved copy of its output, --list FILE).
What counts as quoting a parameter or an item, on the pages given (default:
README.md, docs/guide.md and the release's README files in packaging/):

  code       `Name`                a code span of one to three capitalised words with a
                                   lower-case letter (`Scope`, `Motion Sens`, `Rim_3D`):
                                   a parameter (display or internal name)
  code+item  `Name` "Item"         also `Name` to "Item", `Name` set to "Item": an item
                                   of that option
  name+item  Name "Item"           a double-quoted text right after a parameter's display
                                   name (Mask Source "Luma Key"): an item of that option
  set        --set NAME=VALUE      and a live script's "set NAME=VALUE": a parameter, and
                                   for an option an item or an item's index
  heading    **Name**: ...         a line that starts so (the guide's parameter
                                   paragraphs): a parameter; an "Items:" list in the same
                                   paragraph names every item in the host's order, each
                                   optionally followed by a remark in parentheses
  picture    ![Name: A, B](...)    a picture whose text starts with an option's display
                                   name and a colon: every entry is an item of it
  reference  the table under "## Quick reference": every parameter in the host's order,
                                   its first three cells (display name, range or items,
                                   default) as --print-reference writes them

Anything else (plain prose such as "Material Auto") is not read. Exit 0 when every
quote is right, 1 with one line per wrong quote (FILE:LINE: ...), 2 on bad usage.
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_PAGES = ["README.md", "docs/guide.md", "packaging/README-linux.txt", "packaging/README-windows.txt"]
REFERENCE_HEADING = "## Quick reference"


class Param:
    def __init__(self, index, name, display, kind, low, high, default, items):
        self.index, self.name, self.display, self.kind = index, name, display, kind
        self.low, self.high, self.default, self.items = low, high, default, items


def parse_list(text):
    """The parameters from `ffgl-host list` output, in the host's order."""
    params = []
    row = re.compile(r'^\s*(\d+)\s+(\S+)\s+"([^"]*)"\s+(\w+)\s+(.*)$')
    for line in text.splitlines():
        m = row.match(line)
        if not m:
            continue
        index, name, display, kind, rest = int(m[1]), m[2], m[3], m[4], m[5]
        items, low, high = [], None, None
        rng = re.search(r"range \[([^,]+), ([^\]]+)\]", rest)
        if rng:
            low, high = rng[1], rng[2]
        if "items:" in rest:
            items = re.findall(r'\d+ "((?:[^"\\]|\\.)*)"=', rest.split("items:", 1)[1])
        default = re.search(r"default (\S+)", rest)
        params.append(Param(index, name, display, kind, low, high, default[1] if default else "", items))
    return params


def reference_rows(params):
    """The quick reference's first three cells a row: name, range or items, default."""
    rows = [["parameter", "range or items", "default"], ["---", "---", "---"]]
    for p in params:
        if p.items:
            default = p.items[int(float(p.default))] if p.default else ""
            rows.append([p.display, ", ".join(p.items), default])
        else:
            rows.append([p.display, f"{p.low} to {p.high}", p.default])
    return rows


def cells(row):
    return [c.strip() for c in row.strip().strip("|").split("|")]


def split_top(text, sep=","):
    """Splits at sep outside parentheses."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c == "(":
            depth += 1
        elif c == ")":
            depth = max(0, depth - 1)
        elif c == sep and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [p.strip() for p in parts]


def entry_label(entry, items):
    """An list entry's item: the whole entry, or the entry without a trailing remark."""
    if entry in items:
        return entry
    m = re.match(r"^(.*?)\s*\(.*\)$", entry)
    return m[1] if m and m[1] in items else entry


class Checker:
    def __init__(self, params):
        self.params = params
        self.by_name = {}
        for p in params:
            self.by_name[p.name] = p
            self.by_name[p.display] = p
        # Display names, longest first, so "Motion Sens" wins over "Motion".
        self.displays = sorted({p.display for p in params}, key=len, reverse=True)
        self.errors = []

    def fail(self, where, message):
        self.errors.append(f"{where}: {message}")

    def item(self, where, param, value, index_ok=False):
        if not param.items:
            self.fail(where, f'"{value}": {param.display} is a range, not an option with items')
        elif value not in param.items and not (index_ok and re.fullmatch(r"\d+", value) and int(value) < len(param.items)):
            self.fail(where, f'{param.display} has no item "{value}" (items: {", ".join(param.items)})')

    def name(self, where, name):
        p = self.by_name.get(name)
        if p is None:
            self.fail(where, f'no parameter named "{name}"')
        return p

    def check_page(self, path, shown):
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        markdown = path.endswith(".md")
        fenced = False
        for number, line in enumerate(lines, 1):
            where = f"{shown}:{number}"
            if markdown and line.startswith("```"):
                fenced = not fenced
                continue
            for m in re.finditer(r'(?:--set[ =]|\b\d+ set )([A-Za-z_][A-Za-z0-9_ ]*?)=("[^"]*"|\'[^\']*\'|[^\s`"\']+)', line):
                p = self.name(where, m[1])
                value = m[2][1:-1] if m[2][0] in "\"'" else m[2].rstrip(".,;:)")
                if p and p.items:
                    self.item(where, p, value, index_ok=True)
            if fenced:
                continue
            if markdown:
                self.check_markdown_line(where, line)
                heading = re.match(r"^\*\*([^*]+)\*\*:", line)
                if heading:
                    self.name(where, heading[1])
            self.check_name_item(where, line)
        if markdown:
            self.check_items_lists(lines, shown)
            self.check_reference(lines, shown)

    def check_markdown_line(self, where, line):
        for m in re.finditer(r"(?<!`)`([^`]+)`(?!`)((?: set)? to)? ?(\"[^\"]*\")?", line):
            span = m[1]
            if not re.fullmatch(r"[A-Z][A-Za-z0-9]*(?:[ _][A-Z0-9][A-Za-z0-9]*){0,2}", span):
                continue
            if not re.search(r"[a-z]", span):
                continue
            p = self.name(where, span)
            if p and m[3]:
                self.item(where, p, m[3][1:-1])
        for m in re.finditer(r"!\[([^\]:]+): ([^\]]*)\]\(", line):
            p = self.by_name.get(m[1])
            if p and p.items:
                for entry in split_top(m[2]):
                    self.item(where, p, entry_label(entry, p.items))

    def check_name_item(self, where, line):
        for display in self.displays:
            for m in re.finditer(r'(?<![\w`*])' + re.escape(display) + r' "([^"]*)"', line):
                p = self.by_name[display]
                if p.items:
                    self.item(where, p, m[1])

    def check_items_lists(self, lines, shown):
        """An "Items:" list in a **Name**: paragraph names every item in order."""
        start = None
        for i, line in enumerate(lines + [""]):
            if re.match(r"^\*\*([^*]+)\*\*:", line):
                start = i
            if not line.strip() and start is not None:
                text = " ".join(l.strip() for l in lines[start:i])
                p = self.by_name.get(re.match(r"^\*\*([^*]+)\*\*:", lines[start])[1])
                m = re.search(r"\bItems: (.*)", text)
                if p and m:
                    listed, depth = m[1], 0
                    for j, c in enumerate(listed):
                        depth += c == "("
                        depth -= c == ")"
                        if c == "." and depth == 0 and (j + 1 == len(listed) or listed[j + 1] == " "):
                            listed = listed[:j]
                            break
                    labels = [entry_label(e, p.items) for e in split_top(listed)]
                    where = f"{shown}:{start + 1}"
                    for label in labels:
                        self.item(where, p, label)
                    if labels != p.items and all(l in p.items for l in labels):
                        self.fail(where, f'{p.display}\'s items are listed as "{", ".join(labels)}", '
                                         f'the host shows "{", ".join(p.items)}"')
                start = None

    def check_reference(self, lines, shown):
        if REFERENCE_HEADING not in lines:
            return
        at = lines.index(REFERENCE_HEADING)
        table = []
        for i in range(at + 1, len(lines)):
            if lines[i].startswith("|"):
                table.append((i + 1, lines[i].rstrip()))
            elif table:
                break
        want = reference_rows(self.params)
        for k, expected in enumerate(want):
            if k >= len(table):
                self.fail(f"{shown}:{at + 1}", f"the quick reference ends before the row of {expected[0]}")
                break
            number, got = table[k]
            if cells(got)[:3] != expected:
                self.fail(f"{shown}:{number}", f"the quick reference reads \"{' | '.join(cells(got)[:3])}\", "
                                               f"the host shows \"{' | '.join(expected)}\"")
        for number, got in table[len(want):]:
            self.fail(f"{shown}:{number}", f"the quick reference has a row the host does not show: {got}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("pages", nargs="*", help="pages to check (default: " + ", ".join(DEFAULT_PAGES) + ")")
    parser.add_argument("--list", metavar="FILE", help="saved `ffgl-host list` output instead of running it")
    parser.add_argument("--plugin", default=os.path.join(ROOT, "build", "Nacrel.so"))
    parser.add_argument("--host", default=os.path.join(ROOT, "build", "tools", "ffgl-host"))
    parser.add_argument("--expect", metavar="FILE",
                        help="the checker's own test: pass only when the wrong quotes reported are exactly FILE's lines")
    parser.add_argument("--print-reference", action="store_true", help="print the quick reference table and exit")
    args = parser.parse_args()

    if args.list:
        with open(args.list, encoding="utf-8") as f:
            listing = f.read()
    else:
        host = args.host
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", EGL_PLATFORM="surfaceless")
        run = subprocess.run([host, "list", args.plugin], capture_output=True, text=True, env=env)
        if run.returncode != 0:
            print(f"check-doc-names: ffgl-host list failed ({run.returncode}): {run.stderr.strip()}", file=sys.stderr)
            return 2
        listing = run.stdout
    params = parse_list(listing)
    if not params:
        print("check-doc-names: no parameters in the list", file=sys.stderr)
        return 2
    if args.print_reference:
        for row in reference_rows(params):
            print("| " + " | ".join(row + ["what it does" if row[0] == "parameter" else "---" if row[0] == "---" else ""]) + " |")
        return 0

    checker = Checker(params)
    for page in args.pages or DEFAULT_PAGES:
        path = page if os.path.isabs(page) or os.path.exists(page) else os.path.join(ROOT, page)
        checker.check_page(path, page)
    if args.expect:
        with open(args.expect, encoding="utf-8") as f:
            expected = f.read().rstrip("\n")
        reported = "\n".join(checker.errors)
        if reported == expected:
            print(f"doc names: the {len(checker.errors)} planted wrong quotes were all reported, and nothing else")
            return 0
        print("doc names: the wrong quotes reported differ from " + args.expect + ":\n" + reported)
        return 1
    for e in checker.errors:
        print(e)
    shown = ", ".join(args.pages or DEFAULT_PAGES)
    print(f"doc names: {len(params)} parameters; {len(checker.errors)} wrong quotes in {shown}")
    return 1 if checker.errors else 0


if __name__ == "__main__":
    sys.exit(main())
