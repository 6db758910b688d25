// PlindoEncrypt_save(): writes the settings, the keys and the local score
// table to working_directory + "\trv2.dat", every number scrambled with keys
// drawn anew for each save. A file that cannot be created is skipped, and so
// is a damaged file that the load could not copy aside (SaveFileHold.h).
#include <cstdio>
#include <cstdlib>

#include "SaveFileCodes.h"
#include "SaveFileHold.h"
#include "layer/GameLayer.h"
#include "code/RandomFunctions.h"
#include "code/StringFunctions.h"

using namespace fwl;

namespace {

bool SurvivesShortForm(double number) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", number);
    return std::strtod(text, nullptr) == number;
}

class SaveWriter {
public:
    SaveWriter(const Unit& me, const Value& file) : m_me(me), m_file(file) {}

    // Numbers are written as file_text_write_real writes them ("%g ") whenever
    // that text reads back as the same number; a number that six significant
    // digits would change (a score of a million or more) is written in full
    // instead, so that no score or setting is lost on its way through the file.
    void Line(double number) const {
        if (SurvivesShortForm(number)) {
            m_me.Call(fn::file_text_write_real, m_file, number);
        } else {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g ", number);
            m_me.CallNamed("file_text_write_string", m_file, text);
        }
        m_me.Call(fn::file_text_writeln, m_file);
    }
    double DrawKey(save::KeyRange range) const {
        return m_me.Call(fn::round, random_range_direct(range.low, range.high)).Real();
    }

private:
    const Unit& m_me;
    const Value& m_file;
};

void WriteScoreRow(const Unit& me, const SaveWriter& out, int row, double tableKey) {
    const Value name = Global(global::puntuaciones).At(row, 0);
    for (int position = 1; position <= save::kNameLength; ++position) {
        const Value character = me.Call(fn::string_char_at, name, position);
        out.Line(ord_direct(character.Text()) + tableKey);
    }
    out.Line(out.DrawKey(save::kFiller));
    out.Line(Global(global::puntuaciones).At(row, 1).Real() + save::kScoreMultiplier * tableKey);
}

}  // namespace

CTaggedValue* fwl_Script_PlindoEncrypt_save(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const Unit me(self, other);
    if (save::DamagedFileHeld()) return result;
    const Value path = Concat(me.Get(var::working_directory), save::kFileName);
    const Value file = me.Call(fn::file_text_open_write, path);
    if (file == -1) return result;
    const SaveWriter out(me, file);

    me.Call(fn::randomize);
    for (int flag : save::kFlagLines) out.Line(Global(flag) == 1 ? save::kOn : save::kOff);

    const double key = out.DrawKey(save::kSettingsKey);
    out.Line(key);
    out.Line(Global(global::volMusica).Real() * save::kVolumeMultiplier + save::kMusicAddend + key);
    out.Line(Global(global::volSonido).Real() * save::kVolumeMultiplier + save::kSoundAddend + key);
    for (const save::KeyLine& line : save::kKeyLines) out.Line(Global(line.global).Real() + line.addend + key);

    const double tableKey = out.DrawKey(save::kTableKey);
    out.Line(tableKey);
    for (int row = 0; row < save::kScoreRows; ++row) WriteScoreRow(me, out, row, tableKey);

    me.Call(fn::file_text_close, file);
    return result;
}
