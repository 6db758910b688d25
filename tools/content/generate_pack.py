#!/usr/bin/env python3
"""Turns the content index into the packer's inputs:

  generate_pack.py <content-dir> <units.list> <out-dir> <trv2-media>

writes into <out-dir>: manifest.json (every sprite, background, font, sound,
script, object and room of the index, rooms expanded from their text form),
dedov_appid.txt (the store application id of the header, as digits),
the images images/<name>_<frame>.png and the sounds sounds/<name>.ogg, all
made by the media tool from content/art/<name>.svg, content/sounds/<name>.txt
and content/music/<name>.txt (or a resource's source=). A resource without a
source gets the tool's placeholder (an image of its indexed size and frames, a
tone of its length) and is listed in <out-dir>/placeholders.txt; the shipped
game has a source for every resource, so any placeholder fails the run (after
the list is written) and names the missing sources."""

import concurrent.futures
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_index  # noqa: E402

MEDIA_JOBS = 4
# A page group's name in the index (page=<group>).
PAGE_GROUP = re.compile(r"[a-z]+")
FONT_ROOT = "/usr/share/fonts/truetype"
HEADER = {
    "version": 14, "file_name": "trv2", "configuration_name": "Default", "last_instance_id": 100000,
    "last_tile_id": 10000000, "game_id": 29, "guid": "7472763267616d65636f6e74656e7430",
    "game_name": "trv2", "display_name": "trv2", "window_width": 1080, "window_height": 720,
    "window_flags": "0x68", "option_flags": "0x4",
    # The game's own store application id: with it the runner starts the store
    # client when its library lies beside the program.
    "dedov_app_id": 61729,
}
OPTIONS = {"form": "new", "flags": "0x00057E15", "window_colour": "0x000000", "constants": []}


# --- media ---------------------------------------------------------------------
class Media:
    """Runs the media tool; every image and sound of the container comes from it.
    A resource without a source gets the tool's placeholder, and the tool says so
    ("placeholder: <name>")."""

    def __init__(self, tool, content_dir, out_dir):
        self.tool = tool
        self.content_dir = content_dir
        self.out_dir = out_dir
        self.jobs = []  # (command, resource label)

    def source(self, resource, folder, extension):
        given = resource.text("source")
        path = os.path.join(self.content_dir, given if given else os.path.join(folder, resource.name + extension))
        if given and not os.path.isfile(path):
            raise content_index.IndexError_("%s: source=%s does not exist" % (resource.where, given))
        return path if os.path.isfile(path) else None

    def image(self, resource, width, height, frames):
        folder = os.path.join(self.out_dir, "images")
        command = [self.tool, "image", folder, resource.name, str(width), str(height), str(frames)]
        svg = self.source(resource, "art", ".svg")
        if svg:
            command.append(svg)
        self.jobs.append((command, "%s %s" % (resource.kind, resource.name)))
        return [os.path.join(folder, "%s_%d.png" % (resource.name, f)) for f in range(frames)]

    def sound(self, resource):
        path = os.path.join(self.out_dir, "sounds", resource.name + ".ogg")
        music = resource.text("kind", "effect") == "music"
        score = self.source(resource, "music" if music else "sounds", ".txt")
        if score:
            command = [self.tool, "music" if music else "sound", path, score]
        else:
            command = [self.tool, "tone", path, "%g" % resource.number("seconds", 1.0), resource.name]
        self.jobs.append((command, "sound %s" % resource.name))
        return path

    def run(self):
        """Runs every job (a few at a time); answers the placeholders made."""
        os.makedirs(os.path.join(self.out_dir, "images"), exist_ok=True)
        os.makedirs(os.path.join(self.out_dir, "sounds"), exist_ok=True)

        def run_one(job):
            command, label = job
            try:
                done = subprocess.run(command, capture_output=True, text=True)
            except OSError as e:
                raise content_index.IndexError_("%s: %s cannot be run: %s" % (label, command[0], e.strerror))
            if done.returncode != 0:
                raise content_index.IndexError_("%s: %s failed: %s" % (label, " ".join(command), done.stderr.strip()))
            return label if "placeholder:" in done.stdout else None

        with concurrent.futures.ThreadPoolExecutor(max_workers=MEDIA_JOBS) as pool:
            return [label for label in pool.map(run_one, self.jobs) if label]


