// Every writer that replaces a file in the save area keeps the last good copy
// when the disk is full: the file built-ins (text, binary, legacy, INI,
// file_copy's destination), the buffer saves (direct and asynchronous),
// ds_map_secure_save, the image writer behind the sprite, surface and
// background saves, and the high-score table. Each runs on a real full tmpfs
// over the save area and with the injected write error.
#include "FilesTestSupport.h"
#include "ds/AsyncRequests.h"
#include "ds/Buffer.h"
#include "ds/BufferAsync.h"
#include "ds/BufferHandles.h"
#include "ds/BufferFunctions.h"
#include "ds/DsMap.h"
#include "ds/DsResultMaps.h"
#include "files/HighScoreTable.h"
#include "graphics/PngEncode.h"
#include "support/FullDisk.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each helper writes one small file through the code under test and ignores the results. A test
// hands Run two such calls for the same path: the first makes the good file, the second tries to
// replace it. FullDisk_Run does the judging, so a helper needs no checks of its own beyond those
// that keep it from using a null pointer.
class ReplacementWritesTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        // The buffer and map built-ins are registered on top of what FilesTest sets up, because
        // the helpers below call them by name.
        RegisterBufferFunctions();
        RegisterDsMapFunctions();
    }
    // The buffers, maps and requests these writers made go with the test.
    void TearDown() override {
        // The injected fault is cleared first, so that neither the clean-up below nor the next
        // test meets a failing write.
        FileReplacement_SetFault(nullptr);
        RequestList_FreeAll();
        AsyncRequests_ResetIds();
        BufferAsync_Reset();
        Buffer_FreeAll();
        DsMap_ResetForTests();
        FilesTest::TearDown();
    }

    // Each call of the returned function gives the normal output and the errors since the call
    // before, because it empties both. It holds this, so it must not outlive the fixture.
    std::function<std::string()> Messages() {
        return [this] {
            std::string text = normal.text + TakeErrors();
            normal.text.clear();
            return text;
        };
    }
    // The case is taken by value because the message source is filled in here; the tests leave it
    // out of their braces. Save("") names the save area itself, the place that is made full.
    void Run(FullDiskCase c) {
        c.takeMessages = Messages();
        FullDisk_Run(c, Save(""));
    }
    double Real(const char* name, std::initializer_list<CallArg> arguments) { return Call(name, arguments).Real(); }

    void TextFile(const std::string& text) {
        const double id = Real("file_text_open_write", {"scores.txt"});
        Real("file_text_write_string", {id, text});
        Real("file_text_close", {id});
    }
    // The bytes are 0 to count - 1, so 8 and 12 bytes begin alike and differ in length. The count
    // must stay within 256 for each number to fit a byte.
    void BinaryFile(int32_t count) {
        const double id = Real("file_bin_open", {"data.bin", 1});
        for (int32_t i = 0; i < count; ++i) Real("file_bin_write_byte", {id, i});
        Real("file_bin_close", {id});
    }
    void LegacyFile(const std::string& text) {
        Real("file_open_write", {"legacy.txt"});
        Real("file_write_string", {text});
        Real("file_writeln", {});
        Real("file_close", {});
    }
    void IniFile(const std::string& value) {
        Real("ini_open", {"settings.ini"});
        Real("ini_write_string", {"audio", "volume", value});
        Real("ini_close", {});
    }
    void CopyOf(const std::string& contents) {
        // The source lies in the game area, so writing it does not depend on room in the save
        // area. Only the destination meets the full disk.
        WriteFile(Game("source.bin"), contents);
        Real("file_copy", {"source.bin", "copy.bin"});
    }
    // A fixed buffer of `size` zero bytes, saved whole.
    void BufferSave(int32_t size) {
        const double buffer = Real("buffer_create", {size, eBuffer_Fixed, 1});
        Real("buffer_save", {buffer, "buffer.bin"});
        Real("buffer_delete", {buffer});
    }
    void BufferSaveAsync(int32_t size) {
        const double buffer = Real("buffer_create", {size, eBuffer_Fixed, 1});
        Real("buffer_save_async", {buffer, "async.bin", 0, size});
        // The request is taken from the head of the list, so no older request may be waiting
        // there.
        HTTP_REQ_CONTEXT* request = RequestList_Head();
        ASSERT_NE(request, nullptr);
        // poll does the writing and process then builds the result map, whose handle it puts into
        // map. The helper destroys that map and removes the request itself, so that the next call
        // finds its own request at the head.
        request->poll(request);
        int32_t map = -1;
        request->process(request, request->userData, &map);
        DsMap_DestroyIndex(map);
        RequestList_Remove(request);
        Real("buffer_delete", {buffer});
    }
    void SecureMap(const std::string& value) {
        const double map = Real("ds_map_create", {});
        Real("ds_map_add", {map, "name", value});
        Real("ds_map_secure_save", {map, "secure.dat"});
        Real("ds_map_destroy", {map});
    }
    void Picture(uint8_t shade) {
        // Four opaque pixels of four bytes each, 2 by 2: red, green, blue and yellow, all at the
        // strength of shade. Another shade therefore gives another picture of the same size.
        const std::array<uint8_t, 16> pixels = {shade, 0, 0, 255, 0, shade, 0, 255, 0, 0, shade, 255, shade, shade, 0, 255};
        write_png_file("picture.png", pixels.data(), 2, 2);
    }
    void HighScores(int32_t score) {
        HighScore_Add("ANA", score);
        HighScore_SaveFile();
    }
};

