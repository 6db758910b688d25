/*
 * Turns an input frame into a fixed block of little-endian bytes and back, and streams such blocks
 * through one open file. Both directions share one field walk, so their layouts cannot drift
 * apart. File handle and mode change together on open and close, which lets the per-frame
 * functions test the mode alone before they use the file.
 */
#include "input/InputRecording.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "core/GameFiles.h"
#include "core/LittleEndian.h"

namespace {

FILE* g_File = nullptr;
InputRecordingMode g_Mode = InputRecordingMode::None;

// Walks the frame's bytes in the file's field order, writing or reading.
class FrameCursor {
public:
    // The cursor borrows the buffer and checks no bounds: the fields walked must add up to
    // kInputFrameBytes.
    explicit FrameCursor(uint8_t* bytes) : m_bytes(bytes) {}
    // Arrays go element by element, so each element gets its own byte order.
    template <typename T, size_t N>
    void Put(const T (&values)[N]) {
        for (const T& value : values) Put(value);
    }
    template <typename T>
        requires std::is_integral_v<T>
    void Put(T value) {
        // Widening keeps the low bytes intact: an int32_t of -1 becomes all ones, and its four
        // stored bytes read back as -1.
        StoreLittleEndian(m_bytes + m_offset, static_cast<uint64_t>(value), sizeof(T));
        m_offset += sizeof(T);
    }
    template <typename T, size_t N>
    void Take(T (&values)[N]) {
        for (T& value : values) Take(value);
    }
    template <typename T>
        requires std::is_integral_v<T>
    void Take(T& value) {
        value = static_cast<T>(LoadLittleEndian(m_bytes + m_offset, sizeof(T)));
        m_offset += sizeof(T);
    }
    size_t Offset() const { return m_offset; }

private:
    uint8_t* m_bytes;
    size_t m_offset = 0;
};

// The one field order of a frame, for both directions.
template <typename Cursor, typename Frame, typename Step>
void WalkFrame(Cursor& cursor, Frame& f, Step step) {
    // This order is the file format. Moving, adding or resizing a field makes existing recordings
    // unreadable, and a size change must be matched in kInputFrameBytes.
    step(cursor, f.lastChar);
    step(cursor, f.keyboardString);
    step(cursor, f.lastKey);
    step(cursor, f.currentKey);
    step(cursor, f.keyDown);
    step(cursor, f.keyReleased);
    step(cursor, f.keyPressed);
    step(cursor, f.mouseLastButton);
    step(cursor, f.mouseButton);
    step(cursor, f.mouseDown);
    step(cursor, f.mouseReleased);
    step(cursor, f.mousePressed);
    step(cursor, f.wheelUp);
    step(cursor, f.wheelDown);
    step(cursor, f.cursorX);
    step(cursor, f.cursorY);
    step(cursor, f.recordedMouseX);
    step(cursor, f.recordedMouseY);
}

}  // namespace

void InputFrame_Encode(const InputFrame& frame, uint8_t (&bytes)[kInputFrameBytes]) {
    FrameCursor cursor(bytes);
    WalkFrame(cursor, frame, [](FrameCursor& c, const auto& field) { c.Put(field); });
}

void InputFrame_Decode(const uint8_t (&bytes)[kInputFrameBytes], InputCurrent& current) {
    // Dropping const is allowed here because Take only reads from the buffer.
    FrameCursor cursor(const_cast<uint8_t*>(bytes));
    InputFrame& frame = current;
    WalkFrame(cursor, frame, [](FrameCursor& c, auto& field) { c.Take(field); });
    current.keyboardString[kKeyboardStringUnits - 1] = 0;
    int32_t length = 0;
    while (current.keyboardString[length] != 0) ++length;
    current.stringLength = length;
}

bool InputRecording_Open(InputRecordingMode mode, const char* name) {
    InputRecording_Close();
    if (mode == InputRecordingMode::None || name == nullptr || name[0] == '\0') return false;
    char path[kResolvedPathCapacity];
    // Playback prefers a file in the save area and turns to the read path only when none exists
    // there.
    const bool resolved = mode == InputRecordingMode::Record || SavePathFileExists(name)
                              ? ResolveSavePath(path, sizeof path, name)
                              : ResolveReadPath(path, sizeof path, name);
    if (!resolved) return false;
    // "w+b" empties an earlier recording of the same name.
    g_File = mode == InputRecordingMode::Record ? std::fopen(path, "w+b") : GameFiles_OpenRegularFile(path);
    if (g_File == nullptr) return false;
    std::setvbuf(g_File, nullptr, _IONBF, 0);
    // Set last, so a mode other than None implies an open file.
    g_Mode = mode;
    return true;
}

void InputRecording_Close() {
    if (g_File != nullptr) std::fclose(g_File);
    g_File = nullptr;
    g_Mode = InputRecordingMode::None;
}

bool InputRecording_Recording() { return g_Mode == InputRecordingMode::Record; }
bool InputRecording_Playing() { return g_Mode == InputRecordingMode::Playback; }

void InputRecording_RecordFrame(const InputFrame& frame) {
    if (!InputRecording_Recording()) return;
    uint8_t bytes[kInputFrameBytes];
    InputFrame_Encode(frame, bytes);
    std::fwrite(bytes, 1, sizeof bytes, g_File);
    std::fflush(g_File);
}

void InputRecording_PlayFrame(InputCurrent& current) {
    if (!InputRecording_Playing()) return;
    uint8_t bytes[kInputFrameBytes];
    // A short read still moves the position. Going back to the start makes each later call fail
    // the same way and leave the current copy alone.
    const long start = std::ftell(g_File);
    if (std::fread(bytes, 1, sizeof bytes, g_File) != sizeof bytes) {
        // A cut-off tail is the end of the file: stay before it.
        std::fseek(g_File, start, SEEK_SET);
        return;
    }
    InputFrame_Decode(bytes, current);
    current.mouseX[0] = current.recordedMouseX;
    current.mouseY[0] = current.recordedMouseY;
}
