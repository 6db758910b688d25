// The ROOM chunk: its damage rule, the reader that fills the room list, and the
// reading of one room definition from its entry. Instance and tile records are
// used in place; only the lists of pointers to them are allocated.
#include "load/internal/RoomChunk.h"

#include "world/RoomList.h"

#include "code/Code.h"
#include "code/GameCode.h"
#include "core/ContainerView.h"
#include "core/LittleEndian.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "resources/Background.h"
#include "load/internal/ChunkRegions.h"
#include "load/internal/ContainerCheck.h"
#include "world/GameHeader.h"
#include "world/PhysicsLink.h"

#include <bit>
#include <vector>

namespace {

// Reads at offsets from a base; the chunk check has made sure they fit.
struct EntryReader {
    uint8_t* base;

    uint32_t Word(uint64_t offset) const { return static_cast<uint32_t>(LoadLittleEndian(base + offset, kWordBytes)); }
    int32_t Int(uint64_t offset) const { return static_cast<int32_t>(Word(offset)); }
    float Float(uint64_t offset) const { return std::bit_cast<float>(Word(offset)); }
    uint32_t ListCount(uint32_t list) const { return Word(list); }
    // A list is its count followed by its references, so the size of a list of `index` references
    // is also the offset of reference `index`. Reference 0 thus lies directly after the count.
    uint32_t ListEntry(uint32_t list, uint32_t index) const { return Word(uint64_t{list} + ListBytes(index)); }
};

uint64_t WordAt(uint32_t record, uint32_t word) { return uint64_t{record} + uint64_t{word} * kWordBytes; }

// The smaller of the two: 10 records for 8 slots gives 8, and 3 records gives 3. Passing
// UINT32_MAX as `slots` means no limit. The check and the reader both use it, so they agree on
// which records matter.
uint32_t ReadCount(uint32_t count, uint32_t slots) { return count < slots ? count : slots; }

// The text of a string reference into the container (0: none).
const char* TextAt(const EntryReader& reader, uint32_t reference) {
    // The result points into the container and is not a copy, so it is valid only as long as the
    // container's memory.
    return reference != kNoReference ? reinterpret_cast<const char*>(reader.base + reference) : nullptr;
}

// ---------------------------------------------------------------------------
// The damage rule.

// In-place records are read as structures: they must be word-aligned in memory.
bool Aligned(const ChunkCheck& check, uint32_t offset) {
    // The address is tested and not the offset, because the container's base need not itself be
    // aligned.
    return (reinterpret_cast<uintptr_t>(check.view.Base() + offset) % alignof(uint32_t)) == 0;
}

// Tests one of a room's four lists: the list itself, then each record the reader will use. Records
// beyond `recordsRead` are not looked at, since the reader ignores them too. `instanceCode` marks
// the list whose records carry a creation-code word.
bool CheckRecordList(const ChunkCheck& check, uint32_t room, uint32_t listOffset, uint32_t recordBytes,
                     uint32_t recordsRead, const char* what, bool instanceCode) {
    ContainerList list;
    // A list may be empty but not absent: the reader fetches its count without testing for
    // kNoReference.
    if (listOffset == kNoReference || !check.view.List(listOffset, check.view.Size(), &list)) {
        return check.Fail("room %u: its %s list (reference %u) does not fit inside the container.", room, what,
                          listOffset);
    }
    const uint32_t count = ReadCount(list.count, recordsRead);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = check.view.WordUnchecked(list.ReferenceOffset(i));
        // Unlike the room list, these lists may not hold empty references, because the reader uses
        // each one as a record straight away.
        if (record == kNoReference || check.view.Record(record, recordBytes) == nullptr) {
            return check.Fail("room %u: %s %u (reference %u, %u bytes) lies outside the container.", room, what, i,
                              record, recordBytes);
        }
        if (!Aligned(check, record)) {
            return check.Fail("room %u: %s %u (reference %u) is not aligned to a word.", room, what, i, record);
        }
        // Only in source-text mode is this word tested as a reference to text; otherwise it is
        // left alone here.
        if (instanceCode && check.sourceTextMode) {
            const uint32_t text = check.view.WordUnchecked(WordAt(record, kRoomInstanceWordCreationCode));
            if (!check.StringReference(text, true, "an instance's creation code")) return false;
        }
    }
    return true;
}

