/*
 * Writes time lines whose moments refer forward to their action lists. The labels collected with
 * the step pairs are placed by a second loop over the same moments, so actions[i] must stay the
 * label of moments[i].
 */
#include "packer/TimeLineChunk.h"

#include "core/ContainerFormat.h"
#include "packer/ChunkLists.h"

namespace packer {

namespace {

// The entry's head and moment pairs, then every moment's action list.
void WriteTimeLineEntry(ChunkOut& out, const TimeLineRecord& timeLine) {
    out.OptionalStringRef(timeLine.name);  // kTimeLineEntryWordName
    out.U32(static_cast<uint32_t>(timeLine.moments.size()));  // kTimeLineEntryWordMomentCount
    std::vector<Label> actions;
    for (const TimeLineMomentRecord& moment : timeLine.moments) {
        actions.push_back(out.NewLabel());
        // Steps go out in the record's order; nothing here sorts them or drops duplicates.
        out.I32(moment.step);  // kTimeLineMomentWordStep
        out.Ref(actions.back());
    }
    for (size_t i = 0; i < timeLine.moments.size(); ++i) {
        out.Place(actions[i]);
        // Moments with the same code id still get a list each.
        WriteSingleActionList(out, timeLine.moments[i].codeId, timeLine.moments[i].sourceText);
    }
}

}  // namespace

void WriteTimeLineChunk(ChunkOut& out, const std::vector<std::optional<TimeLineRecord>>& timeLines) {
    WriteResourceList(out, timeLines, [&](const TimeLineRecord& timeLine) { WriteTimeLineEntry(out, timeLine); });
}

}  // namespace packer
