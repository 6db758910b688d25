// The recording file: its frame layout, writing and reading it back, its end.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "InputTestSupport.h"
#include "core/GameFiles.h"
#include "core/LittleEndian.h"
#include "core/SaveArea.h"
#include "support/PlaybackScript.h"
#include "support/TempFolder.h"

namespace {

// Where each field lies in a frame, written out by hand from the file format.
struct FieldPlace {
    // The key by which the test looks a field up; it must match the text used there exactly.
    const char* name;
    size_t offset;
    size_t size;
};
// The fields follow each other without padding: each offset is the one before plus its size, as in
// 2052 + 4 = 2056, and the last ends at 3030 + 4 = 3034, the size of a frame. The string takes
// 2050 bytes because it holds 1025 units of two bytes.
constexpr FieldPlace kPlaces[] = {
    {"last char", 0, 2},        {"string", 2, 2050},         {"last key", 2052, 4},
    {"current key", 2056, 4},   {"key down", 2060, 256},     {"key released", 2316, 256},
    {"key pressed", 2572, 256}, {"last button", 2828, 40},   {"button", 2868, 40},
    {"mouse down", 2908, 30},   {"mouse released", 2938, 30}, {"mouse pressed", 2968, 30},
    {"wheel up", 2998, 10},     {"wheel down", 3008, 10},    {"cursor", 3018, 8},
    {"mouse x", 3026, 4},       {"mouse y", 3030, 4},
};

TEST(InputFrameLayout, EachFieldLiesAtItsOffset) {
    EXPECT_EQ(kInputFrameBytes, 3034);
    InputFrame frame;
    // Everything outside the sentinels has to be 0, or the count of non-zero bytes at the end
    // would not come out.
    std::memset(&frame, 0, sizeof frame);
    // The bytes within a wide sentinel differ, so a wrong byte order shows up as well as a wrong
    // offset. For several arrays the first and last elements are set, which pins down both ends.
    frame.lastChar = 0xA1B2;
    frame.keyboardString[0] = 0x0102;
    frame.keyboardString[1024] = 0x0304;
    frame.lastKey = 0x11223344;
    frame.currentKey = 0x55667788;
    frame.keyDown[0] = 0xD0;
    frame.keyDown[255] = 0xD1;
    frame.keyReleased[0] = 0xE0;
    frame.keyPressed[255] = 0xF1;
    frame.mouseLastButton[0] = 0x01020304;
    frame.mouseLastButton[9] = 0x0A0B0C0D;
    frame.mouseButton[9] = 0x7F;
    frame.mouseDown[0] = 0x21;
    frame.mouseReleased[29] = 0x22;
    frame.mousePressed[0] = 0x23;
    frame.wheelUp[9] = 0x31;
    frame.wheelDown[0] = 0x32;
    frame.cursorX = -2;
    frame.cursorY = 0x40414243;
    frame.recordedMouseX = 0x50515253;
    frame.recordedMouseY = -7;
    uint8_t bytes[kInputFrameBytes];
    // The output starts out non-zero, so a byte that the encoder skips keeps 0xCC and spoils the
    // final count.
    std::memset(bytes, 0xCC, sizeof bytes);
    InputFrame_Encode(frame, bytes);
    // Reads a value at the place written down by hand, not at one taken from the encoder. For
    // example, "last button" at 36 with width 4 reads bytes 2864 to 2867. A read past the end of
    // the field or an unknown name fails the test.
    auto at = [&](const char* field, size_t offsetInField, size_t width) {
        for (const FieldPlace& place : kPlaces) {
            if (std::strcmp(place.name, field) == 0) {
                EXPECT_LE(offsetInField + width, place.size) << field;
                return LoadLittleEndian(bytes + place.offset + offsetInField, static_cast<int>(width));
            }
        }
        ADD_FAILURE() << field;
        return uint64_t{0};
    };
    EXPECT_EQ(at("last char", 0, 2), 0xA1B2u);
    EXPECT_EQ(at("string", 0, 2), 0x0102u);
    EXPECT_EQ(at("string", 2048, 2), 0x0304u);
    EXPECT_EQ(at("last key", 0, 4), 0x11223344u);
    EXPECT_EQ(at("current key", 0, 4), 0x55667788u);
    EXPECT_EQ(at("key down", 0, 1), 0xD0u);
    EXPECT_EQ(at("key down", 255, 1), 0xD1u);
    EXPECT_EQ(at("key released", 0, 1), 0xE0u);
    EXPECT_EQ(at("key pressed", 255, 1), 0xF1u);
    EXPECT_EQ(at("last button", 0, 4), 0x01020304u);
    EXPECT_EQ(at("last button", 36, 4), 0x0A0B0C0Du);
    EXPECT_EQ(at("button", 36, 4), 0x7Fu);
    EXPECT_EQ(at("mouse down", 0, 1), 0x21u);
    EXPECT_EQ(at("mouse released", 29, 1), 0x22u);
    EXPECT_EQ(at("mouse pressed", 0, 1), 0x23u);
    EXPECT_EQ(at("wheel up", 9, 1), 0x31u);
    EXPECT_EQ(at("wheel down", 0, 1), 0x32u);
    // -2 is stored as its 32-bit two's complement pattern. The bytes are loaded into a wider
    // unsigned value without sign extension, hence 0xFFFFFFFE.
    EXPECT_EQ(at("cursor", 0, 4), 0xFFFFFFFEu);
    EXPECT_EQ(at("cursor", 4, 4), 0x40414243u);
    EXPECT_EQ(at("mouse x", 0, 4), 0x50515253u);
    EXPECT_EQ(at("mouse y", 0, 4), 0xFFFFFFF9u);
    // Every byte not holding a sentinel was written as 0: no gap in the frame.
    size_t nonZero = 0;
    for (uint8_t byte : bytes) nonZero += byte != 0 ? 1 : 0;
    // char 2, string 2 + 2, keys 4 + 4, key arrays 2 + 1 + 1, buttons 4 + 4 + 1,
    // mouse arrays 1 + 1 + 1, wheels 1 + 1, cursor 4 + 4, mouse 4 + 4.
    EXPECT_EQ(nonZero, 48u);
}

TEST(InputFrameLayout, DecodingEndsTheStringAndCountsItAgain) {
    uint8_t bytes[kInputFrameBytes];
    // Every unit becomes 0x7878, including the last of the 1025. The decoder has to put the
    // terminator there itself, which leaves 1024 characters.
    std::memset(bytes, 'x', sizeof bytes);  // a string without any NUL
    InputCurrent current{};
    InputFrame_Decode(bytes, current);
    EXPECT_EQ(current.keyboardString[1024], 0);
    EXPECT_EQ(current.stringLength, 1024);
    // The string begins at byte 2, so unit 3 takes bytes 8 and 9, and both must be 0 to end it
    // there. The length then drops to 3, as it is counted from the units and not kept from the
    // earlier decode.
    bytes[2 + 2 * 3] = bytes[2 + 2 * 3 + 1] = 0;
    InputFrame_Decode(bytes, current);
    EXPECT_EQ(current.stringLength, 3);
}

// Gives each test its own save and game folders. Recordings are written to the save folder, and
// playback finds files in either one: the recorded session comes from the save folder, the
// scripted files from the game folder.
class InputRecordingTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        SaveArea_Reset();
        SaveArea_UseFolder(folder.PathOf("save"));
        std::filesystem::create_directories(folder.PathOf("save"));
        std::filesystem::create_directories(folder.PathOf("game"));
        GameFiles_SetFolders(folder.PathOf("game").c_str(), folder.PathOf("game").c_str());
    }
    void TearDown() override {
        InputTest::TearDown();
        // Both file areas are reset here because the temporary folder they point to is destroyed
        // with the fixture, after this method has run.
        GameFiles_Reset();
        SaveArea_Reset();
    }

    // A file that cannot be opened gives an empty vector, so a missing recording fails the
    // caller's size check.
    std::vector<uint8_t> SavedBytes(const char* name) {
        std::ifstream in(folder.PathOf(std::string("save/") + name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    TempFolder folder{"input-recording"};
};

TEST_F(InputRecordingTest, RecordedFramesPlayBackAsTheyWere) {
    // Each Input_Update while recording writes one frame. The three updates below therefore make 3
    // * 3034 = 9102 bytes, and the file is closed before its bytes are read back.
    ASSERT_TRUE(InputRecording_Open(InputRecordingMode::Record, "session.rec"));
    Send(WindowMessageKind::MouseMove, 40, 30);
    Send(WindowMessageKind::KeyDown, 'A');
    Send(WindowMessageKind::Char, 'a');
    Input_Update();
    Send(WindowMessageKind::ButtonDown, 2);
    Input_Update();
    Send(WindowMessageKind::KeyUp, 'A');
    Send(WindowMessageKind::ButtonUp, 2);
    Send(WindowMessageKind::MouseWheel, 120);
    Input_Update();
    InputRecording_Close();
    const std::vector<uint8_t> recorded = SavedBytes("session.rec");
    ASSERT_EQ(recorded.size(), 3u * kInputFrameBytes);

    // Starting the input afresh and moving the pending mouse to 0, 0 removes the state left by
    // recording. The key, the text and the position 40, 30 seen below can then come only from the
    // file.
    StartInput();
    Window_SetPendingMouse(0, 0);
    ASSERT_TRUE(InputRecording_Open(InputRecordingMode::Playback, "session.rec"));
    Send(WindowMessageKind::KeyDown, 'Z');  // live input is ignored during playback
    Input_Update();
    EXPECT_TRUE(Input_KeyPressed('A'));
    EXPECT_FALSE(Input_KeyDown('Z'));
    EXPECT_STREQ(Input_GetKeyboardString(), "a");
    EXPECT_EQ(Input_MouseClientX(0), 40) << "device 0 follows the recorded position";
    EXPECT_EQ(Input_MouseClientY(0), 30);
    Input_Update();
    EXPECT_TRUE(Input_MousePressed(2, 0));
    EXPECT_FALSE(Input_KeyPressed('A'));
    Input_Update();
    EXPECT_TRUE(Input_KeyReleased('A'));
    EXPECT_TRUE(Input_MouseReleased(2, 0));
    EXPECT_TRUE(Input_WheelUp(0));
}

TEST_F(InputRecordingTest, TheEndKeepsHeldStateWhileEdgesClear) {
    // The key is held from frame 0 and the button from frame 1, both for longer than the two
    // frames written. The file thus ends while both are down.
    const std::vector<uint8_t> bytes = PlaybackScript().Hold('D', 0, 5).HoldButton(1, 1, 5).Bytes(2);
    folder.Write("game/held.rec", bytes);
    ASSERT_TRUE(InputRecording_Open(InputRecordingMode::Playback, "held.rec"));
    Input_Update();
    EXPECT_TRUE(Input_KeyPressed('D'));
    Input_Update();
    EXPECT_TRUE(Input_MousePressed(1, 0));
    // These updates run past the last frame. With nothing more to read, the held state is carried
    // on, while the pressed edges are cleared as in any other step.
    for (int32_t frame = 0; frame < 3; ++frame) {
        Input_Update();
        EXPECT_TRUE(Input_KeyDown('D'));
        EXPECT_TRUE(Input_MouseDown(1, 0));
        EXPECT_FALSE(Input_KeyPressed('D'));
        EXPECT_FALSE(Input_MousePressed(1, 0));
        EXPECT_EQ(Input_GetLastKey(), 'D');
    }
}

// io_clear in a played step loses that step's presses only: every step reads
// exactly the next frame, whatever the step before cleared.
TEST_F(InputRecordingTest, ClearingInAStepLeavesTheNextFramesWhole) {
    // One key is tapped in each frame, so a frame that was skipped or read twice would show the
    // wrong letter.
    folder.Write("game/clear.rec", PlaybackScript().Tap('E', 0).Tap('F', 1).Tap('G', 2).Bytes(3));
    ASSERT_TRUE(InputRecording_Open(InputRecordingMode::Playback, "clear.rec"));
    Input_Update();
    ASSERT_TRUE(Input_KeyPressed('E'));
    Input_ClearAll();
    EXPECT_FALSE(Input_KeyPressed('E'));
    EXPECT_EQ(Input_GetLastKey(), 0);
    Input_Update();
    EXPECT_TRUE(Input_KeyPressed('F'));
    EXPECT_EQ(Input_GetLastKey(), 'F');
    Input_Update();
    EXPECT_TRUE(Input_KeyPressed('G'));
    EXPECT_FALSE(Input_KeyPressed('F'));
}

TEST_F(InputRecordingTest, ACutOffTailIsTheEndOfTheFile) {
    std::vector<uint8_t> bytes = PlaybackScript().Tap('E', 0).Bytes(2);
    // Two frames are 6068 bytes; without the last 100, the second has only 2934 of its 3034.
    bytes.resize(bytes.size() - 100);
    folder.Write("game/cut.rec", bytes);
    ASSERT_TRUE(InputRecording_Open(InputRecordingMode::Playback, "cut.rec"));
    Input_Update();
    EXPECT_TRUE(Input_KeyPressed('E'));
    Input_Update();
    EXPECT_TRUE(Input_KeyDown('E')) << "the partial frame was not read";
    EXPECT_FALSE(Input_KeyReleased('E'));
}

TEST_F(InputRecordingTest, NamesOutsideTheAreasAreRefused) {
    // An absolute path outside the save and game folders is refused, as are an empty name and a
    // playback file that does not exist. A refused open leaves neither recording nor playback
    // running.
    EXPECT_FALSE(InputRecording_Open(InputRecordingMode::Record, "/etc/passwd-copy"));
    EXPECT_FALSE(InputRecording_Recording());
    EXPECT_FALSE(InputRecording_Open(InputRecordingMode::Playback, "missing.rec"));
    EXPECT_FALSE(InputRecording_Playing());
    EXPECT_FALSE(InputRecording_Open(InputRecordingMode::Record, ""));
}

}  // namespace
