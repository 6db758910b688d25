// PlindoEncrypt_load(): reads working_directory + "\trv2.dat" back into the
// settings, the keys and the local score table. A missing file changes
// nothing and says nothing (the first start has none). The whole file is read
// and checked before any global changes: a short or damaged file keeps every
// setting as it stands (the defaults at start-up) and says so on the console,
// so a broken file never leaves a mix of loaded and damaged values. The
// damaged file is first copied beside, since the next save writes over it:
// as "trv2.dat.damaged", or the first of "trv2.dat.damaged.1", ".2", ... that
// no earlier copy holds. When no copy can be made (a full disk) the file is
// held: no save of this run writes over it.
#include <array>

#include "SaveFileDecode.h"
#include "SaveFileHold.h"
#include "core/Console.h"
#include "layer/GameLayer.h"

using namespace fwl;

namespace {

using Lines = std::array<double, save::kLineCount>;
constexpr const char* kDamagedSuffix = ".damaged";
// Copies past this many are not made: the file is held instead.
constexpr int kMostDamagedCopies = 1000;
using save::SavedSettings;

bool ReadLines(const Unit& me, const Value& file, Lines* lines) {
    for (double& line : *lines) {
        if (!save::ParseNumber(me.Call(fn::file_text_readln, file).Text(), &line)) return false;
    }
    return true;
}

bool Taken(const Unit& me, const Value& name) {
    return me.CallNamed("file_exists", name) == 1 || me.CallNamed("directory_exists", name) == 1;
}

// The first name for a copy of the damaged file that no earlier copy has;
// false when every one is taken.
bool FreeDamagedName(const Unit& me, const Value& path, Value* name) {
    const Value first = Concat(path, kDamagedSuffix);
    for (int copy = 0; copy <= kMostDamagedCopies; ++copy) {
        *name = copy == 0 ? first : Concat(Concat(first, "."), me.Call(fn::string, static_cast<double>(copy)));
        if (!Taken(me, *name)) return true;
    }
    return false;
}

// The text after the last separator ('\' or '/') of the name.
const char* BareName(const char* name) {
    const char* bare = name;
    for (const char* at = name; *at != '\0'; ++at) {
        if (*at == '\\' || *at == '/') bare = at + 1;
    }
    return bare;
}

// Copies the damaged file aside; when that fails it is held, so that no save
// of this run writes the defaults over it.
void KeepDamagedFile(const Unit& me, const Value& path) {
    Value copy("");
    const bool kept = FreeDamagedName(me, path, &copy) && me.CallNamed("file_copy", path, copy) == 0;
    save::HoldDamagedFile(!kept);
    if (kept) {
        g_NormalConsole->Output("trv2.dat is damaged or incomplete: the default settings are kept; the file is kept "
                                "as %s\n",
                                BareName(copy.Text()));
    } else {
        g_NormalConsole->Output("trv2.dat is damaged or incomplete: the default settings are kept; it cannot be "
                                "copied aside, so it is left as it is and this run saves nothing over it\n");
    }
}

void Apply(const Unit& me, const SavedSettings& saved) {
    for (size_t i = 0; i < saved.flags.size(); ++i) Global(save::kFlagLines[i]) = saved.flags[i];
    Global(global::volMusica) = saved.musicVolume;
    Global(global::volSonido) = saved.soundVolume;
    for (size_t k = 0; k < saved.keys.size(); ++k) Global(save::kKeyLines[k].global) = saved.keys[k];
    Cell table = Global(global::puntuaciones);
    for (int i = 0; i < save::kScoreRows; ++i) {
        const SavedSettings::Row& row = saved.rows[static_cast<size_t>(i)];
        Value name("");
        for (double character : row.characters) {
            if (character != 0) name = Concat(name, me.Call(fn::string, me.Call(fn::chr, character)));
        }
        me[slot::nada] = row.filler;
        table.Element(i, 0) = name;
        table.Element(i, 1) = row.score;
    }
}

}  // namespace

CTaggedValue* fwl_Script_PlindoEncrypt_load(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    save::HoldDamagedFile(false);
    const Value path = Concat(me.Get(var::working_directory), save::kFileName);
    if (me.CallNamed("file_exists", path) != 1) return result;
    const Value file = me.Call(fn::file_text_open_read, path);
    if (file == -1) return result;
    Lines lines{};
    SavedSettings saved{};
    const bool intact = ReadLines(me, file, &lines) && save::Decode(lines, &saved);
    me.Call(fn::file_text_close, file);
    if (!intact) {
        KeepDamagedFile(me, path);
        return result;
    }
    Apply(me, saved);
    return result;
}
