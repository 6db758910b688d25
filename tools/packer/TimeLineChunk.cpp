#include "packer/TimeLineChunk.h"

#include "world/ContainerFormat.h"
#include "world/TimeLineFormat.h"

namespace packer {

namespace {

// A list of one action, then the action record itself.
void WriteMomentActions(ChunkOut& out, const TimeLineMomentRecord& moment) {
    Label record = out.NewLabel();
    out.U32(1);
    out.Ref(record);
    out.Place(record);
    for (uint32_t word = 0; word < kActionRecordWords; ++word) {
        if (word == kActionRecordWordCodeId) out.I32(moment.codeId);
        else if (word == kActionRecordWordSourceText && moment.sourceText) out.StringRef(*moment.sourceText);
        else out.U32(0);
    }
}

// The entry's head and moment pairs, then every moment's action list.
void WriteTimeLineEntry(ChunkOut& out, const TimeLineRecord& timeLine) {
    if (timeLine.name) out.StringRef(*timeLine.name);  // kTimeLineEntryWordName
    else out.U32(kNoReference);
    out.U32(static_cast<uint32_t>(timeLine.moments.size()));  // kTimeLineEntryWordMomentCount
    std::vector<Label> actions;
    for (const TimeLineMomentRecord& moment : timeLine.moments) {
        actions.push_back(out.NewLabel());
        out.I32(moment.step);  // kTimeLineMomentWordStep
        out.Ref(actions.back());
    }
    for (size_t i = 0; i < timeLine.moments.size(); ++i) {
        out.Place(actions[i]);
        WriteMomentActions(out, timeLine.moments[i]);
    }
}

}  // namespace

void WriteTimeLineChunk(ChunkOut& out, const std::vector<std::optional<TimeLineRecord>>& timeLines) {
    std::vector<Label> entries;
    out.U32(static_cast<uint32_t>(timeLines.size()));
    for (const auto& timeLine : timeLines) {
        entries.push_back(timeLine ? out.NewLabel() : Label{});
        out.Ref(entries.back());
    }
    for (size_t i = 0; i < timeLines.size(); ++i) {
        if (!timeLines[i]) continue;
        out.Place(entries[i]);
        WriteTimeLineEntry(out, *timeLines[i]);
    }
}

}  // namespace packer
