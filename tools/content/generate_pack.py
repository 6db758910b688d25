#!/usr/bin/env python3
"""Turns the content index into the packer's inputs:

  generate_pack.py <content-dir> <units.list> <out-dir> [--media <trv2-media>]

writes into <out-dir>: manifest.json (every sprite, background, font, sound,
script, object and room of the index, rooms expanded from their text form),
the texture pages pages/page<N>.png, and the sounds sounds/<name>.ogg|.wav.
Images and sounds come from the media tool when it is given and the resource
has a source; every other resource gets a placeholder (an image of its indexed
size and frames: flat colour from its name, an outline and one mark per frame;
a short tone of its length). The placeholders are listed on stdout and in
<out-dir>/placeholders.txt."""

import json
import math
import os
import struct
import subprocess
import sys
import wave
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_index  # noqa: E402

PAGE_SIZE = 2048
PADDING = 2
TONE_RATE = 22050
FONT_ROOT = "/usr/share/fonts/truetype"
HEADER = {
    "version": 14, "file_name": "trv2", "configuration_name": "Default", "last_instance_id": 100000,
    "last_tile_id": 10000000, "game_id": 29, "guid": "7472763267616d65636f6e74656e7430",
    "game_name": "trv2", "display_name": "trv2", "window_width": 1080, "window_height": 720,
    "window_flags": "0x20", "option_flags": "0x4",
}
OPTIONS = {"form": "new", "flags": "0x00057E10", "window_colour": "0x000000", "constants": []}


# --- images ------------------------------------------------------------------
class Image:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = bytearray(width * height * 4)

    def fill(self, x, y, w, h, rgba):
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        if x1 <= x0 or y1 <= y0:
            return
        row = bytes(rgba) * (x1 - x0)
        for yy in range(y0, y1):
            start = (yy * self.width + x0) * 4
            self.pixels[start:start + len(row)] = row

    def blit(self, other, x, y):
        for yy in range(other.height):
            src = yy * other.width * 4
            dst = ((y + yy) * self.width + x) * 4
            self.pixels[dst:dst + other.width * 4] = other.pixels[src:src + other.width * 4]

    def png(self):
        raw = bytearray()
        stride = self.width * 4
        for y in range(self.height):
            raw.append(0)
            raw += self.pixels[y * stride:(y + 1) * stride]

        def chunk(tag, data):
            body = tag + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) +
                chunk(b"IEND", b""))


def name_colour(name):
    h = zlib.crc32(name.encode())
    return [64 + (h & 0x7F), 64 + ((h >> 8) & 0x7F), 64 + ((h >> 16) & 0x7F), 255]


