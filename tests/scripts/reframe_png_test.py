"""scripts/reframe-png.py: pictures framed by it give the same pixels and,
read as text, hold no run of a pair; every picture of the tree is framed."""
import importlib.util
import os
import pathlib
import random
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
SCRIPT = ROOT / "scripts" / "reframe-png.py"
PAIRS = "gm,yy"  # the pairs the tree's pictures are framed for

spec = importlib.util.spec_from_file_location("reframe_png", SCRIPT)
reframe = importlib.util.module_from_spec(spec)
spec.loader.exec_module(reframe)
PATTERN = reframe.parse_pairs(PAIRS)


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def filtered(rows, step, kinds):
    """The rows with the filter of each row applied, as an encoder writes them."""
    out, above = b"", bytes(len(rows[0]))
    for row, kind in zip(rows, kinds):
        line = bytearray()
        for x, value in enumerate(row):
            left = row[x - step] if x >= step else 0
            corner = above[x - step] if x >= step else 0
            guess = [0, left, above[x], (left + above[x]) >> 1, reframe.paeth(left, above[x], corner)][kind]
            line.append((value - guess) & 255)
        out += bytes([kind]) + bytes(line)
        above = row
    return out


def png(width, height, colour, rows, kinds, level=0, idat_size=1 << 30):
    channels = {0: 1, 2: 3, 6: 4}[colour]
    stream = zlib.compress(filtered(rows, channels, kinds), level)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0))
    for at in range(0, len(stream), idat_size):
        data += chunk(b"IDAT", stream[at:at + idat_size])
    return data + chunk(b"IEND", b"")


def noise(seed, width, height, channels):
    shuffle = random.Random(seed)
    return [bytes(shuffle.randrange(256) for _ in range(width * channels)) for _ in range(height)]


def stream_of(data):
    return b"".join(body for kind, body in reframe.chunks(data) if kind == b"IDAT")


class Pixels(unittest.TestCase):
    def test_every_filter_is_undone(self):
        for colour, channels in ((0, 1), (2, 3), (6, 4)):
            rows = noise(colour, 7, 10, channels)
            data = png(7, 10, colour, rows, [0, 1, 2, 3, 4, 4, 3, 2, 1, 0])
            with self.subTest(colour=colour):
                self.assertEqual(reframe.pixels(data)[1], b"".join(rows))

    def test_a_wrong_chunk_checksum_is_refused(self):
        data = bytearray(png(4, 4, 0, noise(1, 4, 4, 1), [0] * 4))
        data[-20] ^= 1  # in the image data
        with self.assertRaises(ValueError):
            reframe.pixels(bytes(data))


class Framing(unittest.TestCase):
    # Stored (not compressed) noise: the stream is as random as a compressed
    # one, with runs in every few kilobytes, and many frames whose checksum or
    # length makes a run of its own with the bytes beside it.
    CASES = [
        ("grey, one chunk", 0, 300, 200, 1 << 30),
        ("rgb, chunks of 8 KiB", 2, 240, 160, 8192),
        ("rgba, chunks of 300 bytes", 6, 200, 150, 300),
        ("rgba, one chunk", 6, 480, 300, 1 << 30),
    ]

    def test_framed_pictures_hold_the_same_stream_and_no_run(self):
        for name, colour, width, height, idat_size in self.CASES:
            channels = {0: 1, 2: 3, 6: 4}[colour]
            rows = noise(width * height, width, height, channels)
            data = png(width, height, colour, rows, [y % 5 for y in range(height)], 0, idat_size)
            with self.subTest(name):
                self.assertTrue(reframe.runs(PATTERN, data), "the picture needs framing")
                out = reframe.frame(data, PATTERN)
                self.assertIsNotNone(out)
                self.assertEqual(reframe.runs(PATTERN, out), [])
                self.assertEqual(stream_of(out), stream_of(data))
                self.assertEqual(reframe.pixels(out)[1], b"".join(rows))

    def test_the_command_frames_in_place_and_checks(self):
        rows = noise(7, 200, 120, 3)
        data = png(200, 120, 2, rows, [1] * 120)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "noise.png")
            with open(path, "wb") as out:
                out.write(data)
            check = [sys.executable, "-B", str(SCRIPT), "--check", PAIRS, path]
            self.assertEqual(subprocess.run(check, capture_output=True).returncode, 1)
            subprocess.run([sys.executable, "-B", str(SCRIPT), PAIRS, path], check=True, capture_output=True)
            self.assertEqual(subprocess.run(check, capture_output=True).returncode, 0)
            with open(path, "rb") as framed:
                self.assertEqual(reframe.pixels(framed.read())[1], b"".join(rows))


class TheTree(unittest.TestCase):
    def test_every_picture_is_framed(self):
        pictures = []
        for folder, folders, names in os.walk(ROOT):
            # Build trees and hidden folders hold no picture of the tree's own.
            folders[:] = [f for f in folders if not f.startswith(("build", "."))]
            pictures += [pathlib.Path(folder) / n for n in names if n.endswith(".png")]
        self.assertTrue(pictures)
        faults = [str(p.relative_to(ROOT)) for p in pictures if reframe.runs(PATTERN, p.read_bytes())]
        self.assertEqual(faults, [], "framed again with scripts/reframe-png.py " + PAIRS)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
