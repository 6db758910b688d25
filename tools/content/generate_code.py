#!/usr/bin/env python3
"""Generates the game code's side of the content index:

  generate_code.py <content-dir> <game-dir> <out-dir>

writes into <out-dir> (each file only when its text changed):
  units.list           the compiled units in code-id order
  GameUnits.h          the declaration of every unit of that list
  GameResourceIds.h    the resource indices as fwl::<kind>::<name>
  GameReferences.h/.cpp the variable and function reference tables and their positions
  GameEmptyUnits.cpp   an empty definition of every unit no source under <game-dir> defines
  empty-units.txt      the list of those units
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_index  # noqa: E402

GENERATED = "// Generated from content/ by tools/content/generate_code.py; edit the index, not this file.\n"
UNIT_FOLDERS = ("layer", "scripts", "objects", "rooms")
# A definition: the unit's name, its parameter list, then a body.
DEFINITION = re.compile(r"\b(fwl_[A-Za-z0-9_]+)\s*\(([^;{}()]*)\)\s*\{")
SCRIPT_SIGNATURE = ("CTaggedValue* {name}(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, "
                    "int argc, CTaggedValue** argv)")
EVENT_SIGNATURE = "void {name}(CLiveInstance* self, CLiveInstance* other)"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def strip_comments(source):
    source = re.sub(r"/\*.*?\*/", " ", source, flags=re.S)
    return re.sub(r"//[^\n]*", " ", source)


def units_in(path):
    with open(path, encoding="utf-8") as f:
        return [m.group(1) for m in DEFINITION.finditer(strip_comments(f.read()))]


def source_files(folder):
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for file_name in sorted(files):
            if file_name.endswith(".cpp"):
                yield os.path.join(root, file_name)


def layout_faults(game_dir, unit_objects):
    """What breaks the layout of game/: every file under objects/ defines units
    of the one object it is named after (a file of a folder: the folder's
    object), and no file under common/ defines a unit."""
    faults = []
    objects_dir = os.path.join(game_dir, "objects")
    for path in source_files(objects_dir):
        relative = os.path.relpath(path, objects_dir)
        folder = os.path.dirname(relative)
        owner = folder if folder else os.path.splitext(relative)[0]
        for unit in units_in(path):
            if unit_objects.get(unit) != owner:
                faults.append("objects/%s defines %s, not a unit of the object %s" % (relative, unit, owner))
    for path in source_files(os.path.join(game_dir, "common")):
        for unit in units_in(path):
            faults.append("common/%s defines the unit %s" % (os.path.relpath(path, os.path.join(game_dir, "common")),
                                                              unit))
    return faults


def defined_units(game_dir):
    defined = set()
    for folder in UNIT_FOLDERS:
        for path in source_files(os.path.join(game_dir, folder)):
            defined.update(units_in(path))
    return defined


def unit_declarations(units):
    out = [GENERATED, "// The declaration of every compiled unit of the game, in code-id order.\n",
           "#pragma once\n\n#include \"code/CompiledGame.h\"\n\n"]
    for name in units:
        signature = SCRIPT_SIGNATURE if name.startswith("fwl_Script_") else EVENT_SIGNATURE
        out.append(signature.format(name=name) + ";\n")
    return "".join(out)


def unit_objects(index):
    """The object of each object-event unit."""
    return {"fwl_Object_%s_%s_%d" % (obj.name, kind, sub): obj.name
            for obj in index.resources["object"] for kind, sub in index.events_of(obj)}


def resource_ids(index):
    out = [GENERATED, "// The index of every resource of the game, by kind and name.\n#pragma once\n\n#include <cstdint>\n"]
    for kind in content_index.KINDS:
        out.append("\nnamespace fwl::%s {\n" % kind)
        for r in index.resources[kind]:
            out.append("inline constexpr int32_t %s = %d;\n" % (content_index.identifier(r.name), r.index))
        out.append("inline constexpr int32_t kCount = %d;\n" % len(index.resources[kind]))
        out.append("}  // namespace fwl::%s\n" % kind)
    out.append("\n// The value cells the index gives the game (GameSlots.h must agree).\nnamespace fwl::index {\n"
               "inline constexpr int32_t kGlobalSlotCount = %d;\ninline constexpr int32_t kInstanceSlotCount = %d;\n"
               "}  // namespace fwl::index\n" % (index.global_slots, index.instance_slots))
    return "".join(out)


def references_header(index):
    out = [GENERATED,
           "// The names the compiled code uses, bound by the runner at load: positions into the\n"
           "// variable and function reference tables. Read table[k]->id / ->index at each use.\n",
           "#pragma once\n\n#include \"code/CompiledGame.h\"\n\n#include <cstdint>\n\n",
           "extern VarRefEntry* g_GameVariableReferences[];\nextern FuncRefEntry* g_GameFunctionReferences[];\n\n",
           "namespace fwl::var {\n"]
    for position, (name, builtin) in enumerate(index.variables):
        if builtin:
            out.append("inline constexpr int32_t %s = %d;\n" % (name, position))
    out.append("inline constexpr int32_t kCount = %d;\n}  // namespace fwl::var\n\nnamespace fwl::fn {\n" %
               len(index.variables))
    for position, name in enumerate(index.functions):
        out.append("inline constexpr int32_t %s = %d;\n" % (name, position))
    out.append("inline constexpr int32_t kCount = %d;\n}  // namespace fwl::fn\n\n" % len(index.functions))
    out.append("namespace fwl {\n"
               "// The runner's id of the built-in variable at position k of the variable table.\n"
               "inline int32_t VariableId(int32_t k) { return g_GameVariableReferences[k]->id; }\n"
               "// The runner's index of the built-in function at position k of the function table.\n"
               "inline int32_t FunctionIndex(int32_t k) { return g_GameFunctionReferences[k]->index; }\n"
               "}  // namespace fwl\n")
    return "".join(out)


def references_source(index):
    out = [GENERATED, "#include \"GameReferences.h\"\n\nnamespace {\n\n"]
    out.append("VarRefEntry s_variables[] = {\n")
    out.extend("    {\"%s\", 0},\n" % name for name, _ in index.variables)
    out.append("};\n\nFuncRefEntry s_functions[] = {\n")
    out.extend("    {\"%s\", 0},\n" % name for name in index.functions)
    out.append("};\n\n}  // namespace\n\n")
    out.append("VarRefEntry* g_GameVariableReferences[] = {\n")
    out.extend("    &s_variables[%d],\n" % k for k in range(len(index.variables)))
    out.append("    nullptr,\n};\n\nFuncRefEntry* g_GameFunctionReferences[] = {\n")
    out.extend("    &s_functions[%d],\n" % k for k in range(len(index.functions)))
    out.append("    nullptr,\n};\n")
    return "".join(out)


def empty_units_source(missing):
    out = [GENERATED, "// Units whose code is not written yet: they do nothing (scripts return 0).\n",
           "#include \"code/CompiledGame.h\"\n#include \"core/TaggedValue.h\"\n\n"]
    for name in missing:
        if name.startswith("fwl_Script_"):
            out.append(SCRIPT_SIGNATURE.format(name=name) + " {\n    (void)self; (void)other; (void)argc; "
                       "(void)argv;\n    *result = TaggedValue_Real(0);\n    return result;\n}\n")
        else:
            out.append(EVENT_SIGNATURE.format(name=name) + " { (void)self; (void)other; }\n")
    return "".join(out)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    content_dir, game_dir, out_dir = argv[1:]
    try:
        index = content_index.ContentIndex(content_dir)
    except content_index.IndexError_ as e:
        sys.stderr.write("generate_code: %s\n" % e)
        return 1
    units = index.units()
    os.makedirs(out_dir, exist_ok=True)
    write_if_changed(os.path.join(out_dir, "units.list"),
                     "# Generated from content/index.txt: the compiled units in code-id order.\n" +
                     "".join(u + "\n" for u in units))
    write_if_changed(os.path.join(out_dir, "GameUnits.h"), unit_declarations(units))
    write_if_changed(os.path.join(out_dir, "GameResourceIds.h"), resource_ids(index))
    write_if_changed(os.path.join(out_dir, "GameReferences.h"), references_header(index))
    write_if_changed(os.path.join(out_dir, "GameReferences.cpp"), references_source(index))
    faults = layout_faults(game_dir, unit_objects(index))
    if faults:
        sys.stderr.write("".join("generate_code: game/%s\n" % fault for fault in faults))
        return 1
    defined = defined_units(game_dir)
    missing = [u for u in units if u not in defined]
    write_if_changed(os.path.join(out_dir, "GameEmptyUnits.cpp"), empty_units_source(missing))
    write_if_changed(os.path.join(out_dir, "empty-units.txt"), "".join(u + "\n" for u in missing))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