// Expects the fixed part of the entry to be inside the container already, as the words are read
// unchecked. The tests stop at the first failure, so one fault is reported per run.
bool CheckRoomEntry(const ChunkCheck& check, uint32_t room, uint32_t entry) {
    const ContainerView& view = check.view;
    if (!Aligned(check, entry)) return check.Fail("room %u (reference %u) is not aligned to a word.", room, entry);
    if (!check.StringReference(view.WordUnchecked(WordAt(entry, kRoomWordName)), false, "a room entry")) return false;
    if (!check.StringReference(view.WordUnchecked(WordAt(entry, kRoomWordCaption)), true, "a room's caption")) {
        return false;
    }
    if (check.sourceTextMode &&
        !check.StringReference(view.WordUnchecked(WordAt(entry, kRoomWordCreationCode)), true,
                               "a room's creation code")) {
        return false;
    }
    // Instances and tiles have no fixed number of slots, so all their records are tested;
    // backgrounds and views stop at kRoomListSlots.
    constexpr uint32_t kAll = UINT32_MAX;
    return CheckRecordList(check, room, view.WordUnchecked(WordAt(entry, kRoomWordBackgrounds)),
                           kRoomBackgroundBytes, kRoomListSlots, "background", false) &&
           CheckRecordList(check, room, view.WordUnchecked(WordAt(entry, kRoomWordViews)), kRoomViewBytes,
                           kRoomListSlots, "view", false) &&
           CheckRecordList(check, room, view.WordUnchecked(WordAt(entry, kRoomWordInstances)), kRoomInstanceBytes,
                           kAll, "instance", true) &&
           CheckRecordList(check, room, view.WordUnchecked(WordAt(entry, kRoomWordTiles)), kRoomTileBytes, kAll,
                           "tile", false);
}

// The room reader writes into instance records (their creation-code word), so
// instance and tile records must lie inside the ROOM chunk, apart from every
// entry, list, text and record the reader reads and from one another.
struct PlacedRecord {
    // Kept only to word the error message: which room, which kind of record, and its position in
    // that room's list.
    uint32_t room;
    const char* what;
    uint32_t index;
};

// Sorts what the reader touches into structures, which are only read, and records, which are kept
// in place. Once everything has been added, Check compares them. It follows offsets and counts
// without testing them, so each entry must have passed CheckRoomEntry before it is added.
class RoomPlacement {
public:
    // The room list is a structure too: an instance record lying over it could change room
    // references while rooms are still being read.
    RoomPlacement(const ChunkCheck& check, const ContainerList& rooms) : m_check(check), m_regions(check.chunk) {
        m_regions.AddStructure(rooms.offset, ListBytes(rooms.count));
    }

    void AddEntry(uint32_t room, uint32_t entry) {
        const ContainerView& view = m_check.view;
        m_regions.AddStructure(entry, kRoomEntryByteCount);
        AddText(view.WordUnchecked(WordAt(entry, kRoomWordName)));
        AddText(view.WordUnchecked(WordAt(entry, kRoomWordCaption)));
        // Outside source-text mode the creation code is a number and not an offset, so it must not
        // be followed as a text.
        if (m_check.sourceTextMode) AddText(view.WordUnchecked(WordAt(entry, kRoomWordCreationCode)));
        // Null in place of a name makes the background records structures: they are copied into
        // the room field by field and never written to.
        AddList(room, view.WordUnchecked(WordAt(entry, kRoomWordBackgrounds)), kRoomBackgroundBytes, kRoomListSlots,
                nullptr);
        AddList(room, view.WordUnchecked(WordAt(entry, kRoomWordViews)), kRoomViewBytes, kRoomListSlots, nullptr);
        AddList(room, view.WordUnchecked(WordAt(entry, kRoomWordInstances)), kRoomInstanceBytes, UINT32_MAX,
                "instance");
        AddList(room, view.WordUnchecked(WordAt(entry, kRoomWordTiles)), kRoomTileBytes, UINT32_MAX, "tile");
    }

