#!/usr/bin/env python3
"""Detection table of the engine's checks beside HTML Tidy and the Nu HTML
Checker (vnu) on Debian's python3-doc pages.

Each of the chosen pages is copied once per fault kind with that one fault
injected on a line that holds a whole paragraph (lines are never added, so
every other line keeps its number). A checker finds a fault when it reports,
within two lines of the fault, a message the unchanged page does not have.
The table gives per fault kind how many copies each checker found: the
engine (all messages, and "Errors only"), tidy, and vnu (all, errors). Then
the goals: every kind found by the engine; in "Errors only" at least 90% of
the faults vnu reports as errors; on the unchanged pages at most 1 engine
message per page that vnu does not have near it either.

Not run by CI. Needs the built corpus_check (scripts/build release), the
tidy program, Java, and vnu.jar (npm's vnu-jar, installed on first use into
the cache folder):

    bench/engine_corpus/corpus.py [--pages 40] [--build build/release]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
from collections import defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DOCS = "/usr/share/doc/python3/html"
WINDOW = 2

# name -> (where, snippet); "para": after the start tag of a one-line
# paragraph; "title": after the first </title>; "h1": after the first </h1>.
# {id} is an id that the page already has.
FAULTS = [
    ("unclosed-element", "para", "<span>unclosed "),
    ("misnesting", "para", "<b><i>x</b></i>"),
    ("stray-end-tag", "para", "x</em>"),
    ("duplicate-id", "para", '<span id="{id}">x</span>'),
    ("missing-alt", "para", '<img src="x.png">'),
    ("attribute-not-allowed", "para", '<span foo="bar">x</span>'),
    ("unquoted-value-with-space", "para", "<span title=a b>x</span>"),
    ("duplicate-attribute", "para", '<span class="a" class="b">x</span>'),
    ("surrogate-reference", "para", "&#xD800;"),
    ("unknown-element", "para", "<blargh>x</blargh>"),
    ("nested-link", "para", '<a href="#a">x<a href="#b">y</a></a>'),
    ("second-title", "title", "<title>Again</title>"),
    ("skipped-heading-level", "h1", "<h4>Deep</h4>"),
    ("script-syntax", "para", "<script>var qx = ;</script>"),
    ("handler-syntax", "para", '<span onclick="f(;">x</span>'),
    ("css-unknown-property", "para", '<span style="colr: red">x</span>'),
    ("css-missing-colon", "para", '<span style="color red">x</span>'),
]

PARA = re.compile(r"<p>[^<>\n]{20,}</p>")
ID = re.compile(r'\bid="([^"]+)"')
TIDY_LINE = re.compile(r"^line (\d+) column \d+ - (\w+): (.*)$")


def pick_pages(count):
    pages = []
    for folder, _, files in os.walk(DOCS):
        for name in sorted(files):
            if name.endswith(".html"):
                pages.append(os.path.join(folder, name))
    pages.sort()
    usable = []
    for path in pages:
        text = open(path, encoding="utf-8").read()
        if PARA.search(text) and ID.search(text) and "</h1>" in text and "</title>" in text:
            usable.append(path)
    step = max(1, len(usable) // count)
    return usable[::step][:count]


def inject(text, where, snippet):
    """The text with the snippet put in, and its 1-based line."""
    if where == "para":
        m = PARA.search(text, len(text) // 3) or PARA.search(text)
        at = m.start() + 3
    else:
        close = "</title>" if where == "title" else "</h1>"
        at = text.index(close) + len(close)
    if "{id}" in snippet:
        snippet = snippet.replace("{id}", ID.search(text).group(1))
    return text[:at] + snippet + text[at:], text.count("\n", 0, at) + 1


def make_corpus(pages, folder):
    cases = []  # (page index, fault name, path, line)
    originals = []
    for i, page in enumerate(pages):
        text = open(page, encoding="utf-8").read()
        original = os.path.join(folder, "p%03d-original.html" % i)
        open(original, "w", encoding="utf-8").write(text)
        originals.append(original)
        for name, where, snippet in FAULTS:
            changed, line = inject(text, where, snippet)
            path = os.path.join(folder, "p%03d-%s.html" % (i, name))
            open(path, "w", encoding="utf-8").write(changed)
            cases.append((i, name, path, line))
    return originals, cases


def run_ours(build, paths):
    exe = os.path.join(build, "bench", "engine_corpus", "corpus_check")
    found = defaultdict(list)
    for start in range(0, len(paths), 200):
        out = subprocess.run([exe] + paths[start:start + 200], capture_output=True, text=True, check=True).stdout
        for row in out.splitlines():
            path, line, kind, _, text = row.split("\t", 4)
            found[path].append((int(line), "error" if kind == "1" else "other", text))
    return found


def run_tidy(paths):
    found = defaultdict(list)
    for path in paths:
        out = subprocess.run(["tidy", "-q", "-e", "-utf8", path], capture_output=True, text=True).stderr
        for row in out.splitlines():
            m = TIDY_LINE.match(row)
            if m:
                found[path].append((int(m.group(1)), "error" if m.group(2) == "Error" else "other", m.group(3)))
    return found


def vnu_jar(cache):
    jar = os.path.join(cache, "node_modules", "vnu-jar", "build", "dist", "vnu.jar")
    if not os.path.exists(jar):
        os.makedirs(cache, exist_ok=True)
        subprocess.run(["npm", "install", "--prefix", cache, "--no-audit", "--no-fund", "vnu-jar"], check=True)
    return jar


def run_vnu(jar, paths):
    found = defaultdict(list)
    out = subprocess.run(["java", "-Xss8m", "-jar", jar, "--format", "json", "--stdout", "--exit-zero-always"]
                         + paths, capture_output=True, text=True).stdout
    for message in json.loads(out)["messages"]:
        path = message.get("url", "").replace("file:", "")
        line = message.get("lastLine", message.get("firstLine", -1))
        kind = "error" if message.get("type") == "error" else "other"
        found[os.path.normpath(path)].append((line, kind, message.get("message", "")))
    return found


def detected(messages, baseline, line, errors_only=False):
    before = {(l, t) for l, _, t in baseline}
    return any(abs(l - line) <= WINDOW and (l, t) not in before and (not errors_only or k == "error")
               for l, k, t in messages)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pages", type=int, default=40)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "quillox-vnu"))
    args = parser.parse_args()

    pages = pick_pages(args.pages)
    with tempfile.TemporaryDirectory() as folder:
        originals, cases = make_corpus(pages, folder)
        paths = originals + [c[2] for c in cases]
        ours = run_ours(args.build, paths)
        tidy = run_tidy(paths)
        vnu = run_vnu(vnu_jar(args.cache), paths)

    columns = ["ours", "ours errors only", "tidy", "vnu", "vnu errors"]
    table = {name: defaultdict(int) for name, _, _ in FAULTS}
    vnu_errors = ours_of_vnu_errors = 0
    for page, name, path, line in cases:
        base = originals[page]
        hits = {
            "ours": detected(ours[path], ours[base], line),
            "ours errors only": detected(ours[path], ours[base], line, True),
            "tidy": detected(tidy[path], tidy[base], line),
            "vnu": detected(vnu[path], vnu[base], line),
            "vnu errors": detected(vnu[path], vnu[base], line, True),
        }
        for column in columns:
            table[name][column] += hits[column]
        if hits["vnu errors"]:
            vnu_errors += 1
            ours_of_vnu_errors += hits["ours errors only"]

    print("| fault kind (%d copies each) | %s |" % (len(pages), " | ".join(columns)))
    print("|---" * (len(columns) + 1) + "|")
    totals = defaultdict(int)
    for name, _, _ in FAULTS:
        print("| %s | %s |" % (name, " | ".join(str(table[name][c]) for c in columns)))
        for c in columns:
            totals[c] += table[name][c]
    print("| all %d | %s |" % (len(cases), " | ".join(str(totals[c]) for c in columns)))

    noise = raw = 0
    for base in originals:
        raw += len(ours[base])
        noise += sum(1 for l, _, _ in ours[base] if not any(abs(l - vl) <= WINDOW for vl, _, _ in vnu[base]))
    kinds_found = sum(1 for name, _, _ in FAULTS if table[name]["ours"] > 0)
    share = 100.0 * ours_of_vnu_errors / vnu_errors if vnu_errors else 100.0
    print()
    print("goal: every fault kind found: %d of %d kinds" % (kinds_found, len(FAULTS)))
    print("goal: errors only finds >= 90%% of the faults vnu reports as errors: %d of %d (%.1f%%)"
          % (ours_of_vnu_errors, vnu_errors, share))
    print("goal: <= 1 message per valid page that vnu has nowhere near: %.2f per page (%.2f messages per page in all)"
          % (noise / len(originals), raw / len(originals)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
