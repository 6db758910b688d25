// The reader of the game's save file on arbitrary text: the text is cut into
// lines as the file built-ins read them, each line parsed as a number and the
// 160 numbers unscrambled. Nothing may crash, and an accepted file must hold
// only values a save can hold.
#include "scripts/SaveFileDecode.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::array<double, fwl::save::kLineCount> lines{};
    for (double& line : lines) {
        const size_t end = text.find('\n');
        const std::string_view current = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(current.size());
        if (!fwl::save::ParseNumber(current, &line)) return 0;
    }
    fwl::save::SavedSettings saved{};
    if (!fwl::save::Decode(lines, &saved)) return 0;
    for (double key : saved.keys) {
        if (key < 0 || key > 255) std::abort();
    }
    if (saved.musicVolume < -1e-9 || saved.musicVolume > 1 + 1e-9) std::abort();
    for (const auto& row : saved.rows) {
        for (double character : row.characters) {
            if (character < 0 || character > 0x10FFFF) std::abort();
        }
    }
    return 0;
}