    // The index in the verdict is the one given to AddRecord, so it leads straight to the entry of
    // m_records that describes the offending record.
    bool Check() const {
        const ChunkRegions::Verdict verdict = m_regions.Check(false);
        if (verdict.fault == ChunkRegions::Fault::None) return true;
        const PlacedRecord& record = m_records[verdict.index];
        const char* problem = "lies outside the ROOM chunk";
        if (verdict.fault == ChunkRegions::Fault::OverlapsStructure) {
            problem = "overlaps a room entry, a list or a text";
        }
        if (verdict.fault == ChunkRegions::Fault::OverlapsRecord) problem = "overlaps another instance or tile record";
        return m_check.Fail("room %u: %s %u (reference %llu) %s.", record.room, record.what, record.index,
                            static_cast<unsigned long long>(verdict.offset), problem);
    }

private:
    // A string entry: its length word, its bytes and the NUL.
    void AddText(uint32_t reference) {
        if (reference == kNoReference) return;
        // A string reference points at the first character and the length word stands just before
        // it, so the region has to begin kStringLengthBytes earlier.
        const uint32_t length = m_check.view.WordUnchecked(uint64_t{reference} - kStringLengthBytes);
        m_regions.AddStructure(uint64_t{reference} - kStringLengthBytes, StringEntryBytes(length));
    }

    // A list the check found whole; its records are read (`what` null) or
    // written in place (`what` names them).
    void AddList(uint32_t room, uint32_t list, uint32_t recordBytes, uint32_t recordsRead, const char* what) {
        const ContainerView& view = m_check.view;
        const uint32_t count = view.WordUnchecked(list);
        // The whole list is covered, even where only the first few of its records are read.
        m_regions.AddStructure(list, ListBytes(count));
        const uint32_t read = ReadCount(count, recordsRead);
        for (uint32_t i = 0; i < read; ++i) {
            const uint32_t record = view.WordUnchecked(uint64_t{list} + ListBytes(i));
            if (what == nullptr) {
                m_regions.AddStructure(record, recordBytes);
                continue;
            }
            // The record is numbered with the current size of m_records, so it must be added
            // before the push_back below. The first record gets 0, which is then its position in
            // the vector.
            m_regions.AddRecord(record, recordBytes, static_cast<uint32_t>(m_records.size()));
            m_records.push_back({room, what, i});
            // The record size tells instances from tiles here; only instances have a creation-code
            // text to protect from overlap.
            if (recordBytes == kRoomInstanceBytes && m_check.sourceTextMode) {
                AddText(view.WordUnchecked(WordAt(record, kRoomInstanceWordCreationCode)));
            }
        }
    }

    // Held by reference, so the ChunkCheck must outlive this object.
    const ChunkCheck& m_check;
    ChunkRegions m_regions;
    std::vector<PlacedRecord> m_records;
};

// ---------------------------------------------------------------------------
// Reading a definition.

void ReadBackground(const EntryReader& reader, uint32_t record, int32_t roomWidth, int32_t roomHeight,
                    CRoomBackdrop* backdrop) {
    backdrop->visible = reader.Word(WordAt(record, kRoomBackgroundWordVisible)) != 0;
    backdrop->foreground = reader.Word(WordAt(record, kRoomBackgroundWordForeground)) != 0;
    backdrop->index = reader.Int(WordAt(record, kRoomBackgroundWordIndex));
    // Positions and speeds are stored as signed whole numbers and converted by value, unlike the
    // room's gravity, which is stored as float bits.
    backdrop->x = static_cast<float>(reader.Int(WordAt(record, kRoomBackgroundWordX)));
    backdrop->y = static_cast<float>(reader.Int(WordAt(record, kRoomBackgroundWordY)));
    backdrop->htiled = reader.Word(WordAt(record, kRoomBackgroundWordHTiled)) != 0;
    backdrop->vtiled = reader.Word(WordAt(record, kRoomBackgroundWordVTiled)) != 0;
    backdrop->hspeed = static_cast<float>(reader.Int(WordAt(record, kRoomBackgroundWordHSpeed)));
    backdrop->vspeed = static_cast<float>(reader.Int(WordAt(record, kRoomBackgroundWordVSpeed)));
    // Blend and alpha have no word in the record, so they get fixed values.
    backdrop->blend = 0xFFFFFF;
    backdrop->alpha = 1;
    // Without the stretch flag, or when the background cannot be found, the scales keep the values
    // they had before the call.
    if (reader.Word(WordAt(record, kRoomBackgroundWordStretch)) == 0) return;
    const CBackdrop* background = Background_Get(backdrop->index);
    if (background == nullptr) return;
    // The scale makes one copy of the background span the room: a room 640 wide with a background
    // 320 wide gives 2. A width or height of zero is skipped to avoid dividing by it.
    if (background->width > 0) backdrop->xscale = static_cast<float>(static_cast<double>(roomWidth) / background->width);
    if (background->height > 0)
        backdrop->yscale = static_cast<float>(static_cast<double>(roomHeight) / background->height);
}

