// The model file reader on arbitrary bytes: loading, the written form and a
// second load of it must neither crash nor read outside the data, and the
// second load must give back as many commands.
#include "graphics/Models.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    C3DModel model;
    if (!model.LoadText(data, size)) return 0;
    const std::string written = model.SaveText();
    C3DModel again;
    again.LoadText(reinterpret_cast<const uint8_t*>(written.data()), written.size());
    if (again.commands.size() != model.commands.size()) std::abort();
    return 0;
}
