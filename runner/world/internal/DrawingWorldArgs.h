// What the world's drawing built-ins share: the room's size for tiled drawing,
// and the text form of a drawn value.
#pragma once

#include <cstdint>

#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "core/TaggedValueToString.h"
#include "world/BuiltinVariableServices.h"
#include "world/Room.h"

inline float DrawingRoom_Width() { return static_cast<float>(Room_Current().width); }
inline float DrawingRoom_Height() { return static_cast<float>(Room_Current().height); }

// A text argument: a string as it is, any other value in its text form.
class DrawnText {
public:
    explicit DrawnText(const CTaggedValue& value) {
        if (value.Kind() == KIND_STRING) {
            m_text = value.str != nullptr ? value.str : "";
        } else {
            m_owned = TaggedValue_ToNewString(&value);
            m_text = m_owned;
        }
    }
    ~DrawnText() {
        if (m_owned != nullptr) MemoryManager_FreeBlock(m_owned);
    }
    DrawnText(const DrawnText&) = delete;
    DrawnText& operator=(const DrawnText&) = delete;
    const char* c_str() const { return m_text; }

private:
    const char* m_text = "";
    char* m_owned = nullptr;
};