def placeholder_frame(name, width, height, frame):
    image = Image(width, height)
    colour = name_colour(name)
    image.fill(0, 0, width, height, colour)
    outline = [c // 2 for c in colour[:3]] + [255]
    image.fill(0, 0, width, 1, outline)
    image.fill(0, height - 1, width, 1, outline)
    image.fill(0, 0, 1, height, outline)
    image.fill(width - 1, 0, 1, height, outline)
    # One light mark per frame number (frame 0: one mark), in a row at the top.
    mark = max(1, min(6, width // 16, height // 8))
    for k in range(frame + 1):
        image.fill(2 + k * (mark + 1), 2, mark, mark, [255, 255, 255, 255])
    return image


class PagePacker:
    """Shelf packing of frames into square pages."""

    def __init__(self):
        self.pages = []
        self.regions = []
        self._cursor = None

    def _new_page(self):
        self.pages.append(Image(PAGE_SIZE, PAGE_SIZE))
        self._cursor = [0, 0, 0]  # x, shelf top, shelf height

    def add(self, image):
        w, h = image.width + PADDING, image.height + PADDING
        if w > PAGE_SIZE or h > PAGE_SIZE:
            raise content_index.IndexError_("an image of %d x %d does not fit a texture page" % (w, h))
        if not self.pages:
            self._new_page()
        x, top, shelf = self._cursor
        if x + w > PAGE_SIZE:
            x, top, shelf = 0, top + shelf, 0
        if top + h > PAGE_SIZE:
            self._new_page()
            x, top, shelf = 0, 0, 0
        page = len(self.pages) - 1
        self.pages[page].blit(image, x, top)
        self._cursor = [x + w, top, max(shelf, h)]
        self.regions.append({"source": [x, top, image.width, image.height],
                             "target": [0, 0, image.width, image.height],
                             "bounding": [image.width, image.height], "page": page})
        return len(self.regions) - 1


# --- sounds --------------------------------------------------------------------
def placeholder_tone(path, seconds, name):
    frames = max(1, int(seconds * TONE_RATE))
    pitch = 220.0 * (1 + (zlib.crc32(name.encode()) % 12) / 12.0)
    fade = min(frames // 2, TONE_RATE // 50)
    data = bytearray()
    for i in range(frames):
        gain = min(1.0, i / fade if fade else 1.0, (frames - 1 - i) / fade if fade else 1.0)
        data += struct.pack("<h", int(8000 * gain * math.sin(2 * math.pi * pitch * i / TONE_RATE)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(TONE_RATE)
        w.writeframes(bytes(data))


# --- the manifest --------------------------------------------------------------
class Builder:
    def __init__(self, index, out_dir, media):
        self.index = index
        self.out_dir = out_dir
        self.media = media
        self.packer = PagePacker()
        self.placeholders = []

    def frames_of(self, resource, width, height, count):
        source = resource.text("source")
        if source and self.media:
            # The media tool renders the art; its images replace the placeholder.
            raise content_index.IndexError_("%s: sources need the media tool's images (not yet wired)" % resource.where)
        self.placeholders.append("%s %s" % (resource.kind, resource.name))
        return [placeholder_frame(resource.name, width, height, f) for f in range(count)]

    def sprite(self, r):
        width, height = r.numbers("size", 2)
        count = r.integer("frames", 1)
        ox, oy = r.numbers("origin", 2, (0, 0))
        mask = r.text("mask", "precise")
        regions = [self.packer.add(image) for image in self.frames_of(r, width, height, count)]
        entry = {"name": r.name, "size": [width, height], "origin": [ox, oy], "box_mode": 0,
                 "precise": mask == "precise", "transparent": True, "smooth": False, "preload": True,
                 "frames": regions}
        if mask == "pixel":
            entry["box"] = [0, 0, 0, 0]
            entry["masks"] = [{"shape": "rectangle", "box": [0, 0, 0, 0]}]
        elif mask in ("precise", "box"):
            entry["box"] = [0, 0, width - 1, height - 1]
            entry["masks"] = [{"shape": "rectangle", "box": [0, 0, width - 1, height - 1]}]
        elif mask == "none":
            entry["box"] = [0, 0, width - 1, height - 1]
            entry["masks"] = []
        else:
            raise content_index.IndexError_("%s: mask=%s: expected precise, box, pixel or none" % (r.where, mask))
        return entry

    def background(self, r):
        width, height = r.numbers("size", 2)
        region = self.packer.add(self.frames_of(r, width, height, 1)[0])
        return {"name": r.name, "transparent": False, "smooth": False, "preload": True, "region": region}

    def font(self, r):
        path = os.path.join(FONT_ROOT, r.text("file", ""))
        if not os.path.isfile(path):
            raise content_index.IndexError_("%s: the font file %s is missing (install fonts-dejavu-core)" %
                                            (r.where, path))
        return {"name": r.name, "file": path, "size": r.integer("size", 12),
                "first": r.integer("first", 32), "last": r.integer("last", 127)}

    def sound(self, r):
        folder = os.path.join(self.out_dir, "sounds")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, r.name + ".wav")
        placeholder_tone(path, r.number("seconds", 1.0), r.name)
        self.placeholders.append("sound %s" % r.name)
        music = r.text("kind", "effect") == "music"
        return {"name": r.name, "file": os.path.relpath(path, self.out_dir), "kind": 101 if music else 103,
                "volume": 1.0, "group": 0}

    def obj(self, r):
        sprites = self.index.names("sprite")
        objects = self.index.names("object")
        entry = {"name": r.name, "sprite": sprites.get(r.text("sprite"), -1),
                 "visible": r.text("visible", "1") == "1", "solid": r.text("solid", "0") == "1",
                 "depth": r.integer("depth", 0), "persistent": r.text("persistent", "0") == "1",
                 "parent": objects.get(r.text("parent"), -1), "mask": sprites.get(r.text("mask"), -1),
                 "events": ["%s_%d" % e for e in self.index.events_of(r)]}
        return entry

    def room(self, room):
        s = room.settings
        width, height = s.numbers("size", 2)
        backgrounds_index = self.index.names("background")
        entry = {"name": room.name, "width": width, "height": height, "speed": s.integer("speed", 60),
                 "colour": s.text("colour", "0x000000"), "show_colour": True, "views_enabled": bool(room.views),
                 "backgrounds": [], "views": [], "instances": [], "tiles": []}
        if s.text("code", "no") == "yes":
            entry["creation_code"] = "fwl_Room_%s_Create" % room.name
        for slot, name, f, where in sorted(room.backgrounds):
            while len(entry["backgrounds"]) < slot:
                entry["backgrounds"].append({"visible": False, "index": -1})
            entry["backgrounds"].append({
                "visible": f.get("visible", "1") == "1", "foreground": f.get("foreground", "0") == "1",
                "index": backgrounds_index[name], "x": int(f.get("x", "0")), "y": int(f.get("y", "0")),
                "htiled": f.get("htiled", "0") == "1", "vtiled": f.get("vtiled", "0") == "1",
                "hspeed": int(f.get("hspeed", "0")), "vspeed": int(f.get("vspeed", "0"))})
        objects = self.index.names("object")
        for slot, f, where in sorted(room.views, key=lambda v: v[0]):
            view = [int(v) for v in f.get("view", "0,0,1080,720").split(",")]
            port = [int(v) for v in f.get("port", "0,0,1080,720").split(",")]
            entry["views"].append({"visible": True, "view": view, "port": port, "border": [32, 32],
                                   "speed": [-1, -1], "object": objects.get(f.get("follow"), -1)})
        for number, inst in enumerate(room.instances):
            placed = {"x": inst["x"], "y": inst["y"], "object": inst["object"]}
            unit = self.index.instance_units.get((room.name, number))
            if unit:
                placed["creation_code"] = unit
            entry["instances"].append(placed)
        for name, x, y, f, where in room.tile_runs:
            left, top, w, h = [int(v) for v in f.get("cell", "0,0,16,16").split(",")]
            dx, dy = [int(v) for v in f.get("step", "%d,0" % w).split(",")]
            for k in range(int(f.get("count", "1"))):
                entry["tiles"].append({"x": x + k * dx, "y": y + k * dy, "background": backgrounds_index[name],
                                       "source": [left, top, w, h], "depth": int(f.get("depth", "1000000"))})
        return entry

    def manifest(self, units_path):
        index = self.index
        manifest = {
            "unit_list": os.path.relpath(units_path, self.out_dir),
            "header": dict(HEADER, room_order=list(range(len(index.rooms)))),
            "options": OPTIONS,
            "scripts": [s.name for s in index.resources["script"]],
            "sprites": [self.sprite(r) for r in index.resources["sprite"]],
            "backgrounds": [self.background(r) for r in index.resources["background"]],
            "fonts": [self.font(r) for r in index.resources["font"]],
            "sounds": [self.sound(r) for r in index.resources["sound"]],
            "objects": [self.obj(r) for r in index.resources["object"]],
            "rooms": [self.room(room) for room in index.rooms],
        }
        folder = os.path.join(self.out_dir, "pages")
        os.makedirs(folder, exist_ok=True)
        manifest["texture_pages"] = []
        for number, page in enumerate(self.packer.pages):
            path = os.path.join(folder, "page%d.png" % number)
            with open(path, "wb") as f:
                f.write(page.png())
            manifest["texture_pages"].append({"image": os.path.relpath(path, self.out_dir), "flags": 0})
        manifest["texture_regions"] = self.packer.regions
        return manifest


def main(argv):
    args = argv[1:]
    media = None
    if "--media" in args:
        at = args.index("--media")
        media = args[at + 1] if at + 1 < len(args) else None
        del args[at:at + 2]
    if len(args) != 3:
        sys.stderr.write(__doc__)
        return 2
    content_dir, units_path, out_dir = args
    try:
        index = content_index.ContentIndex(content_dir)
        index.units()
        os.makedirs(out_dir, exist_ok=True)
        builder = Builder(index, out_dir, media)
        manifest = builder.manifest(units_path)
    except content_index.IndexError_ as e:
        sys.stderr.write("generate_pack: %s\n" % e)
        return 1
    with open(os.path.join(out_dir, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1)
    with open(os.path.join(out_dir, "placeholders.txt"), "w", encoding="utf-8") as f:
        f.write("".join(p + "\n" for p in builder.placeholders))
    print("content: %d resources are placeholders (listed in %s)" %
          (len(builder.placeholders), os.path.join(out_dir, "placeholders.txt")))
    for p in builder.placeholders:
        print("placeholder: %s" % p)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
