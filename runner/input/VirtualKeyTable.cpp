/*
 * Keeps the table of on-screen keys and turns touches on them into keyboard and mouse input.
 * Records come from the configuration, the script built-ins or a saved block, and scripts name
 * them by index plus one. VirtualKey_Update tests touch point 0 against the records, compares the
 * hits with those of the update before, and sets entries in the current input copy. It therefore
 * has to run after Input_Update has renewed that copy, or its entries would be overwritten.
 */
#include "input/VirtualKeyTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/Constants.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/HookCensus.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "input/InputState.h"

VirtualKeyServices g_VirtualKeyServices;
HOOK_CENSUS_TABLE(g_VirtualKeyServices, "input.VirtualKeyServices", windowToGui);

namespace {

VirtualKeyRecord g_Records[kVirtualKeyRecords];
// The number of slots open to searches, handles and saving, not the number of keys in use; only
// VirtualKey_Create and VirtualKey_Restore change it.
int32_t g_Count = kVirtualKeyRecords;
// Bit i stands for record i, so kVirtualKeyHitRecords must not exceed 32.
uint32_t g_PreviousMask = 0;
std::string g_Texture;

// The low half of flagsAndIndex holds the flags and the high half the record's own index: an empty
// record 3 is 0x00030000. Code that changes flags has to keep the high half.
uint32_t Flags(const VirtualKeyRecord& r) { return r.flagsAndIndex & 0xFFFFu; }
bool InUse(const VirtualKeyRecord& r) { return (Flags(r) & kVirtualKeyInUse) != 0; }

VirtualKeyRecord EmptyRecord(int32_t index) {
    VirtualKeyRecord record{};
    record.flagsAndIndex = static_cast<uint32_t>(index) << 16;
    return record;
}

// The low 8 bits of a built-in constant's value, looked up without regard to case.
int32_t ConstantLowBits(const char* name) {
    const CTaggedValue* value = Code_Constant_Lookup(name);
    // An unknown name and a constant that is not a real both end as 0, which the callers use for
    // no key or button.
    if (value == nullptr) return 0;
    const double real = value->Kind() == KIND_REAL ? value->real : 0.0;
    // Going through a 64-bit integer lets the mask work on negative values too: -1 gives 255.
    return static_cast<int32_t>(static_cast<int64_t>(real) & 0xFF);
}

void WindowToGui(int32_t x, int32_t y, int32_t* gx, int32_t* gy) {
    // Without the service, window positions are taken as GUI positions unchanged.
    if (g_VirtualKeyServices.windowToGui != nullptr) {
        g_VirtualKeyServices.windowToGui(x, y, gx, gy);
        return;
    }
    *gx = x;
    *gy = y;
}

// The frame's look at touch point 0; the live point stays as the window left it.
uint32_t TouchedMask() {
    uint32_t mask = 0;
    const InputTouchPoint touch = Input_TouchPoint();
    if ((touch.state & 0x80000000u) == 0) return 0;
    int32_t gx = 0;
    int32_t gy = 0;
    WindowToGui(touch.x, touch.y, &gx, &gy);
    for (int32_t i = 0; i < g_Count && i < kVirtualKeyHitRecords; ++i) {
        const VirtualKeyRecord& r = g_Records[i];
        // The right and bottom edges are outside: x 10 with width 20 is hit from 10 to 29.
        // Overlapping keys are all hit, since the loop does not stop at the first.
        if (InUse(r) && r.x <= gx && gx < r.right && r.y <= gy && gy < r.bottom) mask |= 1u << i;
    }
    return mask;
}

// Only ever sets entries: the frame's live input stays as it was.
void Apply(uint8_t* down, uint8_t* pressed, uint8_t* released, bool isDown, bool edge) {
    // The update in which a touch begins sets only pressed, the following ones only down, and the
    // one that finds it gone only released. An untouched key without a change sets nothing.
    if (isDown && edge) *pressed = 1;
    if (isDown && !edge) *down = 1;
    if (!isDown && edge) *released = 1;
}

bool WriteS(IBuffer* buffer, int32_t type, int32_t value) {
    // The value is handed over as a double whatever the buffer type; a double holds each 32-bit
    // integer exactly.
    const double payload = value;
    return buffer->Write(type, &payload) == eBufferOk;
}

bool ReadS(IBuffer* buffer, int32_t type, int32_t* value) {
    CTaggedValue out = TaggedValue_Real(0);
    const bool ok = buffer->Read(type, &out) == eBufferOk && out.Kind() == KIND_REAL;
    *value = ok ? static_cast<int32_t>(out.real) : 0;
    // Released on failure as well, so the value cannot leak whatever Read left in it.
    TaggedValue_Release(&out);
    return ok;
}

// The far edge of a key: start + extent, held inside the 32-bit range (a key
// reaching past it ends at the range's end rather than wrapping round).
int32_t FarEdge(int32_t start, int32_t extent) {
    // The sum is made in 64 bits because it can leave the 32-bit range: 2147483600 + 100 ends at
    // 2147483647.
    const int64_t edge = static_cast<int64_t>(start) + extent;
    return static_cast<int32_t>(std::clamp<int64_t>(edge, INT32_MIN, INT32_MAX));
}

}  // namespace

