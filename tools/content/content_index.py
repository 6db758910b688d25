"""Reads the game's content index (content/index.txt), its room files and its
reference list (content/references.txt) into plain records, and derives from
them the compiled units in code-id order. Every generator works from this one
reading, so the container, the unit table and the game's resource numbers
cannot disagree."""

import os
import re

KINDS = ("sprite", "background", "font", "sound", "shader", "script", "object", "room")
EVENT_TYPES = ("Create", "Destroy", "Alarm", "Step", "Collision", "Other", "Draw")
# The container's event-type numbers of the event words.
EVENT_TYPE_NUMBERS = {"Create": 0, "Destroy": 1, "Alarm": 2, "Step": 3, "Collision": 4, "Other": 7, "Draw": 8}


class IndexError_(Exception):
    pass


def fail(where, message):
    raise IndexError_("%s: %s" % (where, message))


def identifier(name):
    """The name as a C++ identifier: characters outside letters, digits and
    '_' become '_'."""
    text = re.sub(r"[^A-Za-z0-9_]", "_", name)
    return "_" + text if text[:1].isdigit() else text


def parse_pair(text, where, key):
    parts = text.replace("x", ",", 1).split(",") if "x" in text and "," not in text else text.split(",")
    try:
        return [int(p) for p in parts]
    except ValueError:
        fail(where, "%s: expected numbers, not \"%s\"" % (key, text))


class Resource:
    def __init__(self, kind, index, name, fields, where):
        self.kind = kind
        self.index = index
        self.name = name
        self.fields = fields
        self.where = where

    def text(self, key, default=None):
        return self.fields.get(key, default)

    def integer(self, key, default=0):
        value = self.fields.get(key)
        if value is None:
            return default
        try:
            return int(value, 0)
        except ValueError:
            fail(self.where, "%s: expected an integer, not \"%s\"" % (key, value))

    def number(self, key, default=0.0):
        value = self.fields.get(key)
        if value is None:
            return default
        try:
            return float(value)
        except ValueError:
            fail(self.where, "%s: expected a number, not \"%s\"" % (key, value))

    def numbers(self, key, count, default=None):
        value = self.fields.get(key)
        if value is None:
            if default is None:
                fail(self.where, "%s= is required" % key)
            return list(default)
        parts = re.split(r"[x,]", value)
        if len(parts) != count:
            fail(self.where, "%s: expected %d numbers" % (key, count))
        try:
            return [int(p) for p in parts]
        except ValueError:
            fail(self.where, "%s: expected numbers, not \"%s\"" % (key, value))


def split_fields(tokens, where):
    fields = {}
    for token in tokens:
        if "=" not in token:
            fail(where, "expected key=value, not \"%s\"" % token)
        key, value = token.split("=", 1)
        if key in fields:
            fail(where, "%s= given twice" % key)
        fields[key] = value
    return fields


def read_lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise IndexError_("%s: cannot be read (%s)" % (path, e.strerror))
    for number, line in enumerate(lines, 1):
        line = line.split("#", 1)[0].strip()
        if line:
            yield "%s:%d" % (path, number), line.split()


class Room:
    """A room file: its settings, background layers, views, instances and tile runs."""

    def __init__(self, resource):
        self.resource = resource
        self.name = resource.name
        self.settings = None
        self.backgrounds = []
        self.views = []
        self.instances = []  # dicts: object, x, y, code (bool), where
        self.tile_runs = []


