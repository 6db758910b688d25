// On-screen virtual keys: rectangles in GUI units that act as a key or a mouse
// button while touch point 0 (the left mouse button) lies inside them.
#pragma once

#include <cstdint>

class IBuffer;

inline constexpr int32_t kVirtualKeyRecords = 128;
// Only the first 32 records can be hit (one bit each in the touch mask).
inline constexpr int32_t kVirtualKeyHitRecords = 32;
inline constexpr int32_t kVirtualKeySaveTag = 851;
inline constexpr uint32_t kVirtualKeyInUse = 0x1;
inline constexpr uint32_t kVirtualKeyVisible = 0x2;

struct VirtualKeyRecord {
    uint32_t flagsAndIndex;  // low 16 bits flags, high 16 bits the record's index
    int32_t x, y, right, bottom, w, h, u, v;
    int32_t key;
    int32_t button;  // used when key is 0
};

// What the options file holds, as the virtual keys ask for it.
class IVirtualKeyConfig {
public:
    virtual ~IVirtualKeyConfig() = default;
    // Null when the key is absent.
    virtual const char* String(const char* section, const char* key) const = 0;
    virtual int32_t Int(const char* section, const char* key, int32_t fallback) const = 0;
};

// The window-to-GUI transform the hit test applies (the GUI projection's);
// identity when none is installed.
struct VirtualKeyServices {
    void (*windowToGui)(int32_t x, int32_t y, int32_t* gx, int32_t* gy) = nullptr;
};
extern VirtualKeyServices g_VirtualKeyServices;

void VirtualKey_Create();
void VirtualKey_Free();
void VirtualKey_ReadConfig(const IVirtualKeyConfig& config);
// The first free record's index, or -1.
int32_t VirtualKey_FindFree();
void VirtualKey_Delete(int32_t index);
void VirtualKey_ClearAll();
void VirtualKey_Update();
// The table's block of a saved game: tag 851, the count, then each record.
bool VirtualKey_WriteBlock(IBuffer* buffer);
// False, with the table unchanged, for another tag or a count outside 0..128.
bool VirtualKey_ReadBlock(IBuffer* buffer);
// The records of a restored snapshot replace the table; false, with the table
// unchanged, for a count outside 0..128.
bool VirtualKey_Restore(const VirtualKeyRecord* records, int32_t count);
int32_t VirtualKey_Count();
const VirtualKeyRecord* VirtualKey_Get(int32_t index);
const char* VirtualKey_Texture();
// The code of an INI "KEY" or "BUTTON" value.
int32_t VirtualKey_KeyCode(const char* value);
int32_t VirtualKey_ButtonCode(const char* value);

void RegisterVirtualKeyFunctions();
