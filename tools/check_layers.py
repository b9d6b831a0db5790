#!/usr/bin/env python3
"""Fails when a source file includes from a layer above its own, or includes
a header private to another folder.

Layers, lowest first: platform/base, kernel, gdi, display, user (and the
platform folders dde and res beside user); foundation; winframe; graphics;
design; simulation; editor. setup, demo and peers stand on platform and
foundation only. A test in tests/<folder>/ may include what its folder may;
tests/support stands on foundation. A header is private to its folder when
its opening comment says "Not for use outside <folder>".
Usage: check_layers.py [source root]
"""
import os
import re
import sys

ORDER = ["platform/base", "platform/kernel", "platform/gdi", "platform/display",
         "platform/user", "foundation", "winframe", "graphics", "design",
         "simulation", "editor"]
RANK = {name: i for i, name in enumerate(ORDER)}
# Platform folders outside the chain: they stand where user does.
RANK["platform/dde"] = RANK["platform/user"]
RANK["platform/res"] = RANK["platform/user"]
# Programs on the side: their own folder, the platform and foundation.
SIDE = {"setup", "demo", "peers"}
SOURCE_DIRS = [  # tests/fixtures holds outside data, not code
"platform", "foundation", "winframe", "graphics", "design", "simulation",
               "editor", "setup", "demo", "peers", "tests", "bench", "tools"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
PRIVATE = re.compile(r"Not for use outside ([A-Za-z0-9_/]+)")


def layer_of(path):
    """The layer folder a path belongs to, or None outside the layers."""
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    if parts[0] in RANK or parts[0] in SIDE:
        return parts[0]
    return None


def owner_of(path):
    """The layer whose rules a file follows: tests and benchmarks take their folder's."""
    parts = path.split("/")
    if parts[0] == "tests" and len(parts) > 2:
        if parts[1] == "support":
            return "foundation"
        if parts[1] == "fuzz":
            return parts[2].split("_")[0] if parts[2].split("_")[0] in RANK else None
        if parts[1] == "platform":
            return "platform/user"
        return parts[1] if parts[1] in RANK or parts[1] in SIDE else None
    if parts[0] == "bench":
        # A shared header of the benchmarks is checked through those that include it.
        folder = re.match(r"[a-z]*", parts[1]).group(0)
        if folder == "platform":
            return "platform/user"
        return folder if folder in RANK or folder in SIDE else None
    return layer_of(path)


def may_include(owner, target):
    if owner in SIDE:
        return target == owner or target == "foundation" or target.startswith("platform/")
    if target in SIDE:
        return owner == target
    return RANK.get(target, -1) <= RANK.get(owner, -1)


def private_folder(root, header, cache):
    if header not in cache:
        cache[header] = None
        try:
            with open(os.path.join(root, header), encoding="utf-8", errors="replace") as f:
                head = "".join(f.readline() for _ in range(12))
            m = PRIVATE.search(head)
            if m:
                cache[header] = m.group(1).rstrip(".")
        except OSError:
            pass
    return cache[header]


def check(root):
    faults = []
    cache = {}
    for top in SOURCE_DIRS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            if top == "tests":
                dirs[:] = [d for d in dirs if d != "fixtures"]
            for name in sorted(files):
                if not name.endswith((".cpp", ".h", ".c")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                owner = owner_of(path)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    lines = f.readlines()
                for number, line in enumerate(lines, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target_path = m.group(1)
                    target = layer_of(target_path)
                    if owner and target and not may_include(owner, target):
                        faults.append(f"{path}:{number}: {owner} includes {target_path} from {target}, a layer above it")
                    private = private_folder(root, target_path, cache)
                    if private and not path.startswith(private + "/"):
                        faults.append(f"{path}:{number}: includes {target_path}, which is private to {private}")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    faults = check(root)
    for fault in faults:
        print(fault)
    print(f"layers: {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
