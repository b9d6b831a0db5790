#!/usr/bin/env python3
"""Reads and writes TALO design files with struct, from the format's tables alone.

  dsnfile_struct.py read FILE      a design, snapshot or module file (.MOD)
  dsnfile_struct.py section FILE   an object data section alone
  dsnfile_struct.py write FILE     writes a design of two terminals and a dot

Reading checks every offset against the file, that each wire body sits where
both of its slots point (and follows the record holding the second one), the
circuit table, the sheet instances and the trailer, and that nothing is left
over. It prints one line of counts:
  circuits C objects O wires W roots R ordinal N state S
and exits 1 with the reason on the first fault.
"""
import struct
import sys

DESIGN_SIGNATURE = b"TALO SCHEMATIC FILE\x1a\x00"
CIRCUIT_SIGNATURE = b"TALO CIRCUIT FILE\x1a\x00"
SECTION_TAG = b"OBJECT DATA\x00"


class Fault(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n, what):
        if n < 0 or self.pos + n > len(self.data):
            raise Fault("%s at offset %d: needs %d bytes, %d left" % (what, self.pos, n, len(self.data) - self.pos))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u8(self, what):
        return self.take(1, what)[0]

    def u16(self, what):
        return struct.unpack("<H", self.take(2, what))[0]

    def i16(self, what):
        return struct.unpack("<h", self.take(2, what))[0]

    def u32(self, what):
        return struct.unpack("<I", self.take(4, what))[0]

    def i32(self, what):
        return struct.unpack("<i", self.take(4, what))[0]

    def pstr(self, what):
        return self.take(self.u8(what), what).decode("latin-1")

    def block(self, smallest, what):
        """A block whose 32-bit length counts itself."""
        start = self.pos
        n = self.u32(what)
        if n < smallest:
            raise Fault("%s at offset %d: length %d below %d" % (what, start, n, smallest))
        self.take(n - 4, what)

    def label(self):
        if self.u8("label") != 255:
            raise Fault("label at offset %d: not the current form" % (self.pos - 1))
        text = self.pstr("label text")
        self.take(12, "label placement")
        self.u16("label justification")
        self.block(26, "text style block")
        return text

    def text_block(self):
        self.label()
        n = self.u32("text block length")
        if n > 15:
            self.take(n, "text block text")


class Section:
    """One object data section; wires are paired through their slot values."""

    def __init__(self, r):
        self.r = r
        self.objects = 0
        self.wires = 0
        self.open = {}

    def slots(self, n, due):
        for _ in range(n):
            at = self.r.pos
            v = self.r.u32("wire slot")
            if not v:
                continue
            if v in self.open:
                del self.open[v]
                due.append(v)
            else:
                self.open[v] = at

    def wire_body(self, v):
        r = self.r
        if r.pos != v:
            raise Fault("wire body at offset %d, its slots say %d" % (r.pos, v))
        if r.u8("wire kind") not in (0, 1):
            raise Fault("wire kind at offset %d" % (r.pos - 1))
        r.block(25, "wire style block")
        flag = r.u8("wire label flag")
        if flag == 255:
            r.label()
        elif flag:
            raise Fault("wire label flag %d" % flag)
        m = r.u16("route count")
        r.take(8 * m, "route")
        self.wires += 1

    def read(self):
        r = self.r
        if r.take(12, "section tag") != SECTION_TAG:
            raise Fault("no object data at offset %d" % (r.pos - 12))
        while True:
            kind = r.u8("record type")
            if kind == 255:
                break
            due = []
            if kind == 0:
                r.label()
                r.label()
                r.text_block()
                n = r.u16("connection count")
                r.pstr("device name")
                r.take(12 + 6 + 1, "component fields")
                self.slots(n, due)
            elif kind == 1:
                r.take(8, "dot point")
                self.slots(4, due)
            elif kind == 2:
                r.take(12, "script placement")
                r.text_block()
            elif kind == 5:
                r.take(16 + 2, "sub-circuit box")
                r.label()
                r.label()
                r.text_block()
            elif kind == 6:
                if r.u32("pin block") != 68:
                    raise Fault("pin block at offset %d" % (r.pos - 4))
                r.take(64, "pin descriptor")
            elif kind == 16:
                r.take(12, "terminal placement")
                r.pstr("symbol name")
                r.i16("terminal kind")
                r.label()
                self.slots(1, due)
            elif kind == 32:
                r.take(12, "graphic placement")
                r.block(10, "graphic record")
            else:
                raise Fault("record type %d at offset %d" % (kind, r.pos - 1))
            self.objects += 1
            for v in due:
                self.wire_body(v)
        if self.open:
            raise Fault("wire slots never paired: %s" % sorted(self.open.values()))


