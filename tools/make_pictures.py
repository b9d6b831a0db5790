#!/usr/bin/env python3
"""Draws the program's small pictures (check marks, the grey pattern, the
close box, the alert and program icons, the empty cursor) and writes them as
BMP, ICO and CUR files for the resource scripts. Run it again after changing a
picture; its outputs are checked in."""
import os
import struct
import sys

BLACK, WHITE = (0, 0, 0), (255, 255, 255)


def dib(width, height, pixels, bits, palette=None, mask=None):
    """A BITMAPINFOHEADER DIB, bottom-up; with a mask, the icon form (double height)."""
    out_h = height * 2 if mask is not None else height
    table = b''
    if bits == 1:
        table = b''.join(struct.pack('<BBBB', c[2], c[1], c[0], 0) for c in palette)
    header = struct.pack('<IiiHHIIiiII', 40, width, out_h, 1, bits, 0, 0, 0, 0, len(palette or []), 0)
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        if bits == 1:
            acc = 0
            for x in range(width):
                acc |= (1 if pixels[y][x] else 0) << (7 - x % 8)
                if x % 8 == 7:
                    row.append(acc)
                    acc = 0
            if width % 8:
                row.append(acc)
        else:
            for x in range(width):
                r, g, b = pixels[y][x]
                row += bytes((b, g, r))
        while len(row) % 4:
            row.append(0)
        rows.append(bytes(row))
    body = b''.join(rows)
    if mask is not None:
        mrows = []
        for y in range(height - 1, -1, -1):
            row = bytearray()
            acc = 0
            for x in range(width):
                acc |= (1 if mask[y][x] else 0) << (7 - x % 8)
                if x % 8 == 7:
                    row.append(acc)
                    acc = 0
            if width % 8:
                row.append(acc)
            while len(row) % 4:
                row.append(0)
            mrows.append(bytes(row))
        body += b''.join(mrows)
    return header + table + body


def bmp_file(width, height, pixels, bits=1, palette=(BLACK, WHITE)):
    d = dib(width, height, pixels, bits, list(palette) if bits == 1 else None)
    off = 14 + 40 + (len(palette) * 4 if bits == 1 else 0)
    return struct.pack('<2sIHHI', b'BM', 14 + len(d), 0, 0, off) + d


def ico_file(images, cursor=False, hot=(0, 0)):
    """images: list of (size, pixels as rgb or None for transparent)."""
    entries, datas = [], []
    for size, px in images:
        colour = [[px[y][x] or BLACK for x in range(size)] for y in range(size)]
        mask = [[px[y][x] is None for x in range(size)] for y in range(size)]
        if cursor:
            colour = [[1 if px[y][x] == WHITE else 0 for x in range(size)] for y in range(size)]
            datas.append(dib(size, size, colour, 1, [BLACK, WHITE], mask))
        else:
            datas.append(dib(size, size, colour, 24, None, mask))
    offset = 6 + 16 * len(images)
    head = struct.pack('<HHH', 0, 2 if cursor else 1, len(images))
    for (size, _), d in zip(images, datas):
        if cursor:
            head += struct.pack('<BBBBHHII', size, size, 0, 0, hot[0], hot[1], len(d), offset)
        else:
            head += struct.pack('<BBBBHHII', size, size, 0, 0, 1, 24, len(d), offset)
        offset += len(d)
    return head + b''.join(datas)


def grid(w, h, value=0):
    return [[value for _ in range(w)] for _ in range(h)]


def from_rows(rows):
    return [[1 if c == '#' else 0 for c in r] for r in rows]


