#!/usr/bin/python3
"""Checks autorouted wires against the obstacles of their sheet.

Input lines: "RECT x1 y1 x2 y2" (an obstacle as the router sees it),
"WIRE n x y ..." (another wire's route: its segments block parallel runs),
"ROUTE n x y ..." (an autorouted route whose ends are the wire's ends).
Every route must be orthogonal, have no two consecutive collinear segments,
and no segment, cut by one unit at the wire's own ends, may meet an obstacle
(touching counts) or run along another wire.
"""
import sys

from shapely.geometry import LineString, Point, box


def points(fields):
    n = int(fields[0])
    v = list(map(int, fields[1:1 + 2 * n]))
    return [(v[2 * i], v[2 * i + 1]) for i in range(n)]


def cut(a, b, ends):
    """The segment shortened by one unit at an end that is one of the wire's ends."""
    (ax, ay), (bx, by) = a, b
    sx = (bx > ax) - (bx < ax)
    sy = (by > ay) - (by < ay)
    if a in ends:
        ax, ay = ax + sx, ay + sy
    if b in ends:
        bx, by = bx - sx, by - sy
    if (bx - ax) * sx < 0 or (by - ay) * sy < 0:
        return None
    if (ax, ay) == (bx, by):
        return Point(ax, ay)
    return LineString([(ax, ay), (bx, by)])


def main(path):
    rects, wires, routes = [], [], []
    for line in open(path):
        f = line.split()
        if not f:
            continue
        if f[0] == "RECT":
            x1, y1, x2, y2 = map(int, f[1:5])
            rects.append(box(x1, y1, x2, y2))
        elif f[0] == "WIRE":
            wires.append(points(f[1:]))
        elif f[0] == "ROUTE":
            routes.append(points(f[1:]))
    errors = []
    for r in routes:
        ends = {r[0], r[-1]}
        for i in range(len(r) - 1):
            a, b = r[i], r[i + 1]
            if a[0] != b[0] and a[1] != b[1]:
                errors.append(f"route {r}: segment {a}-{b} is not orthogonal")
            if a == b:
                errors.append(f"route {r}: zero-length segment at {a}")
            if i + 2 < len(r):
                c = r[i + 2]
                if (a[0] == b[0] == c[0]) or (a[1] == b[1] == c[1]):
                    errors.append(f"route {r}: {a} {b} {c} collinear")
            seg = cut(a, b, ends)
            if seg is None:
                continue
            for k, rect in enumerate(rects):
                if seg.intersects(rect):
                    errors.append(f"route {r}: segment {a}-{b} meets obstacle {rect.bounds}")
            horizontal = a[1] == b[1]
            for w in wires:
                for j in range(len(w) - 1):
                    p, q = w[j], w[j + 1]
                    if (p[1] == q[1]) != horizontal:
                        continue
                    if seg.intersects(LineString([p, q])):
                        errors.append(f"route {r}: segment {a}-{b} runs along wire segment {p}-{q}")
    for e in errors:
        print(e)
    print(f"{len(routes)} routes checked, {len(errors)} problems")
    return 1 if errors or not routes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