def read_circuit(r, counts):
    if r.take(19, "circuit signature") != CIRCUIT_SIGNATURE:
        raise Fault("circuit signature at offset %d" % (r.pos - 19))
    r.take(6 + 4 + 4 + 2, "circuit fields")
    s = Section(r)
    s.read()
    counts["circuits"] += 1
    counts["objects"] += s.objects
    counts["wires"] += s.wires


def read_styles(r):
    for _ in range(r.u16("style count")):
        r.pstr("style name")
        r.u8("style flags")
        r.block(25, "style block")


def read_cache(r):
    if r.u16("cache marker") != 0xFFFE:
        raise Fault("cache marker at offset %d" % (r.pos - 2))
    while r.pstr("cached name"):
        r.u32("stamp")
        r.block(4, "cached record")


def read_instance(r, depth):
    if depth > 32:
        raise Fault("instances nest deeper than 32")
    r.pstr("instance name")
    r.pstr("instance title")
    r.take(6, "instance flags")
    for _ in range(r.u16("reference count")):
        r.take(6, "reference")
        r.pstr("reference")
        if r.u16("pin-text id"):
            r.take(22 * r.u16("pin-text count"), "pin texts")
    for _ in range(r.u16("child count")):
        r.u16("child-sheet id")
        read_instance(r, depth + 1)
    return r.pstr("circuit name")


def read_design(data):
    r = Reader(data)
    counts = {"circuits": 0, "objects": 0, "wires": 0, "roots": 0, "ordinal": 0, "state": 0}
    if data.startswith(CIRCUIT_SIGNATURE):
        read_circuit(r, counts)
    else:
        if r.take(21, "signature") != DESIGN_SIGNATURE:
            raise Fault("not a design")
        header = r.take(168, "header")
        version, fmt = struct.unpack_from("<HH", header, 146)
        if (version, fmt) != (404, 401):
            raise Fault("versions %d %d" % (version, fmt))
        if r.u32("unit scale") != 1:
            raise Fault("unit scale")
        r.u32("back-annotation number")
        if any(r.take(59, "spare")):
            raise Fault("bytes 197 to 255 are not zero")
        if r.u32("configuration size") != 640:
            raise Fault("configuration size")
        r.take(640, "configuration block")
        read_styles(r)
        read_styles(r)
        read_cache(r)
        read_cache(r)
        table = r.u32("table offset")
        if not r.pos <= table < len(data):
            raise Fault("table offset %d" % table)
        offsets = []
        # The circuits kept in the design lie between the slot and the table, back to back.
        while r.pos < table:
            offsets.append(r.pos)
            read_circuit(r, counts)
        if r.pos != table:
            raise Fault("the table is at %d, its offset says %d" % (r.pos, table))
        listed = []
        for _ in range(r.u16("circuit count")):
            r.pstr("circuit name")
            external = r.u16("external flag")
            offset = r.u32("circuit offset")
            if offset:
                listed.append(offset)
            elif not external:
                raise Fault("a circuit in the design without its offset")
        if sorted(listed) != offsets:
            raise Fault("table offsets %s, records at %s" % (sorted(listed), offsets))
        counts["roots"] = r.u16("root count")
        for _ in range(counts["roots"]):
            read_instance(r, 0)
        counts["ordinal"] = r.u16("ordinal")
        if r.pos < len(data):
            size = r.u32("editor state size")
            if r.u8("editor state kind") != 1 or size not in (0, 68):
                raise Fault("editor state block")
            r.take(size, "editor state")
            counts["state"] = size
    if r.pos != len(data):
        raise Fault("%d bytes after the end" % (len(data) - r.pos))
    return counts