def disc(size, fill, edge, inside):
    """A round icon: a filled disc with a darker rim and a picture inside."""
    px = [[None] * size for _ in range(size)]
    c = (size - 1) / 2
    r = size / 2 - 1
    for y in range(size):
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d <= r:
                px[y][x] = edge if d > r - 1.5 else fill
    for y, row in enumerate(inside):
        for x, ch in enumerate(row):
            if ch == '#':
                px[y + (size - len(inside)) // 2][x + (size - len(row)) // 2] = WHITE
    return px


def triangle(size):
    px = [[None] * size for _ in range(size)]
    yellow, edge = (255, 255, 0), BLACK
    for y in range(2, size - 2):
        half = (y - 2) * (size / 2 - 2) / (size - 5)
        for x in range(size):
            if abs(x - (size - 1) / 2) <= half:
                px[y][x] = edge if abs(x - (size - 1) / 2) > half - 1.5 or y == size - 3 else yellow
    for y in range(10, 21):
        for x in (15, 16):
            px[y][x] = BLACK
    for y in (23, 24):
        for x in (15, 16):
            px[y][x] = BLACK
    return px


CROSS = ['#.......#', '##.....##', '.##...##.', '..##.##..', '...###...', '..##.##..', '.##...##.',
         '##.....##', '#.......#']
QUERY = ['..######..', '.##....##.', '.##....##.', '......##..', '.....##...', '....##....', '....##....',
         '..........', '....##....', '....##....']
INFO = ['...##...', '...##...', '........', '..###...', '...##...', '...##...', '...##...', '...##...',
        '..####..']


def main(platform_dir, winframe_dir):
    def write(folder, name, data):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)

    # 1-bit pictures: 1 = white, 0 = black (the DIBs' two colours).
    gray = [[(x + y) % 2 for x in range(8)] for y in range(8)]
    write(winframe_dir, 'gray.bmp', bmp_file(8, 8, gray))
    check = ['......#', '.....##', '#...###', '##.###.', '#####..', '.###...', '..#....']
    solid = [[0 if c == '#' else 1 for c in r] for r in check]
    light = [[0 if c == '#' and (x + y) % 2 == 0 else 1 for x, c in enumerate(r)] for y, r in enumerate(check)]
    write(platform_dir, 'solidchk.bmp', bmp_file(7, 7, solid))
    write(platform_dir, 'lightchk.bmp', bmp_file(7, 7, light))
    smallx = ['##....##', '.##..##.', '..####..', '...##...', '..####..', '.##..##.', '##....##']
    write(winframe_dir, 'smallx.bmp', bmp_file(8, 7, [[0 if c == '#' else 1 for c in r] for r in smallx]))
    # The order-names dialog's arrows: to the top, up, down, to the bottom.
    up = ['....#....', '...###...', '..#####..', '.#######.', '#########', '...###...', '...###...', '...###...']
    top = ['#########', '.........'] + up
    for name, rows in (('order_tp', top), ('order_up', up), ('order_dn', up[::-1]), ('order_bm', top[::-1])):
        write(winframe_dir, name + '.bmp', bmp_file(9, len(rows), [[0 if c == '#' else 1 for c in r] for r in rows]))
    blue, dark = (0, 0, 160), (0, 0, 80)
    app = {s: disc(s, (0, 128, 128), (0, 64, 64), ['##.##', '#.#.#', '#...#'] if s == 16 else
                   ['##...##', '###.###', '#.###.#', '#..#..#', '#.....#']) for s in (16, 32)}
    write(winframe_dir, 'app.ico', ico_file([(16, app[16])]))
    write(winframe_dir, 'applarge.ico', ico_file([(32, app[32])]))
    write(winframe_dir, 'null.cur', ico_file([(32, [[None] * 32 for _ in range(32)])], cursor=True))

    write(platform_dir, 'hand.ico', ico_file([(32, disc(32, (255, 0, 0), (128, 0, 0), CROSS))]))
    write(platform_dir, 'question.ico', ico_file([(32, disc(32, blue, dark, QUERY))]))
    write(platform_dir, 'exclaim.ico', ico_file([(32, triangle(32))]))
    write(platform_dir, 'info.ico', ico_file([(32, disc(32, blue, dark, INFO))]))
    # The system-menu box: a raised square with a bar.
    w, h = 18, 16
    close = [[(192, 192, 192)] * w for _ in range(h)]
    for x in range(w):
        close[0][x], close[h - 1][x] = WHITE, (64, 64, 64)
    for y in range(h):
        close[y][0], close[y][w - 1] = WHITE, (64, 64, 64)
    for y in (7, 8):
        for x in range(4, w - 4):
            close[y][x] = BLACK
    write(platform_dir, 'close.bmp', bmp_file(w, h, close, bits=24))


if __name__ == '__main__':
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    main(os.path.join(root, 'platform', 'res'), os.path.join(root, 'winframe', 'res'))
