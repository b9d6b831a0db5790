#!/usr/bin/env python3
"""The temp directory is the same after the test suite as before it.

  tempdir_check.py record FILE    lists the temp directory into FILE
  tempdir_check.py compare FILE   fails when an entry is there that FILE lacks

Only the user's own entries count. Other programs (another test run among
them) write there too, so the comparison runs where the suite has the machine
to itself: under CI, or when TALO_TEMP_CHECK=1; elsewhere it is skipped.
"""
import os
import sys
import tempfile

SKIPPED = 77


# Places meant to outlive a run: the X servers' socket folder and the user's runtime
# folder (atoms and the window registry live there on purpose when XDG_RUNTIME_DIR is unset).
KEPT = {".X11-unix", ".ICE-unix", f"talo-{os.getuid()}"}


def listing():
    root = tempfile.gettempdir()
    uid = os.getuid()
    names = []
    for name in os.listdir(root):
        if name in KEPT:
            continue
        try:
            if os.lstat(os.path.join(root, name)).st_uid == uid:
                names.append(name)
        except OSError:
            pass  # gone while we looked
    return root, sorted(names)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("record", "compare"):
        print(__doc__)
        return 2
    action, path = sys.argv[1], sys.argv[2]
    root, names = listing()
    if action == "record":
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(names) + "\n")
        return 0
    if os.environ.get("CI") != "true" and os.environ.get("TALO_TEMP_CHECK") != "1":
        print("temp directory check skipped: other programs may be using it (set TALO_TEMP_CHECK=1)")
        return SKIPPED
    with open(path, encoding="utf-8") as f:
        before = set(line for line in f.read().split("\n") if line)
    left = [name for name in names if name not in before]
    for name in left:
        print(f"left in {root}: {name}")
    print(f"temp directory: {len(left)} entr{'y' if len(left) == 1 else 'ies'} left behind")
    return 1 if left else 0


if __name__ == "__main__":
    sys.exit(main())