void ReadView(const EntryReader& reader, uint32_t record, CRoomView* view) {
    // Words are read as signed, so negative view positions and borders keep their sign.
    const auto word = [&](uint32_t index) { return reader.Int(WordAt(record, index)); };
    view->visible = word(kRoomViewWordVisible) != 0;
    view->xview = static_cast<float>(word(kRoomViewWordXView));
    view->yview = static_cast<float>(word(kRoomViewWordYView));
    view->wview = static_cast<float>(word(kRoomViewWordWView));
    view->hview = static_cast<float>(word(kRoomViewWordHView));
    view->xport = word(kRoomViewWordXPort);
    view->yport = word(kRoomViewWordYPort);
    view->wport = word(kRoomViewWordWPort);
    view->hport = word(kRoomViewWordHPort);
    view->angle = 0;
    view->hborder = word(kRoomViewWordHBorder);
    view->vborder = word(kRoomViewWordVBorder);
    view->hspeed = word(kRoomViewWordHSpeed);
    view->vspeed = word(kRoomViewWordVSpeed);
    view->object = word(kRoomViewWordObject);
}

}  // namespace

// Works in two passes. The first proves that every entry, list and record can be read; the second
// follows those same references unchecked to look for overlaps. A room reference of kNoReference
// is an empty slot and passes both.
bool Room_CheckChunk(const ChunkCheck& check) {
    ContainerList rooms;
    if (!check.BodyList("room list", &rooms)) return false;
    for (uint32_t i = 0; i < rooms.count; ++i) {
        uint32_t entry = 0;
        if (!check.ListRecord(rooms, i, kRoomEntryByteCount, "room entry", &entry)) return false;
        if (entry != kNoReference && !CheckRoomEntry(check, i, entry)) return false;
    }
    // Placement is judged over all rooms together, since an instance record of one room could
    // overlap an entry or text of another.
    RoomPlacement placement(check, rooms);
    for (uint32_t i = 0; i < rooms.count; ++i) {
        const uint32_t entry = check.view.WordUnchecked(rooms.ReferenceOffset(i));
        if (entry != kNoReference) placement.AddEntry(i, entry);
    }
    return placement.Check();
}

// Relies on Room_CheckChunk having accepted the chunk: counts and references are followed here
// without bounds tests.
bool Room_LoadChunk(const ContainerView& view, const ContainerChunk& chunk) {
    Room_ResetDefinitions();
    // A chunk too short to hold even a count means no rooms, which is not an error.
    if (chunk.length < kListCountBytes) return true;
    const EntryReader reader{view.Base()};
    const uint32_t bodyOffset = chunk.bodyOffset;
    const uint32_t count = reader.ListCount(bodyOffset);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = reader.ListEntry(bodyOffset, i);
        if (offset == kNoReference) {
            // An empty slot still takes its place in the list, so later rooms keep the index the
            // data gives them.
            Room_InsertAt(static_cast<int32_t>(i), nullptr, nullptr);
            continue;
        }
        auto* room = new CRoomData();
        room->LoadFromEntry(view.Base() + offset, view.Base());
        // The list gets its own copy of the name, apart from the one the room sets for itself
        // while loading.
        char* name = VM_CopyString(TextAt(reader, reader.Word(WordAt(offset, kRoomWordName))));
        Room_InsertAt(static_cast<int32_t>(i), room, name);
    }
    return true;
}

