#!/usr/bin/env python3
"""Checks the host's folder layering from its #include lines.

core/ is a leaf (it includes only core/); feature folders never include app/ or shell/; app/ never
includes shell/; and the feature folders' include graph has no cycles. Prints each breach, exits 1.
"""
import re
import sys
from pathlib import Path

src = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "src")
include = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)
problems = []
graph = {}
for path in sorted(src.rglob("*")):
    if path.suffix not in (".cpp", ".hpp", ".h") or path.parent == src:
        continue
    folder = path.relative_to(src).parts[0]
    for target in include.findall(path.read_text(encoding="utf-8", errors="replace")):
        where = f"{path.relative_to(src)} includes {target}/"
        if target == folder:
            continue
        if folder == "core":
            problems.append(f"{where}: core/ must include only core/")
        elif folder not in ("app", "shell") and target in ("app", "shell"):
            problems.append(f"{where}: a feature folder must not include the {target} layer")
        elif folder == "app" and target == "shell":
            problems.append(f"{where}: the app layer must not include shell/")
        if folder not in ("app", "shell", "core") and target not in ("app", "shell", "core"):
            graph.setdefault(folder, set()).add(target)

def cycle_from(start):
    stack, seen = [(start, [start])], set()
    while stack:
        node, trail = stack.pop()
        for nxt in graph.get(node, ()):
            if nxt == start:
                return trail + [start]
            if nxt not in seen:
                seen.add(nxt)
                stack.append((nxt, trail + [nxt]))
    return None

# Known and tracked: project_files/ registers opened projects in the asset scope while assets/
# writes through project_files/file_io. Remove the entry once one side no longer needs the other.
KNOWN_CYCLES = {frozenset({"assets", "project_files"})}

reported = set(KNOWN_CYCLES)
for folder in sorted(graph):
    cycle = cycle_from(folder)
    if cycle and frozenset(cycle) not in reported:
        reported.add(frozenset(cycle))
        problems.append("folder cycle: " + " -> ".join(cycle))

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
