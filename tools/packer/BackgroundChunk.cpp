/*
 * Writes one fixed-shape entry per present background, turning its region index into a reference
 * that is resolved once the region's record has been placed.
 */
#include "packer/BackgroundChunk.h"

#include <string>

#include "packer/ChunkLists.h"

namespace packer {

void WriteBackgroundChunk(ChunkOut& out, const std::vector<std::optional<BackgroundRecord>>& backgrounds,
                          const std::vector<Label>& regionLabels) {
    WriteResourceList(out, backgrounds, [&](const BackgroundRecord& background) {
        out.OptionalStringRef(background.name);
        out.Flag(background.transparent);
        out.Flag(background.smooth);
        out.Flag(background.preload);
        // A negative index means no region and is stored as a zero word. With 3 labels, indexes 0
        // to 2 become references and 3 fails the container.
        if (background.region < 0) {
            out.U32(0);
        } else if (static_cast<size_t>(background.region) < regionLabels.size()) {
            out.Ref(regionLabels[static_cast<size_t>(background.region)]);
        } else {
            out.Fail("a background names texture region " + std::to_string(background.region) +
                     ", which does not exist");
        }
    });
}

}  // namespace packer