# --- Writing.

def tstyle():
    return struct.pack("<IiiII", 26, 0, 0, 0, 1) + b"\0\0" + bytes(4)


def gstyle():
    return struct.pack("<IBiIBIIH", 25, 0, 0, 0, 1, 0, 0, 0x7F80) + b"\0"


def label(text, x, y):
    t = text.encode()
    return b"\xff" + bytes([len(t)]) + t + struct.pack("<iihHH", x, y, 0, 0, 0x1004) + tstyle()


def pstr(text):
    t = text.encode()
    return bytes([len(t)]) + t


def write_design():
    """T1 and T2 wired to a dot, the wire from T1 routed; one root."""
    u = 2540
    out = bytearray(DESIGN_SIGNATURE)
    header = bytearray(168)
    header[0:6] = b"STRUCT"
    struct.pack_into("<HHHIIHHI", header, 146, 404, 401, 0, 1700000000, 1700000000, 10, 1, 0)
    out += header + struct.pack("<II", 1, 0)
    out += bytes(256 - len(out))
    out += struct.pack("<I", 640) + bytes(640) + struct.pack("<HH", 0, 0)
    out += struct.pack("<HB", 0xFFFE, 0) * 2
    table_slot = len(out)
    out += bytes(4)
    circuit = len(out)
    out += CIRCUIT_SIGNATURE + struct.pack("<HHHiiH", 1, 1, 1, 25400000, 17780000, 0) + SECTION_TAG
    slots = []
    for i, (x, y) in enumerate(((0, 0), (0, 400 * u))):
        out += b"\x10" + struct.pack("<iihH", x, y, 0, 0) + pstr("TERM") + struct.pack("<h", 9)
        out += label("T%d" % (i + 1), x, y + 10 * u)
        slots.append(len(out))
        out += bytes(4)
    out += b"\x01" + struct.pack("<ii", 200 * u, 200 * u)
    dot_slots = [len(out) + 4 * i for i in range(4)]
    out += bytes(16)
    routes = [[(0, 0), (200 * u, 0), (200 * u, 200 * u)], []]
    for i, route in enumerate(routes):
        body = len(out)
        struct.pack_into("<I", out, slots[i], body)
        struct.pack_into("<I", out, dot_slots[i], body)
        out += b"\x00" + gstyle() + b"\x00" + struct.pack("<H", len(route))
        for x, y in route:
            out += struct.pack("<ii", x, y)
    out += b"\xff"
    struct.pack_into("<I", out, table_slot, len(out))
    out += struct.pack("<H", 1) + pstr("CCT000") + struct.pack("<HI", 0, circuit)
    out += struct.pack("<H", 1) + pstr("ROOT10") + pstr("") + struct.pack("<hhhHH", 0, 0, 0, 0, 0) + pstr("CCT000")
    out += struct.pack("<HIB", 0, 0, 1)
    return bytes(out)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("read", "section", "write"):
        print(__doc__, file=sys.stderr)
        return 2
    mode, path = sys.argv[1:]
    if mode == "write":
        with open(path, "wb") as f:
            f.write(write_design())
        return 0
    with open(path, "rb") as f:
        data = f.read()
    try:
        if mode == "section":
            s = Section(Reader(data))
            s.read()
            if s.r.pos != len(data):
                raise Fault("%d bytes after the section" % (len(data) - s.r.pos))
            counts = {"circuits": 0, "objects": s.objects, "wires": s.wires, "roots": 0, "ordinal": 0, "state": 0}
        else:
            counts = read_design(data)
    except Fault as e:
        print("%s: %s" % (path, e), file=sys.stderr)
        return 1
    print(" ".join("%s %d" % (k, counts[k]) for k in ("circuits", "objects", "wires", "roots", "ordinal", "state")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
