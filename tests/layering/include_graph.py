#!/usr/bin/env python3
"""Fails when the folders of a source tree include each other in a circle.

  include_graph.py SOURCE_ROOT

Each '#include "folder/name.h"' line of a file in folder F is an arrow from F to the
folder of the header (paths are taken from SOURCE_ROOT, as the build's include roots
give them); arrows within a folder do not count. Prints each circle found and exits 1.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_graph(root):
    graph = {}
    for parent, _, names in os.walk(root):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(parent, name)
            here = os.path.relpath(parent, root)
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            for header in INCLUDE.findall(text):
                there = os.path.dirname(header)
                if there and there != here and os.path.exists(os.path.join(root, header)):
                    graph.setdefault(here, set()).add(there)
    return graph


def circles(graph):
    """Each circle once, as the list of its folders, by a depth-first walk."""
    found, state, trail = [], {}, []

    def visit(folder):
        state[folder] = "open"
        trail.append(folder)
        for there in sorted(graph.get(folder, ())):
            if state.get(there) == "open":
                found.append(trail[trail.index(there):] + [there])
            elif there not in state:
                visit(there)
        trail.pop()
        state[folder] = "done"

    for folder in sorted(graph):
        if folder not in state:
            visit(folder)
    return found


def main():
    root = sys.argv[1]
    graph = folder_graph(root)
    found = circles(graph)
    for circle in found:
        print("circle: " + " -> ".join(circle))
    if not found:
        print(f"ok: {len(graph)} folders include each other without a circle")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
