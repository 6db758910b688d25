/*
 * Writes each path as its fixed words followed directly by its points, with no references to them.
 */
#include "packer/PathChunk.h"

#include "packer/ChunkLists.h"

namespace packer {

void WritePathChunk(ChunkOut& out, const std::vector<std::optional<PathRecord>>& paths) {
    WriteResourceList(out, paths, [&](const PathRecord& path) {
        out.OptionalStringRef(path.name);
        out.U32(path.kind);
        out.Flag(path.closed);
        out.U32(path.precision);
        // The count precedes the points, three floats each; a path without points ends here.
        out.U32(static_cast<uint32_t>(path.points.size()));
        for (const PathPointRecord& point : path.points) {
            out.F32(point.x);
            out.F32(point.y);
            out.F32(point.speed);
        }
    });
}

}  // namespace packer
