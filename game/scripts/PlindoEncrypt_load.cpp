// PlindoEncrypt_load(): reads working_directory + "\trv2.dat" back into the
// settings, the keys and the local score table. A missing file changes
// nothing and says nothing (the first start has none). The whole file is read
// and checked before any global changes: a short or damaged file keeps every
// setting as it stands (the defaults at start-up) and says so on the console,
// so a broken file never leaves a mix of loaded and damaged values. The
// damaged file is first kept beside as "trv2.dat.damaged", since the next save
// writes over it.
#include <array>

#include "SaveFileDecode.h"
#include "core/Console.h"
#include "layer/GameLayer.h"

using namespace fwl;

namespace {

using Lines = std::array<double, save::kLineCount>;
constexpr const char* kDamagedSuffix = ".damaged";
using save::SavedSettings;

bool ReadLines(const Unit& me, const Value& file, Lines* lines) {
    for (double& line : *lines) {
        if (!save::ParseNumber(me.Call(fn::file_text_readln, file).Text(), &line)) return false;
    }
    return true;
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
    const Value path = Concat(me.Get(var::working_directory), save::kFileName);
    if (me.CallNamed("file_exists", path) != 1) return result;
    const Value file = me.Call(fn::file_text_open_read, path);
    if (file == -1) return result;
    Lines lines{};
    SavedSettings saved{};
    const bool intact = ReadLines(me, file, &lines) && save::Decode(lines, &saved);
    me.Call(fn::file_text_close, file);
    if (!intact) {
        const bool kept = me.CallNamed("file_copy", path, Concat(path, kDamagedSuffix)) == 0;
        g_NormalConsole->Output(kept ? "trv2.dat is damaged or incomplete: the default settings are kept; the file "
                                       "is kept as trv2.dat.damaged\n"
                                     : "trv2.dat is damaged or incomplete: the default settings are kept\n");
        return result;
    }
    Apply(me, saved);
    return result;
}