void VirtualKey_Create() {
    g_Count = kVirtualKeyRecords;
    for (int32_t i = 0; i < kVirtualKeyRecords; ++i) g_Records[i] = EmptyRecord(i);
    // With the old hits forgotten, a key added under a finger that is still down counts as newly
    // pressed.
    g_PreviousMask = 0;
}

void VirtualKey_Free() {
    VirtualKey_Create();
    g_Texture.clear();
}

int32_t VirtualKey_KeyCode(const char* value) {
    if (value == nullptr || value[0] == '\0') return 0;
    // A VK_ name is looked up as a constant; other text counts by its first byte only, so "A" and
    // "ABC" both give 65. MB_ names and leading white space give 0, which leaves the record to its
    // button.
    if (std::strncmp(value, "VK_", 3) == 0) return ConstantLowBits(value);
    if (std::strncmp(value, "MB_", 3) == 0 || std::isspace(static_cast<unsigned char>(value[0])) != 0) return 0;
    return static_cast<unsigned char>(value[0]);
}

int32_t VirtualKey_ButtonCode(const char* value) {
    if (value == nullptr || std::strncmp(value, "MB_", 3) != 0) return 0;
    return ConstantLowBits(value);
}

void VirtualKey_ReadConfig(const IVirtualKeyConfig& config) {
    const int32_t buttons = config.Int("IO_VIRTUAL_BUTTONS", "NUM_BUTTONS", 0);
    // A missing entry keeps the texture name set before.
    if (const char* texture = config.String("IO_VIRTUAL_BUTTONS", "TEXTURE")) g_Texture = texture;
    // The table holds 128 records: a larger count reads no further sections.
    if (buttons > kVirtualKeyRecords) {
        g_NormalConsole->Output("options.ini: NUM_BUTTONS %d is more than the %d virtual keys the table holds; the "
                                "first %d are read\n",
                                buttons, kVirtualKeyRecords, kVirtualKeyRecords);
    }
    for (int32_t i = 0; i < buttons && i < kVirtualKeyRecords; ++i) {
        // Each section takes the lowest free slot, so its number equals the record index only when
        // the table starts out empty. Keys already present stay.
        const int32_t index = VirtualKey_FindFree();
        if (index < 0) break;
        char section[32];
        std::snprintf(section, sizeof section, "IO_BUTTON_%d", i);
        VirtualKeyRecord& r = g_Records[index];
        r.x = config.Int(section, "X", 0);
        r.y = config.Int(section, "Y", 0);
        r.w = config.Int(section, "W", 0);
        r.h = config.Int(section, "H", 0);
        r.u = config.Int(section, "U", 0);
        r.v = config.Int(section, "V", 0);
        // The far edges are derived from the position and size just read, because the hit test
        // looks only at the edges.
        r.right = FarEdge(r.x, r.w);
        r.bottom = FarEdge(r.y, r.h);
        r.key = VirtualKey_KeyCode(config.String(section, "KEY"));
        r.button = VirtualKey_ButtonCode(config.String(section, "BUTTON"));
        // Marks the slot as taken, so that the next turn's search passes over it, and keeps the
        // index in the high half.
        r.flagsAndIndex = (r.flagsAndIndex & 0xFFFF0000u) | kVirtualKeyInUse;
    }
}

int32_t VirtualKey_FindFree() {
    for (int32_t i = 0; i < g_Count; ++i) {
        // Free means that the whole flag half is 0, not just the in-use bit.
        if (Flags(g_Records[i]) == 0) return i;
    }
    return -1;
}

void VirtualKey_Delete(int32_t index) {
    // Only the flags go; the index stays for the slot's next user, and the old position is ignored
    // until then.
    if (index >= 0 && index < g_Count) g_Records[index].flagsAndIndex &= 0xFFFF0000u;
}