# --- the manifest --------------------------------------------------------------
class Builder:
    def __init__(self, index, media):
        self.index = index
        self.media = media
        self.images = []  # the manifest's "images": frames of sprites, pictures of backgrounds

    def relative(self, path):
        return os.path.relpath(path, self.media.out_dir)

    @staticmethod
    def placed(r, image):
        """page=start: the start screen draws the image, so it is packed onto the first page;
        page=<group>: images drawn together (a level's) share pages only with each other."""
        page = r.text("page")
        if page is None:
            return image
        if page == "start":
            image["start_page"] = True
        elif PAGE_GROUP.fullmatch(page):
            image["page_group"] = page
        else:
            raise content_index.IndexError_("%s: page=%s: expected start or a group name of letters" % (r.where, page))
        return image

    def sprite(self, r):
        width, height = r.numbers("size", 2)
        count = r.integer("frames", 1)
        ox, oy = r.numbers("origin", 2, (0, 0))
        mask = r.text("mask", "precise")
        files = [self.relative(f) for f in self.media.image(r, width, height, count)]
        entry = {"name": r.name, "size": [width, height], "origin": [ox, oy], "box_mode": 0,
                 "precise": mask == "precise", "transparent": True, "smooth": False, "preload": True}
        if mask == "precise":
            self.images.append(self.placed(r, {"sprite": r.index, "files": files, "masks": "alpha"}))
            return entry
        self.images.append(self.placed(r, {"sprite": r.index, "files": files, "masks": "given"}))
        if mask == "pixel":
            entry["box"] = [0, 0, 0, 0]
            entry["masks"] = [{"shape": "rectangle", "box": [0, 0, 0, 0]}]
        elif mask == "box":
            entry["box"] = [0, 0, width - 1, height - 1]
            entry["masks"] = [{"shape": "rectangle", "box": [0, 0, width - 1, height - 1]}]
        elif mask == "none":
            entry["box"] = [0, 0, width - 1, height - 1]
            entry["masks"] = []
        elif mask.split(":")[0] in ("rectangle", "ellipse"):
            shape, box = self.shape_mask(r, mask, width, height)
            entry["box"] = box
            entry["masks"] = [{"shape": shape, "box": box}]
            entry["precise"] = shape != "rectangle"
        else:
            raise content_index.IndexError_("%s: mask=%s: expected precise, box, pixel, none, rectangle:L,T,R,B or "
                                            "ellipse:L,T,R,B" % (r.where, mask))
        return entry

    @staticmethod
    def shape_mask(r, mask, width, height):
        """mask=rectangle:L,T,R,B or ellipse:L,T,R,B: one shape for every frame, inside the image."""
        shape, _, numbers = mask.partition(":")
        try:
            box = [int(n) for n in numbers.split(",")]
        except ValueError:
            box = []
        if len(box) != 4 or not (0 <= box[0] <= box[2] < width and 0 <= box[1] <= box[3] < height):
            raise content_index.IndexError_("%s: mask=%s: expected %s:L,T,R,B inside the %dx%d image" %
                                            (r.where, mask, shape, width, height))
        return shape, box

    def background(self, r):
        width, height = r.numbers("size", 2)
        frame = self.media.image(r, width, height, 1)[0]
        image = {"background": r.index, "file": self.relative(frame)}
        if r.text("tiles") is not None:
            image["cells"] = list(r.numbers("tiles", 2))  # a tile set: its cells get gutters of their own
        self.images.append(self.placed(r, image))
        return {"name": r.name, "transparent": False, "smooth": False, "preload": True, "region": -1}

    def font(self, r):
        path = os.path.join(FONT_ROOT, r.text("file", ""))
        if not os.path.isfile(path):
            raise content_index.IndexError_("%s: the font file %s is missing (install fonts-dejavu-core)" %
                                            (r.where, path))
        return {"name": r.name, "file": path, "size": r.integer("size", 12),
                "first": r.integer("first", 32), "last": r.integer("last", 127)}

    def shader(self, r):
        """The shader's GLSL texts, content/shaders/<name>.vert and .frag; null
        (an empty slot) while they are not written."""
        base = os.path.join(self.media.content_dir, "shaders", r.name)
        if not (os.path.isfile(base + ".vert") and os.path.isfile(base + ".frag")):
            return None
        return {"name": r.name, "vertex": self.relative(base + ".vert"), "fragment": self.relative(base + ".frag")}

    def sound(self, r):
        path = self.media.sound(r)
        music = r.text("kind", "effect") == "music"
        return {"name": r.name, "file": self.relative(path), "kind": 102 if music else 103,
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
                 "colour": s.text("colour", "0x000000"), "show_colour": True, "views_enabled": any(f.get("visible", "1") == "1" for _, f, _ in room.views),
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
            entry["views"].append({"visible": f.get("visible", "1") == "1", "view": view, "port": port, "border": [32, 32],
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
            cells = int(f.get("cells", "1"))  # a picture of several cells side by side, laid in turn
            for k in range(int(f.get("count", "1"))):
                entry["tiles"].append({"x": x + k * dx, "y": y + k * dy, "background": backgrounds_index[name],
                                       "source": [left + (k % cells) * w, top, w, h],
                                       "depth": int(f.get("depth", "1000000"))})
        return entry

    def manifest(self, units_path):
        index = self.index
        manifest = {
            "unit_list": self.relative(units_path),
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
        manifest["images"] = self.images
        shaders = [self.shader(r) for r in index.resources["shader"]]
        if any(shaders):
            manifest["shaders"] = shaders
        return manifest


def main(argv):
    if len(argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    content_dir, units_path, out_dir, tool = argv[1:]
    try:
        index = content_index.ContentIndex(content_dir)
        index.units()
        os.makedirs(out_dir, exist_ok=True)
        builder = Builder(index, Media(tool, content_dir, out_dir))
        manifest = builder.manifest(units_path)
        placeholders = builder.media.run()
    except content_index.IndexError_ as e:
        sys.stderr.write("generate_pack: %s\n" % e)
        return 1
    with open(os.path.join(out_dir, "placeholders.txt"), "w", encoding="utf-8") as f:
        f.write("".join(p + "\n" for p in placeholders))
    manifest_path = os.path.join(out_dir, "manifest.json")
    if placeholders:
        # No manifest, so the next build runs this again rather than packing placeholders.
        if os.path.exists(manifest_path):
            os.remove(manifest_path)
        sys.stderr.write("generate_pack: %d of %d images and sounds have no source and were made as placeholders "
                         "(listed in %s); every resource of the game needs its source:\n" %
                         (len(placeholders), len(builder.media.jobs), os.path.join(out_dir, "placeholders.txt")))
        for label in sorted(placeholders):
            kind, name = label.split(" ", 1)
            sys.stderr.write("  %s %s: expected %s\n" % (kind, name, expected_source(kind, name)))
        return 1
    with open(manifest_path, "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1)
    # Installed beside the program, for a program folder the game cannot write
    # into: the store's library reads the application id from it.
    with open(os.path.join(out_dir, "dedov_appid.txt"), "w", encoding="ascii") as f:
        f.write("%d" % HEADER["dedov_app_id"])
    print("content: %d images and sounds, each from its source" % len(builder.media.jobs))
    return 0


def expected_source(kind, name):
    """Where a resource's source is looked for when the index names none."""
    if kind == "sound":
        return "content/sounds/%s.txt or content/music/%s.txt" % (name, name)
    return "content/art/%s.svg" % name


if __name__ == "__main__":
    sys.exit(main(sys.argv))
