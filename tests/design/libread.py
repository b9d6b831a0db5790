#!/usr/bin/env python3
"""Reads a TALO library file with struct, from the format's tables alone.

Checks the header, the prefix table, the directory and every named record
(its length inside the file, its byte sum), and inside device records the
header fields, the pin records and the property block. With --raw the records' contents are not looked into. Prints one line per
directory entry and a closing line "N entries good"; exits 1 on the first
fault, with the reason.
"""
import struct
import sys

KINDS = {b"DEVICE LIBRARY", b"SYMBOL LIBRARY", b"MODEL LIBRARY", b"PACKAGE LIBRARY",
         b"DRUV_PKG_LIB", b"DRUV_SYM_LIB"}


def fail(why):
    print(why, file=sys.stderr)
    sys.exit(1)


def text(field):
    end = field.find(b"\0")
    if end < 0:
        fail("a text without its NUL: %r" % field)
    return field[:end].decode("latin-1")


def check_device(name, rec):
    if len(rec) < 16:
        fail("%s: device header cut short" % name)
    length, props, pins, scale = struct.unpack_from("<IIII", rec, 0)
    if length != len(rec):
        fail("%s: device length %d in a record of %d" % (name, length, len(rec)))
    if scale == 0:
        fail("%s: unit scale 0" % name)
    sym_length, members, _units = struct.unpack_from("<III", rec, 16)
    at = 16 + sym_length
    if sym_length < 12 or at > len(rec):
        fail("%s: body symbol of %d bytes" % (name, sym_length))
    pos = 28
    for m in range(members):
        member_length, = struct.unpack_from("<I", rec, pos)
        if member_length < 10 or pos + member_length > at:
            fail("%s: body member %d of %d bytes" % (name, m, member_length))
        pos += member_length
    for p in range(pins):
        pin = rec[at + 64 * p: at + 64 * (p + 1)]
        if len(pin) != 64:
            fail("%s: pin %d cut short" % (name, p))
        flags, x, y, rotation, mirror = struct.unpack_from("<IiihH", pin, 0)
        if flags & ~0xFFF:
            fail("%s: pin %d flags 0x%x" % (name, p, flags))
        text(pin[20:36])
        text(pin[36:44])
        text(pin[44:64])
    if props != at + 64 * pins:
        fail("%s: property block at %d, pins end at %d" % (name, props, at + 64 * pins))
    size, = struct.unpack_from("<I", rec, props)
    if props + 4 + size != len(rec) or (size and rec[-1] != 0):
        fail("%s: property text of %d bytes" % (name, size))
    return "device, %d pins" % pins


def check_symbol(name, rec):
    length, members, units = struct.unpack_from("<III", rec, 0)
    if length != len(rec):
        fail("%s: symbol length %d in a record of %d" % (name, length, len(rec)))
    pos = 12
    for m in range(members):
        member_length, _size, kind, version = struct.unpack_from("<IIBB", rec, pos)
        if member_length < 10 or pos + member_length > len(rec) or version != 2:
            fail("%s: member %d" % (name, m))
        pos += member_length
    if pos != len(rec):
        fail("%s: %d bytes after the members" % (name, len(rec) - pos))
    return "symbol, %d members" % members


def check_pinout(name, rec):
    length, = struct.unpack_from("<I", rec, 0)
    if length != len(rec) or rec[-1] != 0 or b"\0" in rec[4:-1]:
        fail("%s: pinout text" % name)
    return "pinout, %d lines" % rec[4:-1].count(b"\n")


def main(path, raw):
    data = open(path, "rb").read()
    if len(data) < 32:
        fail("header cut short")
    sig = data[:16]
    kind = sig[:sig.index(b"\x1a")] if b"\x1a" in sig else b""
    if kind not in KINDS:
        fail("signature %r" % sig)
    version, pcap, dcap, pcount, dcount = struct.unpack_from("<hhhhh", data, 16)
    if data[26:32] != b"\0" * 6:
        fail("header bytes 26-31 not zero")
    if not (0 <= pcount <= pcap and 0 <= dcount <= dcap):
        fail("counts %d/%d and %d/%d" % (pcount, pcap, dcount, dcap))
    wide = version // 100 > 1
    esize = 32 if wide else 16
    end = 32 + pcap * 8 + dcap * esize
    if len(data) < end:
        fail("tables need %d bytes, file has %d" % (end, len(data)))
    for i in range(pcount):
        text(data[32 + 8 * i: 40 + 8 * i])
    if any(data[32 + 8 * pcount: 32 + pcap * 8]):
        fail("unused prefix slots not zero")
    base = 32 + pcap * 8
    if any(data[base + dcount * esize: end]):
        fail("unused directory slots not zero")
    prefix = "<I" if version >= 300 else "<H"
    names = []
    for i in range(dcount):
        entry = data[base + esize * i: base + esize * (i + 1)]
        if entry[0] == 0:
            continue
        if wide:
            name = text(entry[0:20])
            offset, stamp, total = struct.unpack_from("<iIH", entry, 20)
            if entry[30:32] != b"\0\0":
                fail("%s: entry bytes 30-31 not zero" % name)
        else:
            name = text(entry[0:12])
            offset, = struct.unpack_from("<i", entry, 12)
            stamp, total = 0, 0
        if offset < end or offset + struct.calcsize(prefix) > len(data):
            fail("%s: record offset %d" % (name, offset))
        length, = struct.unpack_from(prefix, data, offset)
        if length < struct.calcsize(prefix) or offset + length > len(data):
            fail("%s: record of %d bytes at %d" % (name, length, offset))
        rec = data[offset: offset + length]
        if total and sum(rec) % 65536 != total:
            fail("%s: byte sum %d, entry says %d" % (name, sum(rec) % 65536, total))
        what = "record"
        if raw:
            pass
        elif version >= 300 and kind == b"DEVICE LIBRARY":
            what = check_pinout(name, rec) if name.startswith("[") else check_device(name, rec)
        elif version >= 300 and kind == b"SYMBOL LIBRARY":
            what = check_symbol(name, rec)
        names.append(name)
        print("%s %d %d %d %s" % (name, offset, length, stamp, what))
    print("%d entries good" % len(names))


if __name__ == "__main__":
    args = sys.argv[1:]
    # --raw: records of any content, as the file tests write them.
    raw = "--raw" in args
    main([a for a in args if a != "--raw"][0], raw)
