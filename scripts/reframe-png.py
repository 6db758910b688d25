#!/usr/bin/env python3
"""Frames a PNG's image data again, in place: the same compressed stream and
the same pixels, cut into IDAT chunks so that no two letters of a pair stand
next to each other with only non-alphanumeric bytes between them (a binary
file read as text must not seem to spell a name it does not hold).

    scripts/reframe-png.py PAIRS FILE...           frames the files again
    scripts/reframe-png.py --check PAIRS FILE...   names the files that still
                                                   have a run; exit status 1 if any

PAIRS: two-letter pairs, comma-separated, e.g. "gm,yy"; case is ignored.
REFRAME_GAP (default 64) is how many non-alphanumeric bytes may stand between
the two letters: read as text, many of them vanish as undecodable.

Every cut puts a chunk's frame between two bytes of the stream: the checksum
of the piece before it, the length of the piece after it and the letters
"IDAT". The letters break any run, but the checksum and the length are bytes
like any other and may make a run of their own with the bytes around them, so
each cut is chosen with its frame: where a frame would make a run the cut is
moved, and where no place for it is left the piece before it is cut anew.
The file written is read back (chunk checksums, the stream, the pixels after
unfiltering) and must give the same pixels as the file read.
"""
import os
import re
import struct
import sys
import zlib

GAP = int(os.environ.get("REFRAME_GAP", "64"))
# Pieces tried for one place before the piece before it is cut anew.
TRIES = 64


def pair_pattern(pairs):
    parts = []
    for a, b in pairs:
        parts.append(b"[%s%s][^A-Za-z0-9]{0,%d}[%s%s]" % (a.lower(), a.upper(), GAP, b.lower(), b.upper()))
    return re.compile(b"(?=(" + b"|".join(parts) + b"))")


def parse_pairs(text):
    pairs = [p.encode() for p in text.split(",") if p]
    if not pairs or any(len(p) != 2 or not p.isalpha() for p in pairs):
        raise SystemExit("PAIRS are two-letter pairs separated by commas, e.g. gm,yy; not " + repr(text))
    return pair_pattern([(p[:1], p[1:2]) for p in pairs])


def runs(pattern, data):
    """(first letter, second letter) offsets of every run in `data`."""
    return [(m.start(1), m.end(1) - 1) for m in pattern.finditer(data)]


def chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos = 8
    while pos < len(data):
        if pos + 12 > len(data):
            raise ValueError("a chunk is cut short")
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length or pos + 12 + length > len(data):
            raise ValueError("a chunk is cut short")
        if struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0] != zlib.crc32(kind + body) & 0xFFFFFFFF:
            raise ValueError("chunk %r: wrong checksum" % kind)
        yield kind, body
        pos += 12 + length


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def pixels(data):
    """The image's rows after unfiltering (the raw stream for an interlaced one),
    with its size and format: what two framings of one picture must share."""
    parts = list(chunks(data))
    header = dict(parts).get(b"IHDR")
    if header is None or len(header) != 13:
        raise ValueError("no image header")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    raw = zlib.decompress(b"".join(body for kind, body in parts if kind == b"IDAT"))
    if interlace:
        return header, raw
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    step = max(1, channels * depth // 8)
    stride = (width * channels * depth + 7) // 8
    if len(raw) != height * (stride + 1):
        raise ValueError("the image data holds %d bytes, not %d" % (len(raw), height * (stride + 1)))
    rows, above = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - step] if x >= step else 0
            corner = above[x - step] if x >= step else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + above[x]) & 255
            elif kind == 3:
                line[x] = (line[x] + ((left + above[x]) >> 1)) & 255
            elif kind == 4:
                line[x] = (line[x] + paeth(left, above[x], corner)) & 255
            elif kind != 0:
                raise ValueError("row %d: filter %d" % (y, kind))
        rows.append(bytes(line))
        above = line
    return header, b"".join(rows)