void VirtualKey_ClearAll() {
    for (int32_t i = 0; i < g_Count; ++i) g_Records[i].flagsAndIndex &= 0xFFFF0000u;
}

void VirtualKey_Update() {
    const uint32_t mask = TouchedMask();
    // A bit set here is a key whose touch began or ended: with records 0 and 1, going from mask 01
    // to 10 gives 11, so record 0 is released and record 1 pressed.
    const uint32_t changed = mask ^ g_PreviousMask;
    InputCurrent& current = Input_CurrentForUpdate();
    for (int32_t i = 0; i < g_Count && i < kVirtualKeyHitRecords; ++i) {
        const VirtualKeyRecord& r = g_Records[i];
        if (!InUse(r)) continue;
        const bool isDown = ((mask >> i) & 1u) != 0;
        const bool edge = ((changed >> i) & 1u) != 0;
        // A key code comes before a button: the button counts only when the key is 0. Range checks
        // on both keep the writes inside the input arrays, and entries 0 to 2 belong to device 0.
        if (r.key > 0 && r.key < kInputKeys) {
            Apply(&current.keyDown[r.key], &current.keyPressed[r.key], &current.keyReleased[r.key], isDown, edge);
        } else if (r.key == 0 && r.button >= 1 && r.button <= kInputButtons) {
            const int32_t entry = r.button - 1;
            Apply(&current.mouseDown[entry], &current.mousePressed[entry], &current.mouseReleased[entry], isDown, edge);
        }
    }
    // Stored last, since the edges above need the mask of the update before.
    g_PreviousMask = mask;
}

bool VirtualKey_WriteBlock(IBuffer* buffer) {
    bool ok = WriteS(buffer, eType_S32, kVirtualKeySaveTag) && WriteS(buffer, eType_S32, g_Count);
    for (int32_t i = 0; i < g_Count && ok; ++i) {
        const VirtualKeyRecord& r = g_Records[i];
        // Both halves go out as signed 16-bit values, so 0xFFFF is written as -1;
        // VirtualKey_ReadBlock masks it back to 65535.
        ok = WriteS(buffer, eType_S16, static_cast<int16_t>(r.flagsAndIndex & 0xFFFFu)) &&
             WriteS(buffer, eType_S16, static_cast<int16_t>(r.flagsAndIndex >> 16));
        // This order is the saved format and also the field order in which VirtualKey_ReadBlock
        // rebuilds the record; change both together.
        const int32_t words[] = {r.x, r.y, r.right, r.bottom, r.w, r.h, r.u, r.v, r.key, r.button};
        for (int32_t word : words) ok = ok && WriteS(buffer, eType_S32, word);
    }
    return ok;
}

// A block whose count lies outside 0..128 was not written by this runner and
// is refused before anything changes.
bool VirtualKey_ReadBlock(IBuffer* buffer) {
    int32_t tag = 0;
    int32_t count = 0;
    if (!ReadS(buffer, eType_S32, &tag) || tag != kVirtualKeySaveTag) return false;
    if (!ReadS(buffer, eType_S32, &count) || count < 0 || count > kVirtualKeyRecords) return false;
    // Records are gathered here first, so a block that ends early leaves the live table as it was.
    VirtualKeyRecord records[kVirtualKeyRecords];
    for (int32_t i = 0; i < kVirtualKeyRecords; ++i) records[i] = EmptyRecord(i);
    for (int32_t i = 0; i < count; ++i) {
        int32_t flags = 0;
        int32_t index = 0;
        int32_t words[10] = {};
        bool ok = ReadS(buffer, eType_S16, &flags) && ReadS(buffer, eType_S16, &index);
        for (int32_t& word : words) ok = ok && ReadS(buffer, eType_S32, &word);
        if (!ok) return false;
        records[i] = VirtualKeyRecord{(static_cast<uint32_t>(index & 0xFFFF) << 16) | (flags & 0xFFFF),
                                      words[0], words[1], words[2], words[3], words[4], words[5], words[6],
                                      words[7], words[8], words[9]};
    }
    return VirtualKey_Restore(records, count);
}

bool VirtualKey_Restore(const VirtualKeyRecord* records, int32_t count) {
    if (count < 0 || count > kVirtualKeyRecords) return false;
    // Slots from count upwards are emptied, so no key from the earlier table survives there.
    for (int32_t i = 0; i < kVirtualKeyRecords; ++i) g_Records[i] = i < count ? records[i] : EmptyRecord(i);
    g_Count = count;
    return true;
}

