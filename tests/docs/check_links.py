"""Every relative link and every backticked path of the README, docs/ and
bench/README.md names a file or folder of the tree; the README is under 300
lines."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
pages = [root / "README.md", root / "bench" / "README.md", *sorted((root / "docs").glob("*.md"))]
link = re.compile(r"\]\(([^)#\s]+)(?:#[^)]*)?\)")
# Backticked names that look like paths into the tree (a top-level folder first).
tops = {"runner", "game", "tools", "tests", "bench", "fuzz", "docs", "content", "scripts", "cmake", "dedov-local"}
path = re.compile(r"`((?:%s)/[A-Za-z0-9_./-]+)`" % "|".join(map(re.escape, sorted(tops))))

faults = []
for page in pages:
    text = page.read_text(encoding="utf-8")
    for target in link.findall(text):
        if "://" in target or target.startswith("mailto:"):
            continue
        if not (page.parent / target).exists():
            faults.append(f"{page.relative_to(root)}: the link {target} names nothing")
    for target in path.findall(text):
        target = target.rstrip(".")
        if "*" in target or "<" in target:
            continue
        if not (root / target).exists():
            faults.append(f"{page.relative_to(root)}: `{target}` names nothing in the tree")

lines = (root / "README.md").read_text(encoding="utf-8").count("\n")
if lines >= 300:
    faults.append(f"README.md has {lines} lines (under 300 is the rule)")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