class ContentIndex:
    def __init__(self, content_dir):
        self.content_dir = content_dir
        self.resources = {kind: [] for kind in KINDS}
        self.global_slots = None
        self.instance_slots = None
        self.variables = []  # (name, builtin)
        self.functions = []
        self.rooms = []
        self._read_index(os.path.join(content_dir, "index.txt"))
        self._read_references(os.path.join(content_dir, "references.txt"))
        for room in self.resources["room"]:
            self.rooms.append(self._read_room(room))
        self._check_references_between()

    # --- the index ---------------------------------------------------------
    def _read_index(self, path):
        seen = {kind: {} for kind in KINDS}
        for where, tokens in read_lines(path):
            head = tokens[0]
            if head == "slots":
                fields = split_fields(tokens[1:], where)
                try:
                    self.global_slots = int(fields["globals"])
                    self.instance_slots = int(fields["instances"])
                except (KeyError, ValueError):
                    fail(where, "expected slots globals=<n> instances=<n>")
                continue
            if head not in KINDS:
                fail(where, "unknown kind \"%s\"" % head)
            if len(tokens) < 3:
                fail(where, "expected <kind> <index> <name> ...")
            try:
                index = int(tokens[1])
            except ValueError:
                fail(where, "expected an index, not \"%s\"" % tokens[1])
            name = tokens[2]
            resources = self.resources[head]
            if index != len(resources):
                fail(where, "%s %d: expected index %d (indices run from 0 without gaps)" % (head, index, len(resources)))
            if name in seen[head]:
                fail(where, "%s \"%s\" is listed twice" % (head, name))
            seen[head][name] = index
            resources.append(Resource(head, index, name, split_fields(tokens[3:], where), where))
        if self.global_slots is None:
            fail(path, "the slot counts (slots globals=<n> instances=<n>) are missing")

    def _read_references(self, path):
        for where, tokens in read_lines(path):
            if tokens[0] == "variable" and len(tokens) in (2, 3):
                if len(tokens) == 3 and tokens[2] != "builtin":
                    fail(where, "expected variable <name> [builtin]")
                self.variables.append((tokens[1], len(tokens) == 3))
            elif tokens[0] == "function" and len(tokens) == 2:
                self.functions.append(tokens[1])
            else:
                fail(where, "expected variable <name> [builtin] or function <name>")
        for kind, names in (("variable", [v[0] for v in self.variables]), ("function", self.functions)):
            if len(set(names)) != len(names):
                fail(path, "a %s is listed twice" % kind)

    # --- rooms ---------------------------------------------------------------
    def _read_room(self, resource):
        path = os.path.join(self.content_dir, resource.text("file", "rooms/%s.txt" % resource.name))
        room = Room(resource)
        for where, tokens in read_lines(path):
            head, rest = tokens[0], tokens[1:]
            if head == "room":
                room.settings = Resource("room", resource.index, resource.name, split_fields(rest, where), where)
            elif head == "background" and len(rest) >= 2:
                room.backgrounds.append((int(rest[0]), rest[1], split_fields(rest[2:], where), where))
            elif head == "view" and len(rest) >= 1:
                room.views.append((int(rest[0]), split_fields(rest[1:], where), where))
            elif head == "instance" and len(rest) in (3, 4):
                if len(rest) == 4 and rest[3] != "code":
                    fail(where, "expected instance <object> <x> <y> [code]")
                try:
                    x, y = int(rest[1]), int(rest[2])
                except ValueError:
                    fail(where, "expected the instance's x and y")
                room.instances.append({"object": rest[0], "x": x, "y": y, "code": len(rest) == 4, "where": where})
            elif head == "tiles" and len(rest) >= 3:
                fields = split_fields(rest[3:], where)
                room.tile_runs.append((rest[0], int(rest[1]), int(rest[2]), fields, where))
            else:
                fail(where, "expected a room, background, view, instance or tiles line")
        if room.settings is None:
            fail(path, "the room line (room size=WxH speed=N ...) is missing")
        return room

    def _check_references_between(self):
        objects = self.names("object")
        sprites = self.names("sprite")
        backgrounds = self.names("background")
        for obj in self.resources["object"]:
            for key, table in (("parent", objects), ("sprite", sprites), ("mask", sprites)):
                value = obj.text(key)
                if value is not None and value not in table:
                    fail(obj.where, "%s=%s names no %s of the index" % (key, value, "object" if key == "parent" else "sprite"))
            for event in self.events_of(obj):
                if event[0] not in EVENT_TYPES:
                    fail(obj.where, "unknown event \"%s\"" % "_".join(map(str, event)))
        for room in self.rooms:
            for inst in room.instances:
                if inst["object"] not in objects:
                    fail(inst["where"], "\"%s\" is no object of the index" % inst["object"])
            for slot, name, fields, where in room.backgrounds:
                if name not in backgrounds:
                    fail(where, "\"%s\" is no background of the index" % name)
            for name, x, y, fields, where in room.tile_runs:
                if name not in backgrounds:
                    fail(where, "\"%s\" is no background of the index" % name)

    # --- derived -------------------------------------------------------------
    def names(self, kind):
        return {r.name: r.index for r in self.resources[kind]}

    @staticmethod
    def events_of(obj):
        text = obj.text("events")
        if not text:
            return []
        events = []
        for word in text.split(","):
            kind, _, sub = word.rpartition("_")
            if not kind or not sub.isdigit():
                fail(obj.where, "expected events such as Create_0, not \"%s\"" % word)
            events.append((kind, int(sub)))
        return events

    def units(self):
        """The compiled units in code-id order: scripts, object events (objects in
        index order), then each room's creation code followed by its placed
        instances' creation code."""
        units = ["fwl_Script_%s" % s.name for s in self.resources["script"]]
        for obj in self.resources["object"]:
            for kind, sub in self.events_of(obj):
                units.append("fwl_Object_%s_%s_%d" % (obj.name, kind, sub))
        self.instance_units = {}
        for room in self.rooms:
            if room.settings.text("code", "no") == "yes":
                units.append("fwl_Room_%s_Create" % room.name)
            for number, inst in enumerate(room.instances):
                if inst["code"]:
                    name = "fwl_RoomCC_%s_%d_Create" % (room.name, len(units))
                    self.instance_units[(room.name, number)] = name
                    units.append(name)
        return units