int32_t VirtualKey_Count() { return g_Count; }
// Points into the live table, so later changes to the slot show through it; null outside the
// count.
const VirtualKeyRecord* VirtualKey_Get(int32_t index) {
    return index >= 0 && index < g_Count ? &g_Records[index] : nullptr;
}
// The pointer holds only until the texture name next changes.
const char* VirtualKey_Texture() { return g_Texture.c_str(); }

namespace {

// Runs during static initialisation, so the records carry their indexes without an explicit call
// to VirtualKey_Create.
const bool g_TableReady = (VirtualKey_Create(), true);

// The record a handle names, or -1 after the report.
int32_t RecordOfHandle(int32_t argc, const CTaggedValue* args) {
    if (argc != 1) {
        Code_Error_Report("Illegal argument count", false);
        return -1;
    }
    const std::optional<double> number = Arg_NumberOf(args[0]);
    if (!number.has_value()) {
        Code_Error_Report("Illegal argument", false);
        return -1;
    }
    const int32_t handle = DoubleToInt32(*number);
    // Handles start at 1 because VirtualKeyAdd returns 0 when it fails; handle 1 is record 0.
    if (handle < 1 || handle > g_Count) {
        Code_Error_Report("Illegal virtual key handle", false);
        return -1;
    }
    return handle - 1;
}

RUNNER_BUILTIN(F_VirtualKeyAdd) {
    // Set first, so each early return below answers 0.
    TaggedValue_SetReal(&result, 0.0);
    if (argc != 5) {
        Code_Error_Report("Illegal argument count", false);
        return;
    }
    // All five arguments are converted before a slot is looked for, so a bad one leaves the table
    // unchanged.
    int32_t values[5];
    for (int32_t i = 0; i < 5; ++i) {
        const std::optional<double> number = Arg_NumberOf(args[i]);
        if (!number.has_value()) {
            Code_Error_Report("Illegal argument type", false);
            return;
        }
        values[i] = DoubleToInt32(*number);
    }
    const int32_t index = VirtualKey_FindFree();
    // A full table answers 0 without an error report.
    if (index < 0) return;
    VirtualKeyRecord& r = g_Records[index];
    // The arguments are x, y, width, height and key: 10, 20, 30, 40, 65 gives right 40 and bottom
    // 60. The button is 0, and the slot keeps its index.
    r = VirtualKeyRecord{(r.flagsAndIndex & 0xFFFF0000u) | kVirtualKeyInUse,
                         values[0], values[1], FarEdge(values[0], values[2]), FarEdge(values[1], values[3]), values[2], values[3],
                         0, 0, values[4], 0};
    TaggedValue_SetReal(&result, index + 1);
}

RUNNER_BUILTIN(F_VirtualKeyDelete) {
    TaggedValue_SetReal(&result, 0.0);
    const int32_t index = RecordOfHandle(argc, args);
    if (index >= 0) VirtualKey_Delete(index);
}

RUNNER_BUILTIN(F_VirtualKeyShow) {
    TaggedValue_SetReal(&result, 0.0);
    const int32_t index = RecordOfHandle(argc, args);
    // The visible bit plays no part in TouchedMask, which asks only for the in-use bit.
    if (index >= 0) g_Records[index].flagsAndIndex |= kVirtualKeyVisible;
}

RUNNER_BUILTIN(F_VirtualKeyHide) {
    TaggedValue_SetReal(&result, 0.0);
    const int32_t index = RecordOfHandle(argc, args);
    if (index >= 0) g_Records[index].flagsAndIndex &= ~kVirtualKeyVisible;
}

}  // namespace

// Each function is registered under two names with the same argument count, so scripts using
// either name share one table and its handles.
void RegisterVirtualKeyFunctions() {
    Code_Function_Register("Quilo_AddVirtualKey", &F_VirtualKeyAdd, 5);
    Code_Function_Register("Quilo_DeleteVirtualKey", &F_VirtualKeyDelete, 1);
    Code_Function_Register("Quilo_ShowVirtualKey", &F_VirtualKeyShow, 1);
    Code_Function_Register("Quilo_HideVirtualKey", &F_VirtualKeyHide, 1);
    Code_Function_Register("virtual_key_add", &F_VirtualKeyAdd, 5);
    Code_Function_Register("virtual_key_delete", &F_VirtualKeyDelete, 1);
    Code_Function_Register("virtual_key_show", &F_VirtualKeyShow, 1);
    Code_Function_Register("virtual_key_hide", &F_VirtualKeyHide, 1);
}
