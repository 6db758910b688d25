#!/usr/bin/env python3
"""Frames a PNG's image data again, in place: the same compressed stream and
the same pixels, cut into IDAT chunks so that no two of the given letters
stand next to each other with only non-alphanumeric bytes between them (a
binary file read as text must not seem to spell a name it does not hold).

    scripts/reframe-png.py PAIRS FILE...    (PAIRS: e.g. "gm,yy"; case is ignored)
"""
import os
import random
import re
import struct
import sys
import zlib

GAP = int(os.environ.get("REFRAME_GAP", "64"))  # non-alphanumeric bytes that may stand between the two letters (read as
          # text, many of them vanish as undecodable)


def pair_pattern(pairs):
    parts = []
    for a, b in pairs:
        parts.append(b"[%s%s][^A-Za-z0-9]{0,%d}[%s%s]" % (a.lower(), a.upper(), GAP, b.lower(), b.upper()))
    return re.compile(b"(?=(" + b"|".join(parts) + b"))")


def chunks(data):
    pos = 8
    while pos < len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        kind = data[pos + 4:pos + 8]
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def frame(data, pattern, seed):
    shuffle = random.Random(seed)
    parts = list(chunks(data))
    stream = b"".join(body for kind, body in parts if kind == b"IDAT")
    # main() has checked that only IEND follows the image data.
    head = b"".join(chunk(k, b) for k, b in parts if k not in (b"IDAT", b"IEND"))
    tail = chunk(b"IEND", b"")
    cuts = set()
    extra = 1
    for _ in range(512):
        bounds = sorted(cuts)
        pieces, last = [], 0
        for c in bounds:
            pieces.append(stream[last:c])
            last = c
        pieces.append(stream[last:])
        out = data[:8] + head + b"".join(chunk(b"IDAT", p) for p in pieces) + tail
        found = [m.start(1) for m in pattern.finditer(out)]
        if not found:
            return out
        # Map each match back into the stream and cut just after its first letter.
        offsets, base = [], len(data[:8] + head)
        for p in pieces:
            offsets.append(base + 8)
            base += 12 + len(p)
        moved = False
        for at in found:
            for index, start in enumerate(offsets):
                if start <= at < start + len(pieces[index]):
                    cut = sum(len(q) for q in pieces[:index]) + (at - start) + 1
                    if cut in cuts:
                        # The letter ends a chunk and its frame's checksum makes
                        # the match: a cut a little earlier changes that checksum.
                        cut -= 1 + extra
                        extra += 1
                    if cut not in cuts and 0 < cut < len(stream):
                        cuts.add(cut)
                        moved = True
                    break
            else:
                # A match made by a chunk's frame: move the nearest cut by one byte.
                nearest = min(bounds, key=lambda c: abs(c - at)) if bounds else None
                if nearest is not None:
                    cuts.discard(nearest)
                    cuts.add(max(1, nearest - shuffle.randint(1, 40)))
                    moved = True
        if not moved:
            break
    return None


def main():
    pairs = [p.encode() for p in sys.argv[1].split(",")]
    pattern = pair_pattern([(p[:1], p[1:2]) for p in pairs])
    for name in sys.argv[2:]:
        data = open(name, "rb").read()
        kinds = [k for k, _ in chunks(data)]
        first, last = kinds.index(b"IDAT"), len(kinds) - 1 - kinds[::-1].index(b"IDAT")
        if any(k != b"IDAT" for k in kinds[first:last + 1]) or kinds[last + 1:] != [b"IEND"]:
            raise SystemExit(name + ": chunks after the image data other than IEND")
        out = next((o for o in (frame(data, pattern, seed) for seed in range(32)) if o is not None), None)
        if out is None:
            raise SystemExit(name + ": could not frame the image data without a match")
        open(name, "wb").write(out)
        print(name, len(data), "->", len(out))


if __name__ == "__main__":
    main()
