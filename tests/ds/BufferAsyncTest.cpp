/*
 * Runs the asynchronous buffer saves and loads by calling the built-ins by name and then playing
 * the delivery step by hand. A call made outside a group puts a request on the request list at
 * once, while calls inside a group are held until the group ends and then share one request.
 * DeliverNewest completes the request at the head of the list, copies out what its async_load map
 * says and drops both. So a test calls first, delivers second and looks at files or buffers last.
 * Requests a test leaves undelivered are freed by the base fixture's teardown.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "BufferBuiltinTestSupport.h"
#include "ds/DsResultMaps.h"

using namespace buffer_builtin_test;

namespace {

// What the step's asynchronous delivery makes of a request: its event number
// and the three entries of its async_load map.
struct Delivered {
    // The tests expect a status of 0 or 1 and a map of three entries, so the -1 defaults make an
    // early return from DeliverNewest fail those comparisons instead of passing for a failed load.
    int32_t sub = -1;
    int32_t mapSize = -1;
    double id = -1;
    double status = -1;
    double error = -1;
};

// Gives -999 when the key is missing or holds something other than a real, a value no test
// expects. The map itself must exist, since the result of DsMap_Get is used unchecked;
// DeliverNewest calls this only after finding the dictionary.
double MapReal(int32_t map, const char* key) {
    CTaggedValue keyValue = TaggedValue_Undefined();
    TaggedValue_SetString(&keyValue, key);
    const KeyValuePair* pair = DsMap_Get(map)->Find(&keyValue);
    // The key is only needed for the lookup, and releasing it here keeps its string out of the
    // fixture's leak count. The pair found belongs to the map and is still readable.
    TaggedValue_Release(&keyValue);
    if (pair == nullptr || pair->value.kind != KIND_REAL) return -999;
    return pair->value.real;
}

class BufferAsyncTest : public BufferBuiltinFixture {
protected:
    // The cast is unchecked, so it holds only while the head of the list is a save or load
    // request. With an empty list it gives null, which is why several tests assert the count
    // first.
    static ASYNC_SAVE_LOAD_REQ_CONTEXT* Newest() {
        return static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(RequestList_Head());
    }

    // Polls the newest request as the delivery does, takes its map, and removes
    // the request and the map again.
    static Delivered DeliverNewest() {
        Delivered delivered;
        HTTP_REQ_CONTEXT* record = RequestList_Head();
        if (record == nullptr) {
            // The ASSERT macros return without a value and cannot be used in a function that
            // returns a Delivered, so failures are recorded here and the function returns by
            // itself.
            ADD_FAILURE() << "no request";
            return delivered;
        }
        EXPECT_NE(record->poll, nullptr);
        EXPECT_EQ(record->state.load(), kRequestStarted);
        // A single poll has to take the request from started to complete; there is no loop that
        // waits for it.
        if (record->poll != nullptr) record->poll(record);
        EXPECT_EQ(record->state.load(), kRequestComplete);
        int32_t map = -1;
        delivered.sub = record->process(record, record->userData, &map);
        if (CDS_Dictionary* dictionary = DsMap_Get(map)) {
            delivered.mapSize = dictionary->Size();
            delivered.id = MapReal(map, "id");
            delivered.status = MapReal(map, "status");
            delivered.error = MapReal(map, "error");
            // The three values were copied out as plain numbers, so the result stays usable once
            // the map is gone.
            DsMap_DestroyIndex(map);
        } else {
            ADD_FAILURE() << "no async_load map";
        }
        // Removing the head makes the request before it the newest, so a second DeliverNewest call
        // reaches the older one.
        RequestList_Remove(record);
        return delivered;
    }

    // The path includes the group's folder, as in "slot1/a.bin". That folder is created first
    // because opening a file for writing does not create it, and WriteWholeFile would not report
    // the failure.
    void WriteSaved(const std::string& relative, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(std::filesystem::path(SavePath(relative)).parent_path());
        WriteWholeFile(SavePath(relative), bytes);
    }
};

TEST_F(BufferAsyncTest, SaveOutsideAGroupIsARequestOfItsOwnInTheDefaultFolder) {
    const int32_t handle = CreateHolding(Bytes("hello"));
    // Reading the next id does not use it up: the request made by the following call gets this
    // same number.
    const int32_t expectedId = AsyncRequests_NextId();
    EXPECT_TRUE(Call("buffer_save_async", {handle, "slot.sav", 0, 5}).IsReal(expectedId));
    ASSERT_EQ(RequestList_Count(), 1);
    ASYNC_SAVE_LOAD_REQ_CONTEXT* request = Newest();
    EXPECT_EQ(request->id, expectedId);
    EXPECT_EQ(request->isSave, 1);
    EXPECT_EQ(request->fromGroup, 0);
    EXPECT_STREQ(request->folder, "default");
    EXPECT_EQ(ReadWholeFile(SavePath("default/slot.sav")), std::nullopt) << "the file waits for the delivery";

    // The bytes were taken when the call was made.
    Call("buffer_poke", {handle, 0, eType_U8, 'J'});
    const Delivered delivered = DeliverNewest();
    EXPECT_EQ(delivered.sub, 72);
    EXPECT_EQ(delivered.mapSize, 3);
    EXPECT_EQ(delivered.id, expectedId);
    EXPECT_EQ(delivered.status, 1);
    EXPECT_EQ(delivered.error, 0);
    // A save that read the buffer only at delivery would have written "Jello" here, because of the
    // poke above.
    EXPECT_EQ(ReadWholeFile(SavePath("default/slot.sav")), Bytes("hello"));
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(BufferAsyncTest, EachRequestTakesTheNextId) {
    const int32_t handle = CreateHolding(Bytes("ab"));
    const int32_t first = AsyncRequests_NextId();
    EXPECT_TRUE(Call("buffer_save_async", {handle, "one", 0, 1}).IsReal(first));
    EXPECT_TRUE(Call("buffer_load_async", {handle, "one", 0, 1}).IsReal(first + 1));
    EXPECT_EQ(RequestList_Count(), 2);
    // The load is delivered before the save that would create "one", so only the ids are compared
    // and not the status.
    EXPECT_EQ(DeliverNewest().id, first + 1) << "the list runs from the newest request";
    EXPECT_EQ(DeliverNewest().id, first);
}

// One range passed to the save, with the text the file should hold afterwards.
struct ClipCase {
    int32_t offset;
    int32_t size;
    const char* saved;
};

// The buffer holds 8 bytes. Offset 6 with size 100 leaves 2 bytes, "gh". Offset -3 becomes 0 while
// the size stays 2, giving "ab" and not an empty range. Size -1 means up to the end, so offset 2
// gives "cdefgh". Offset 20 lies past the end and leaves nothing to save.
TEST_F(BufferAsyncTest, TheSavedRangeIsClippedToTheBuffer) {
    const int32_t handle = CreateHolding(Bytes("abcdefgh"));
    const ClipCase cases[] = {
        {6, 100, "gh"}, {-3, 2, "ab"}, {2, -1, "cdefgh"}, {20, 5, ""}, {0, 8, "abcdefgh"}, {3, 0, ""},
    };
    for (const ClipCase& c : cases) {
        Call("buffer_save_async", {handle, "clip.bin", c.offset, c.size});
        EXPECT_EQ(DeliverNewest().status, 1);
        // An empty range still has to produce a file: a missing one would read as nullopt, not as
        // an empty vector. All cases write the same name, so a shorter save must also replace the
        // longer file before it.
        EXPECT_EQ(ReadWholeFile(SavePath("default/clip.bin")), Bytes(c.saved)) << c.offset << " " << c.size;
    }
}

TEST_F(BufferAsyncTest, SaveAndLoadCheckTheHandleWhenCalled) {
    const int32_t deleted = Create(4, eBuffer_Fixed, 1);
    Call("buffer_delete", {deleted});
    for (const char* name : {"buffer_save_async", "buffer_load_async"}) {
        // A handle whose buffer was deleted, a negative one and one beyond the buffers created
        // here must all be refused at the call, before a request exists.
        for (const int32_t handle : {deleted, -1, 1000}) {
            EXPECT_TRUE(Call(name, {handle, "x.bin", 0, 4}).IsReal(-1.0)) << name;
            EXPECT_NE(TakeErrors().find("Illegal Buffer Index"), std::string::npos) << name;
        }
    }
    EXPECT_EQ(RequestList_Count(), 0);
}

TEST_F(BufferAsyncTest, LoadsInAGroupRunNewestFirstFromTheGroupFolder) {
    WriteSaved("slot1/a.bin", Bytes("AAAA"));
    WriteSaved("slot1/b.bin", Bytes("BB"));
    // The four dots make the load order visible. Newest first, b.bin gives "BB.." and a.bin then
    // gives "AAAA"; in the order of the calls the result would be "BBAA".
    const int32_t handle = CreateHolding(std::vector<uint8_t>(4, '.'), eBuffer_Fixed);
    Call("buffer_async_group_begin", {"slot1"});
    EXPECT_TRUE(BufferAsync_GroupOpen());
    // Inside a group -1 only means that no request exists yet; unlike the refused calls elsewhere,
    // this load is kept for the group's end.
    EXPECT_TRUE(Call("buffer_load_async", {handle, "a.bin", 0, -1}).IsReal(-1.0));
    EXPECT_TRUE(Call("buffer_load_async", {handle, "b.bin", 0, -1}).IsReal(-1.0));
    EXPECT_EQ(RequestList_Count(), 0) << "a group makes its request at its end";
    const int32_t expectedId = AsyncRequests_NextId();
    EXPECT_TRUE(Call("buffer_async_group_end", {}).IsReal(expectedId));
    EXPECT_FALSE(BufferAsync_GroupOpen());
    ASSERT_EQ(RequestList_Count(), 1);
    EXPECT_EQ(Newest()->isSave, 0);
    EXPECT_EQ(Newest()->fromGroup, 1);
    EXPECT_STREQ(Newest()->folder, "slot1");
    const Delivered delivered = DeliverNewest();
    EXPECT_EQ(delivered.id, expectedId);
    EXPECT_EQ(delivered.status, 1);
    // b.bin, the later call, is loaded first; a.bin then covers it.
    EXPECT_EQ(BytesOf(Buffer_Get(handle)), Bytes("AAAA"));
}

TEST_F(BufferAsyncTest, SavesInAGroupLandInTheGroupFolder) {
    const int32_t handle = CreateHolding(Bytes("0123456789"));
    Call("buffer_async_group_begin", {"profile"});
    Call("buffer_save_async", {handle, "head.bin", 0, 3});
    // The backslash counts as a folder separator, and the save creates the "sub" folder itself.
    Call("buffer_save_async", {handle, "sub\\tail.bin", 7, 3});
    Call("buffer_async_group_end", {});
    EXPECT_EQ(DeliverNewest().status, 1);
    EXPECT_EQ(ReadWholeFile(SavePath("profile/head.bin")), Bytes("012"));
    EXPECT_EQ(ReadWholeFile(SavePath("profile/sub/tail.bin")), Bytes("789"));
}

TEST_F(BufferAsyncTest, ALoadMayGrowTheBufferWhateverItsKind) {
    WriteSaved("default/five.bin", Bytes("12345"));
    const int32_t fixed = CreateHolding(Bytes("ab"), eBuffer_Fixed);
    Call("buffer_load_async", {fixed, "five.bin", 1, -1});
    EXPECT_EQ(DeliverNewest().status, 1);
    // Five bytes loaded at offset 1 need 1 + 5 = 6 bytes, so the two-byte buffer grows to 6
    // although it is of the fixed kind. Byte 0 lies before the offset and keeps its "a".
    EXPECT_EQ(BytesOf(Buffer_Get(fixed)), Bytes("a12345"));

    const int32_t partial = CreateHolding(Bytes("ab"), eBuffer_Fixed);
    Call("buffer_load_async", {partial, "five.bin", 0, 3});
    DeliverNewest();
    EXPECT_EQ(BytesOf(Buffer_Get(partial)), Bytes("123")) << "the size counts the bytes loaded";
}

TEST_F(BufferAsyncTest, ALoadFindsTheGamesOwnFileWhenTheSaveAreaHasNone) {
    // The fixture makes the game folder the working folder, and the file is put only there, under
    // the same "default" folder name a load outside a group uses.
    std::filesystem::create_directories(GamePath("default"));
    WriteWholeFile(GamePath("default/shipped.bin"), Bytes("xyz"));
    const int32_t handle = Create(3, eBuffer_Fixed, 1);
    Call("buffer_load_async", {handle, "shipped.bin", 0, -1});
    EXPECT_EQ(DeliverNewest().status, 1);
    EXPECT_EQ(BytesOf(Buffer_Get(handle)), Bytes("xyz"));
}

TEST_F(BufferAsyncTest, ABufferDeletedBeforeItsLoadRunsFailsTheRequestWithoutTouchingMemory) {
    WriteSaved("default/data.bin", Bytes("DATA"));
    const int32_t handle = Create(4, eBuffer_Grow, 1);
    Call("buffer_load_async", {handle, "data.bin", 0, -1});
    Call("buffer_delete", {handle});
    EXPECT_EQ(DeliverNewest().status, 0);

    // A new buffer in the same slot is a different buffer: it is left alone.
    EXPECT_EQ(Create(4, eBuffer_Grow, 1), handle);
    Call("buffer_load_async", {handle, "data.bin", 0, -1});
    Call("buffer_delete", {handle});
    // The slot is used again, so the new buffer has the same handle as the deleted one. The handle
    // alone therefore cannot tell the request that its buffer is gone.
    EXPECT_EQ(Create(4, eBuffer_Grow, 1), handle);
    EXPECT_EQ(DeliverNewest().status, 0);
    // The new buffer's four bytes are still zero; a load that went by the handle would have left
    // "DATA" in them.
    EXPECT_EQ(BytesOf(Buffer_Get(handle)), std::vector<uint8_t>(4, 0));
}

TEST_F(BufferAsyncTest, MissingOrRefusedFilesCompleteWithStatusZero) {
    WriteSaved("default/there.bin", Bytes("ok"));
    const int32_t handle = Create(4, eBuffer_Grow, 1);
    Call("buffer_async_group_begin", {"default"});
    Call("buffer_load_async", {handle, "there.bin", 0, -1});
    // This later call is tried first, so its failure must not stop there.bin from loading after
    // it. One missing file is enough to give the whole request status 0.
    Call("buffer_load_async", {handle, "missing.bin", 0, -1});
    Call("buffer_async_group_end", {});
    const Delivered delivered = DeliverNewest();
    EXPECT_EQ(delivered.sub, 72);
    EXPECT_EQ(delivered.status, 0);
    EXPECT_EQ(BytesOf(Buffer_Get(handle)), (std::vector<uint8_t>{'o', 'k', 0, 0})) << "the other file still loads";

    // ".." folds lexically; climbing above the root of the machine ends there.
    std::string name;
    // Forty steps up are far more than the save path has folders, so the name folds to
    // "/escape.bin", which is the name the refusal prints.
    for (int i = 0; i < 40; ++i) name += "../";
    Call("buffer_save_async", {handle, name + "escape.bin", 0, 2});
    EXPECT_EQ(DeliverNewest().status, 0);
    EXPECT_EQ(ReadWholeFile("/escape.bin"), std::nullopt);
    EXPECT_NE(TakeOutput().find("Error! not allowing save with filename '/escape.bin'"), std::string::npos);
}

TEST_F(BufferAsyncTest, GroupEndNeedsAnOpenGroupWithContent) {
    EXPECT_TRUE(Call("buffer_async_group_end", {}).IsReal(-1.0));
    EXPECT_NE(TakeErrors().find("no matching buffer_group_begin"), std::string::npos);
    Call("buffer_async_group_begin", {"empty"});
    EXPECT_TRUE(Call("buffer_async_group_end", {}).IsReal(-1.0));
    EXPECT_NE(TakeErrors().find("no content in group to save"), std::string::npos);
    EXPECT_FALSE(BufferAsync_GroupOpen()) << "the group is closed all the same";
    EXPECT_EQ(RequestList_Count(), 0);
    // Both reports are ordinary errors: neither reached the exit hook, so no ForgetFatalError is
    // needed here.
    EXPECT_FALSE(s_exitStatus.has_value());
}

TEST_F(BufferAsyncTest, OnlyOneGroupIsOpenAtATime) {
    Call("buffer_async_group_begin", {"first"});
    Call("buffer_async_group_begin", {"second"});
    EXPECT_NE(TakeErrors().find("only one buffer group at a time"), std::string::npos);
    ASSERT_TRUE(s_exitStatus.has_value()) << "raised as a run-time error";
    // The refused second begin left the error state set to abort. It is reset before the group is
    // used further, and the first group is still open at this point.
    ForgetFatalError();
    const int32_t handle = CreateHolding(Bytes("x"));
    Call("buffer_save_async", {handle, "f.bin", 0, 1});
    Call("buffer_async_group_end", {});
    // The refused name did not replace the first group's folder.
    EXPECT_STREQ(Newest()->folder, "first");
}

TEST_F(BufferAsyncTest, GroupNamesWithWhitespaceOrSlashesAreRefused) {
    for (const char* name : {"a b", "a\tb", "a\rb", "a\nb", "a/b", "a\\b", "/"}) {
        Call("buffer_async_group_begin", {name});
        EXPECT_NE(TakeErrors().find("Group name should not contain whitespace or slash characters."),
                  std::string::npos)
            << name;
        EXPECT_FALSE(BufferAsync_GroupOpen()) << name;
    }
    // A bad character is reported without raising a run-time error, unlike opening a second group.
    EXPECT_FALSE(s_exitStatus.has_value());
    Call("buffer_async_group_begin", {5});
    EXPECT_FALSE(BufferAsync_GroupOpen()) << "a name that is no text opens nothing";
    ForgetFatalError();
}

TEST_F(BufferAsyncTest, SavesAndLoadsDoNotMixInOneGroup) {
    const int32_t handle = CreateHolding(Bytes("abc"));
    Call("buffer_async_group_begin", {"mixed"});
    Call("buffer_save_async", {handle, "s.bin", 0, 3});
    EXPECT_TRUE(Call("buffer_load_async", {handle, "s.bin", 0, 3}).IsReal(-1.0));
    EXPECT_NE(TakeErrors().find("mixing async save and loads in the same group"), std::string::npos);
    ASSERT_TRUE(s_exitStatus.has_value());
    ForgetFatalError();
    Call("buffer_async_group_end", {});
    ASSERT_EQ(RequestList_Count(), 1);
    EXPECT_EQ(Newest()->isSave, 1);
    // The entries form a linked list, so a null next pointer on the first one proves that the
    // group holds the save alone.
    EXPECT_EQ(Newest()->entries->next, nullptr) << "the load was not added";
    DeliverNewest();

    // The name may be used again because the first group has ended. This half mixes in the other
    // order: the load sets the group's kind and the save is refused.
    Call("buffer_async_group_begin", {"mixed"});
    Call("buffer_load_async", {handle, "s.bin", 0, 3});
    Call("buffer_save_async", {handle, "s.bin", 0, 3});
    EXPECT_NE(TakeErrors().find("mixing async save and loads in the same group"), std::string::npos);
    ForgetFatalError();
    Call("buffer_async_group_end", {});
    EXPECT_EQ(Newest()->isSave, 0);
}

TEST_F(BufferAsyncTest, GroupOptionsAreStored) {
    // The returned number does not tell whether an option was stored: the first three give 1 and
    // the next two give 0, yet all five values are found below. An unknown name gives 0 as well.
    EXPECT_TRUE(Call("buffer_async_group_option", {"subtitle", "Saving"}).IsReal(1.0));
    EXPECT_TRUE(Call("buffer_async_group_option", {"slottitle", "Slot 1"}).IsReal(1.0));
    EXPECT_TRUE(Call("buffer_async_group_option", {"showdialog", 1}).IsReal(1.0));
    EXPECT_TRUE(Call("buffer_async_group_option", {"savepadindex", 3}).IsReal(0.0));
    EXPECT_TRUE(Call("buffer_async_group_option", {"saveslotsize", 65536}).IsReal(0.0));
    BufferAsyncOptions options = BufferAsync_Options();
    EXPECT_STREQ(options.subtitle, "Saving");
    EXPECT_STREQ(options.slotTitle, "Slot 1");
    EXPECT_TRUE(options.showDialog);
    EXPECT_EQ(options.savePadIndex, 3);
    EXPECT_EQ(options.saveSlotSize, 65536);
    Call("buffer_async_group_option", {"showdialog", 0});
    Call("buffer_async_group_option", {"subtitle", "Again"});
    // The options are held here as a copy, so they must be fetched again to see the changes; the
    // text pointers in the earlier copy belong to the earlier state.
    options = BufferAsync_Options();
    EXPECT_FALSE(options.showDialog);
    EXPECT_STREQ(options.subtitle, "Again");

    EXPECT_TRUE(Call("buffer_async_group_option", {"SubTitle", "x"}).IsReal(0.0)) << "names compare exactly";
    EXPECT_NE(TakeOutput().find("unknown option SubTitle passed to F_BUFFER_Async_Group_Option\n"),
              std::string::npos);
    // An unknown option is reported on the normal console only, so the error console stays empty.
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(BufferAsyncTest, TemprlocOpensOnlyFoldersInsideTheTemporaryFolder) {
    const std::string temporary = std::filesystem::temp_directory_path().string();
    std::string pattern = temporary + "/trv2-temprloc-XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern holds the real folder name from
    // here on.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern;
    const std::string target = folder + "/picked.bin";

    EXPECT_EQ(GameFiles_ResolveWrite(target.c_str()), nullptr) << "closed before the option";
    // Discards anything the refusal printed, so that the later checks see only what the option
    // calls print.
    TakeOutput();
    Call("buffer_async_group_option", {"temprloc", folder});
    char* resolved = GameFiles_ResolveWrite(target.c_str());
    ASSERT_NE(resolved, nullptr);
    EXPECT_STREQ(resolved, target.c_str());
    // The resolved path is a block the caller owns; without this the fixture's leak check would
    // fail.
    MemoryManager_FreeBlock(resolved);
    const int32_t handle = CreateHolding(Bytes("kept"));
    // The opened folder also serves the plain buffer_save with a full path, not just asynchronous
    // requests.
    Call("buffer_save", {handle, target});
    EXPECT_EQ(ReadWholeFile(target), Bytes("kept"));

    Call("buffer_async_group_option", {"temprloc", "relative/folder"});
    EXPECT_NE(TakeOutput().find("is not a folder inside the temporary folder"), std::string::npos);
    // Each path fails in its own way. With a temporary folder of "/tmp" they are "/etc", which is
    // elsewhere; "/tmp/../etc", which starts inside but folds out; and "/tmpx", which shares the
    // leading text without being inside.
    for (const std::string& outside : {std::string("/etc"), temporary + "/../etc", temporary + "x"}) {
        Call("buffer_async_group_option", {"temprloc", outside});
        EXPECT_NE(TakeOutput().find("is not a folder inside the temporary folder"), std::string::npos) << outside;
        char* refused = GameFiles_ResolveWrite((outside + "/f.bin").c_str());
        EXPECT_EQ(refused, nullptr) << outside;
        // There is a block to free only if the check above failed; freeing it keeps that failure
        // from also showing up as a leak.
        MemoryManager_FreeBlock(refused);
    }
    // This folder is not one of the fixture's two, so the test has to remove it itself.
    RemoveTree(folder);
}

TEST_F(BufferAsyncTest, PostedResultsFreeTheirBufferThroughTheTable) {
    const int32_t handle = Create(16, eBuffer_Grow, 1);
    HTTP_REQ_CONTEXT* record = AsyncEvent_PostWithBuffer(-1, handle, 73);
    // The cleanup works from the record, so it runs before the record is removed. Looking the
    // handle up afterwards gives null, which shows that the table entry was cleared too and no
    // stale pointer is left.
    PostedEvent_Cleanup(record);
    EXPECT_EQ(Buffer_Get(handle), nullptr);
    RequestList_Remove(record);
}

TEST_F(BufferAsyncTest, PendingWorkOfAnUnfinishedGroupIsFreedOnReset) {
    const int32_t handle = CreateHolding(Bytes("abc"));
    Call("buffer_async_group_begin", {"unfinished"});
    Call("buffer_save_async", {handle, "a.bin", 0, 3});
    Call("buffer_async_group_option", {"subtitle", "text"});
    // The group holds a pending save and an option text at this point. The teardown resets again,
    // so a second reset with nothing pending has to work as well.
    BufferAsync_Reset();
    EXPECT_FALSE(BufferAsync_GroupOpen());
    EXPECT_EQ(BufferAsync_Options().subtitle, nullptr);
    EXPECT_TRUE(Call("buffer_async_group_end", {}).IsReal(-1.0));
    EXPECT_NE(TakeErrors().find("no matching buffer_group_begin"), std::string::npos);
}

}  // namespace