// Fills the room from its entry and rewrites its instance records in the container's memory.
// `roomEntry` must point into the block starting at `base`, because references are offsets from
// `base`. The order matters in places: size before backgrounds, speed before the physics world,
// and all lists before the instance rewrite.
bool CRoomData::LoadFromEntry(uint8_t* roomEntry, uint8_t* base) {
    Reset();
    entry = roomEntry;
    offsetBase = base;
    const EntryReader reader{base};
    const uint32_t at = static_cast<uint32_t>(roomEntry - base);
    const auto word = [&](uint32_t index) { return reader.Word(WordAt(at, index)); };

    SetName(TextAt(reader, word(kRoomWordName)));
    caption = VM_CopyString(TextAt(reader, word(kRoomWordCaption)));
    width = static_cast<int32_t>(word(kRoomWordWidth));
    height = static_cast<int32_t>(word(kRoomWordHeight));
    speed = static_cast<int32_t>(word(kRoomWordSpeed));
    persistent = word(kRoomWordPersistent) != 0;
    colour = word(kRoomWordColour);
    showColour = word(kRoomWordShowColour) != 0;

    const uint32_t code = word(kRoomWordCreationCode);
    // The same word has two meanings. Normally it is a code number, with kRoomCodeNone for a room
    // without code; in source-text mode it is a reference to the text itself.
    if (!GameCode_IsSourceTextMode()) {
        creationCodeText = VM_CopyString("");
        if (code != kRoomCodeNone) creationCode = new CCode(static_cast<int32_t>(code), 0);
    } else {
        // The unit reads the container's text, which outlives every room record.
        const char* text = TextAt(reader, code);
        creationCodeText = VM_CopyString(text);
        creationCode = new CCode(text, 0);
    }
    Room_KeepCreationCode(creationCode);

    const uint32_t flags = word(kRoomWordFlags);
    viewsEnabled = (flags & kRoomFlagViewsEnabled) != 0;
    clearBeforeViews = (flags & kRoomFlagClearBeforeViews) != 0;
    // This flag is stored the other way round: when the bit is set, the display is not cleared.
    clearDisplay = (flags & kRoomFlagDoNotClearDisplay) == 0;

    physics = 0;
    // For data below this version the physics words are not read at all, and physics stays off.
    if (g_GameHeader.version >= kRoomVersionPhysics) {
        physics = word(kRoomWordPhysics) != 0;
        const float gravityXStored = reader.Float(WordAt(at, kRoomWordGravityX));
        const float gravityYStored = reader.Float(WordAt(at, kRoomWordGravityY));
        // Gravity is stored as a float but kept as a whole number, and the world below is created
        // from the converted value, so a fraction in the data does not reach it.
        gravityX = DoubleToInt32(gravityXStored);
        gravityY = DoubleToInt32(gravityYStored);
        pixelsToMetres = reader.Float(WordAt(at, kRoomWordPixelsToMetres));
        if (physics != 0) {
            physicsWorld = PhysicsLink_CreateWorld(pixelsToMetres, speed, static_cast<float>(gravityX),
                                                   static_cast<float>(gravityY));
        }
    }

    const uint32_t backgroundList = word(kRoomWordBackgrounds);
    // Capped at the number of slots, so a longer list cannot write past them.
    const uint32_t backgroundCount = ReadCount(reader.ListCount(backgroundList), kRoomListSlots);
    for (uint32_t i = 0; i < backgroundCount; ++i) {
        ReadBackground(reader, reader.ListEntry(backgroundList, i), width, height, &backgrounds[i]);
    }
    const uint32_t viewList = word(kRoomWordViews);
    const uint32_t viewCount = ReadCount(reader.ListCount(viewList), kRoomListSlots);
    for (uint32_t i = 0; i < viewCount; ++i) ReadView(reader, reader.ListEntry(viewList, i), &views[i]);

    // Every list of the entry is read before the creation-code words are written.
    const uint32_t instanceList = word(kRoomWordInstances);
    const uint32_t instanceCount = reader.ListCount(instanceList);
    const uint32_t tileList = word(kRoomWordTiles);
    const uint32_t tileDefinitionCount = reader.ListCount(tileList);
    for (uint32_t i = 0; i < instanceCount; ++i) {
        // The definition is the record inside the container and not a copy, so that memory must
        // stay in place and writable while the room uses it.
        instanceDefinitions.Refer(reinterpret_cast<RoomInstanceDef*>(base + reader.ListEntry(instanceList, i)));
    }
    for (uint32_t i = 0; i < tileDefinitionCount; ++i) {
        tileDefinitions.Refer(reinterpret_cast<RoomTileDef*>(base + reader.ListEntry(tileList, i)));
    }
    // Without instances the room has no instance definition list.
    hasInstanceDefinitions = instanceCount != 0;
    // Set even when the tile list is empty, unlike the instance flag above.
    hasTileDefinitions = true;
    for (int32_t i = 0; i < instanceDefinitions.Count(); ++i) {
        RoomInstanceDef* definition = instanceDefinitions.At(i);
        const auto code = static_cast<int32_t>(definition->creationCode);
        // The unit number replaces the stored code in the container itself. A record reached twice
        // would have its new number taken for a code the second time, which is why the chunk check
        // refuses overlapping instance records. For the same reason, an entry is to be loaded once
        // from a given container image.
        definition->creationCode = static_cast<uint32_t>(Code_AddUnit(code, 0));
    }
    tileCount = static_cast<int32_t>(tileDefinitionCount);
    return true;
}