def frame(data, pattern):
    """The file with its image data cut so that no run is left, or None."""
    parts = list(chunks(data))
    kinds = [k for k, _ in parts]
    first, last = kinds.index(b"IDAT"), len(kinds) - 1 - kinds[::-1].index(b"IDAT")
    if any(k != b"IDAT" for k in kinds[first:last + 1]) or kinds[last + 1:] != [b"IEND"]:
        raise ValueError("chunks after the image data other than IEND")
    stream = b"".join(body for kind, body in parts if kind == b"IDAT")
    head = data[:8] + b"".join(chunk(k, b) for k, b in parts[:first])
    tail = chunk(b"IEND", b"")
    if runs(pattern, head):
        raise ValueError("the chunks before the image data have a run of their own")
    # The runs inside the stream, by the offset of their second letter: each
    # must have a cut after its first letter and no later than its second.
    inside = sorted(runs(pattern, stream), key=lambda r: r[1])
    reach = GAP + 2

    def first_run_from(start):
        return next(((a, b) for a, b in inside if a >= start), None)

    def places(start):
        """Where the piece that starts at `start` may end, the likeliest first."""
        run = first_run_from(start)
        if run is None:
            ends = [len(stream)] + list(range(len(stream) - 1, max(start, len(stream) - TRIES), -1))
        else:
            a, b = run
            ends = list(range(b, a, -1)) + list(range(a, start, -1))
        return iter(ends[:TRIES])

    def frame_is_clean(before, frame_bytes, after):
        text = before + frame_bytes + after
        lo, hi = len(before), len(before) + len(frame_bytes)
        return all(not (a < hi and b >= lo) for a, b in runs(pattern, text))

    # Depth-first over the pieces: out[i] is the output up to the start of
    # piece i's data; a piece is taken when the frame before it makes no run.
    out = [head]
    starts = [0]
    choices = [places(0)]
    previous_checksum = [b""]
    while starts:
        start = starts[-1]
        end = next(choices[-1], None)
        if end is None:
            starts.pop()
            choices.pop()
            out.pop()
            previous_checksum.pop()
            if not starts:
                return None
            continue
        piece = stream[start:end]
        written = out[-1]
        frame_bytes = previous_checksum[-1] + struct.pack(">I", len(piece)) + b"IDAT"
        before = written[-reach:]
        if not frame_is_clean(before, frame_bytes, piece[:reach]):
            continue
        checksum = struct.pack(">I", zlib.crc32(b"IDAT" + piece) & 0xFFFFFFFF)
        if end == len(stream):
            closing = checksum + tail
            if frame_is_clean((written + frame_bytes + piece)[-reach:], closing, b""):
                return written + frame_bytes + piece + closing
            continue
        out.append(written + frame_bytes + piece)
        starts.append(end)
        choices.append(places(end))
        previous_checksum.append(checksum)
    return None


def reframe(name, pattern):
    data = open(name, "rb").read()
    try:
        out = frame(data, pattern)
    except ValueError as error:
        raise SystemExit("%s: %s" % (name, error))
    if out is None:
        raise SystemExit(name + ": could not frame the image data without a run")
    if runs(pattern, out):
        raise SystemExit(name + ": the framed file still has a run")
    if pixels(out) != pixels(data):
        raise SystemExit(name + ": the framed file does not give the same pixels")
    if out != data:
        open(name, "wb").write(out)
    print(name, len(data), "->", len(out))


def check(name, pattern):
    found = runs(pattern, open(name, "rb").read())
    for a, b in found:
        print("%s: a run at bytes %d to %d" % (name, a, b))
    return not found


def main(arguments):
    if not arguments or arguments[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if arguments else 2
    checking = arguments[0] == "--check"
    if checking:
        arguments = arguments[1:]
    if len(arguments) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    pattern = parse_pairs(arguments[0])
    if checking:
        return 0 if all([check(name, pattern) for name in arguments[1:]]) else 1
    for name in arguments[1:]:
        reframe(name, pattern)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