TEST_F(ReplacementWritesTest, TheFileBuiltInsKeepTheOldFileOnAFullDisk) {
    // The old and new contents differ in length or in text in every case, so a file that was
    // partly overwritten cannot pass for the old one.
    Run({"file_text_open_write", Save("scores.txt"), [&] { TextFile("old 1 2 3"); }, [&] { TextFile("new 4 5 6 7"); }});
    Run({"file_bin_open", Save("data.bin"), [&] { BinaryFile(8); }, [&] { BinaryFile(12); }});
    Run({"file_open_write", Save("legacy.txt"), [&] { LegacyFile("old"); }, [&] { LegacyFile("newer"); }});
    Run({"ini_close", Save("settings.ini"), [&] { IniFile("0.5"); }, [&] { IniFile("0.75"); }});
    Run({"file_copy", Save("copy.bin"), [&] { CopyOf("first copy"); }, [&] { CopyOf("second, longer copy"); }});
}

TEST_F(ReplacementWritesTest, TheBufferAndMapSavesKeepTheOldFileOnAFullDisk) {
    Run({"buffer_save", Save("buffer.bin"), [&] { BufferSave(8); }, [&] { BufferSave(12); }});
    // The asynchronous save puts its file into the folder "default" of the save area, unlike
    // buffer_save above.
    Run({"buffer_save_async", Save("default/async.bin"), [&] { BufferSaveAsync(8); }, [&] { BufferSaveAsync(12); }});
    Run({"ds_map_secure_save", Save("secure.dat"), [&] { SecureMap("old"); }, [&] { SecureMap("a newer name"); }});
}

TEST_F(ReplacementWritesTest, ThePictureSavesAndTheHighScoresKeepTheOldFileOnAFullDisk) {
    Run({"write_png_file", Save("picture.png"), [&] { Picture(10); }, [&] { Picture(200); }});
    // The score table is shared by the process, so it is emptied before the case and again after
    // it.
    HighScore_Reset();
    int32_t score = 100;
    // The score rises by 10 on each call, 110 and then 120, so every save has a changed table to
    // write.
    Run({"hiscore.dat", Save("hiscore.dat"), [&] { HighScores(score += 10); }, [&] { HighScores(score += 10); }});
    HighScore_Reset();
}

// The asynchronous save also tells the game: the request's status is 0.
TEST_F(ReplacementWritesTest, AFailedAsynchronousSaveReportsFailureToTheGame) {
    const double buffer = Real("buffer_create", {4, eBuffer_Fixed, 1});
    Real("buffer_save_async", {buffer, "async.bin", 0, 4});
    HTTP_REQ_CONTEXT* request = RequestList_Head();
    ASSERT_NE(request, nullptr);
    {
        // The fault lasts only for this block. It covers poll, where the file is written, and is
        // gone before process reports the outcome.
        InjectedFullDisk full;
        request->poll(request);
    }
    int32_t map = -1;
    request->process(request, request->userData, &map);
    CTaggedValue key = TaggedValue_Undefined();
    TaggedValue_SetString(&key, "status");
    const KeyValuePair* status = DsMap_Get(map)->Find(&key);
    // The key owns its text and is released once the search is over. status points into the map,
    // so the map may be destroyed only after the value has been read.
    TaggedValue_Release(&key);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->value.real, 0.0);
    DsMap_DestroyIndex(map);
    RequestList_Remove(request);
    Real("buffer_delete", {buffer});
}

}  // namespace
