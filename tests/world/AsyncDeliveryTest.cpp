// The pending request list and the asynchronous stage: request records, posted
// results, progress events, the order of delivery, async_load around the
// events, and what is freed when.
#include "StepTestSupport.h"

#include "core/MemoryManager.h"
#include "ds/BufferHandles.h"

#include <string>
#include <vector>

using namespace steptest;

namespace {

using Lines = std::vector<std::string>;

// Object index passed to both AddObject and Place, so the instances in these tests share one type
// and the trace lines differ by instance id and sub number.
constexpr int32_t kLogger = 0;

// What the Async handlers saw in async_load.
struct Seen {
    // g_AsyncLoad copied while the handler ran. ProcessAsyncEvents puts the global back to -1, so
    // a look after the delivery would miss it.
    int32_t asyncLoad;
    // Text read from the map inside the handler, because the map is destroyed before
    // ProcessAsyncEvents returns. The default action of HandleAsync leaves it empty.
    std::string firstKeyText;
};
// At namespace scope so that the capture-free lambda in HandleAsync can reach it. It outlives a
// single test, which is why SetUp clears it.
std::vector<Seen> g_Seen;

class AsyncDeliveryTest : public StepWorldTest {
protected:
    void SetUp() override {
        StepWorldTest::SetUp();
        g_Seen.clear();
        logger = AddObject(kLogger);
    }

    // The logger handles the Async events given; its handlers note async_load.
    void HandleAsync(std::initializer_list<int32_t> subs) {
        for (int32_t sub : subs) Handle(logger, ev_other, sub, kUnitLogAndAct);
        BuildLists();
        // A test that needs more than the map index assigns Action() again after this call and
        // thereby replaces this lambda.
        Action() = [](CLiveInstance*, CLiveInstance*) { g_Seen.push_back({g_AsyncLoad, ""}); };
    }

    // Wraps the key in a temporary string value for the lookup and releases it whether or not a
    // pair was found. The result points into the dictionary's own pair, so it must not be used
    // once the map is destroyed. Null covers both a missing map and a missing key.
    static const CTaggedValue* MapValue(int32_t map, const char* key) {
        CDS_Dictionary* dictionary = DsMap_Get(map);
        if (dictionary == nullptr) return nullptr;
        CTaggedValue keyValue = TaggedValue_Undefined();
        TaggedValue_SetString(&keyValue, key);
        KeyValuePair* pair = dictionary->Find(&keyValue);
        TaggedValue_Release(&keyValue);
        return pair != nullptr ? &pair->value : nullptr;
    }

    // Gives -999 for a missing map, a missing key or a value that is not a real. No test expects
    // that number, so such a miss fails the comparison rather than crashing.
    static double MapReal(int32_t map, const char* key) {
        const CTaggedValue* value = MapValue(map, key);
        return value != nullptr && value->Kind() == KIND_REAL ? value->real : -999;
    }

    // The text counterpart of MapReal: the marker stands for a missing map or key, another kind,
    // or a null text.
    static std::string MapText(int32_t map, const char* key) {
        const CTaggedValue* value = MapValue(map, key);
        if (value == nullptr || value->Kind() != KIND_STRING || value->str == nullptr) return "<no text>";
        return value->str;
    }

    CObjectType* logger = nullptr;
};

TEST_F(AsyncDeliveryTest, ARecordStartsActiveAtTheHeadWithTheNextId) {
    AsyncRequests_ResetIds();
    auto* first = new HTTP_REQ_CONTEXT("http://a.example/x", 4, nullptr, nullptr, nullptr);
    // Shows the coming id without using it up: the record made on the next line still gets 1.
    EXPECT_EQ(AsyncRequests_NextId(), 1);
    auto* second = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(first->id, 0);
    EXPECT_EQ(second->id, 1);
    EXPECT_EQ(RequestList_Head(), second);
    // The constructor links the record in by itself, in front of the earlier one.
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(first->active, 1);
    EXPECT_EQ(first->state, kRequestStarted);
    EXPECT_EQ(first->httpStatus, 200);
    EXPECT_EQ(first->headerMap, -1);
    EXPECT_EQ(first->kind, 0);
    EXPECT_EQ(first->received, 0);
    EXPECT_EQ(first->contentLength, -1);
    EXPECT_EQ(first->poll, nullptr);
    EXPECT_STREQ(first->name, "http://a.example/x");
    ASSERT_NE(first->data, nullptr);
    EXPECT_EQ(first->dataSize, 4);
    // A fresh data block holds 0xFF in its bytes, not zeros.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(first->data[i], 0xFF);
    // A null name and a size of 0 leave both pointers null instead of pointing at empty blocks.
    EXPECT_EQ(second->name, nullptr);
    EXPECT_EQ(second->data, nullptr);
    EXPECT_EQ(RequestList_Count(), 2);
}

TEST_F(AsyncDeliveryTest, RemovingARecordNotInTheListLeavesItAlone) {
    auto* listed = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr);
    auto* outside = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr);
    // The constructor has already listed the record, so it is taken out by hand first. From here
    // on the test owns it and has to delete it.
    ASSERT_TRUE(RequestList_Unlink(outside));
    RequestList_Remove(outside);  // not in the list: not deleted
    EXPECT_EQ(RequestList_Count(), 1);
    // Made last, this record was the head and pointed at the listed one until Unlink cleared the
    // link.
    EXPECT_EQ(outside->next, nullptr);
    delete outside;
    RequestList_Remove(listed);
    EXPECT_EQ(RequestList_Count(), 0);
}

TEST_F(AsyncDeliveryTest, TheDestructorDestroysTheHeaderMap) {
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr);
    record->headerMap = DsMap_Create();
    // Copied first, since RequestList_Remove deletes the record and its headerMap can no longer be
    // read afterwards.
    const int32_t map = record->headerMap;
    RequestList_Remove(record);
    EXPECT_FALSE(DsMap_Exists(map));
}

TEST_F(AsyncDeliveryTest, TwoResultsOfOneFrameAreDeliveredInListOrderWithTheirMaps) {
    HandleAsync({kAsyncDialog, kAsyncDedov});
    Place(1, kLogger);
    // Both maps use the same key with different texts, so the text seen in a handler proves that
    // async_load named the map of its own event.
    const int32_t older = DsMap_CreateFromPairs(1, "event_type", 0.0, "older");
    const int32_t newer = DsMap_CreateFromPairs(1, "event_type", 0.0, "newer");
    AsyncEvent_Post(older, kAsyncDialog);
    AsyncEvent_Post(newer, kAsyncDedov);
    Action() = [&](CLiveInstance*, CLiveInstance*) {
        g_Seen.push_back({g_AsyncLoad, MapText(g_AsyncLoad, "event_type")});
    };

    EXPECT_EQ(g_AsyncLoad, -1);
    ProcessAsyncEvents();
    // The list runs from the newest record to the oldest.
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other69", "1 Other63"}));
    ASSERT_EQ(g_Seen.size(), 2u);
    EXPECT_EQ(g_Seen[0].asyncLoad, newer);
    EXPECT_EQ(g_Seen[0].firstKeyText, "newer");
    EXPECT_EQ(g_Seen[1].asyncLoad, older);
    EXPECT_EQ(g_Seen[1].firstKeyText, "older");
    EXPECT_EQ(g_AsyncLoad, -1);
    EXPECT_FALSE(DsMap_Exists(older));
    EXPECT_FALSE(DsMap_Exists(newer));
    EXPECT_EQ(RequestList_Count(), 0);
    // The records went with their first delivery, so a second pass finds nothing to send.
    ProcessAsyncEvents();
    EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(AsyncDeliveryTest, GameCodeMayDestroyTheMapDuringTheEvent) {
    HandleAsync({kAsyncSystemEvent});
    Place(1, kLogger);
    // Destroys the map that the delivery itself disposes of after the event. That later step has
    // to cope with the index being gone without reporting an error.
    Action() = [](CLiveInstance*, CLiveInstance*) { DsMap_DestroyIndex(g_AsyncLoad); };
    FatalErrorWatch errors;
    AsyncEvent_Post(DsMap_Create(), kAsyncSystemEvent);
    ProcessAsyncEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other75"}));
    EXPECT_TRUE(errors.console.text.empty()) << errors.console.text;
    EXPECT_EQ(RequestList_Count(), 0);
}

int32_t ProgressProcessCalls = 0;
// A process operation hands its map back through outMap and returns the number of the event to
// fire with it. The counter tells whether a record got as far as this call.
int32_t CountingProcess(HTTP_REQ_CONTEXT*, void*, int32_t* outMap) {
    ++ProgressProcessCalls;
    *outMap = DsMap_Create();
    return kAsyncHttp;
}

// A receiving record sends a progress event every frame; a completed record
// behind it restarts the walk, but the progress record is not sent its event
// twice in one frame.
TEST_F(AsyncDeliveryTest, AReceivingRecordSendsOneProgressEventPerFrame) {
    HandleAsync({kAsyncHttp, kAsyncDialog});
    Place(1, kLogger);
    // With the ids reset, the posted dialog result takes 0 and the download takes the 1 expected
    // in its progress map.
    AsyncRequests_ResetIds();
    AsyncEvent_Post(DsMap_Create(), kAsyncDialog);  // older: behind the download
    auto* download = new HTTP_REQ_CONTEXT("http://host.example/file", 0, &CountingProcess, nullptr, nullptr);
    download->state = kRequestReceiving;
    download->contentLength = 1000;
    download->received = 250;
    struct Progress {
        double id, status, contentLength, sizeDownloaded;
        std::string url;
    };
    std::vector<Progress> progress;
    Action() = [&](CLiveInstance*, CLiveInstance*) {
        // The dialog event runs the same action. Its map has none of the download keys and would
        // add an entry full of -999.
        if (g_EventContext.number != kAsyncHttp) return;
        progress.push_back({MapReal(g_AsyncLoad, "id"), MapReal(g_AsyncLoad, "status"),
                            MapReal(g_AsyncLoad, "contentLength"), MapReal(g_AsyncLoad, "sizeDownloaded"),
                            MapText(g_AsyncLoad, "url")});
    };
    ProgressProcessCalls = 0;

    ProcessAsyncEvents();
    // The download is newer and so comes first. Removing the finished dialog record restarts the
    // walk, which passes the download again without a second Other62.
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other62", "1 Other63"}));
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].id, 1);
    EXPECT_EQ(progress[0].status, 1);
    EXPECT_EQ(progress[0].contentLength, 1000);
    EXPECT_EQ(progress[0].sizeDownloaded, 250);
    EXPECT_EQ(progress[0].url, "http://host.example/file");
    EXPECT_EQ(ProgressProcessCalls, 0);  // progress maps are not the process operation's
    EXPECT_EQ(RequestList_Count(), 1);

    download->received = 600;
    ProcessAsyncEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other62"}));
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[1].sizeDownloaded, 600);

    // Completion ends the progress maps: the last Other62 carries the empty map from
    // CountingProcess, and the record is then removed. The action still adds a third entry, all
    // misses, which is not checked.
    download->state = kRequestComplete;
    ProcessAsyncEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other62"}));
    EXPECT_EQ(ProgressProcessCalls, 1);
    EXPECT_EQ(RequestList_Count(), 0);
    EXPECT_EQ(g_AsyncLoad, -1);
}

int32_t PollCalls = 0;

TEST_F(AsyncDeliveryTest, ActiveRecordsArePolledOncePerFrameAndInactiveOnesPassedOver) {
    HandleAsync({kAsyncDialog});
    Place(1, kLogger);
    auto* polled = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr);
    polled->poll = [](HTTP_REQ_CONTEXT*) { ++PollCalls; };
    AsyncEvent_Post(DsMap_Create(), kAsyncDialog);
    // Post returns the new record, so it can be switched off before the walk. From the head the
    // list now holds the inactive record, the deliverable one and the polled one, so the polled
    // one lies behind a removal.
    AsyncEvent_Post(DsMap_Create(), kAsyncDialog)->active = 0;
    PollCalls = 0;
    ProcessAsyncEvents();
    EXPECT_EQ(PollCalls, 1);
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other63"}));
    EXPECT_EQ(RequestList_Count(), 2);  // the polled record (still started) and the inactive one
}

int32_t CleanupCalls = 0;
// Hands out a map although its number, 59, fires nothing, so that the test can check that the map
// is destroyed all the same.
int32_t BelowAsyncProcess(HTTP_REQ_CONTEXT*, void*, int32_t* outMap) {
    *outMap = DsMap_Create();
    return kFirstAsyncEvent - 1;
}

TEST_F(AsyncDeliveryTest, ANumberBelow60DeliversNothingButTheRecordStillGoes) {
    // With a handler in place for 59, an empty trace means that the number was held back, not that
    // nobody listened.
    HandleAsync({59});
    Place(1, kLogger);
    CleanupCalls = 0;
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, &BelowAsyncProcess, [](HTTP_REQ_CONTEXT*) { ++CleanupCalls; },
                                        nullptr);
    record->state = kRequestComplete;
    // Without a process operation there is no map and no event, yet the cleanup runs and the
    // record is removed.
    auto* silent = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, [](HTTP_REQ_CONTEXT*) { ++CleanupCalls; }, nullptr);
    silent->state = kRequestComplete;
    ProcessAsyncEvents();
    EXPECT_TRUE(TakeTrace().empty());
    EXPECT_EQ(CleanupCalls, 2);
    EXPECT_EQ(RequestList_Count(), 0);
    int32_t count = 0;
    // The map's index stays inside BelowAsyncProcess, so the whole table is searched for a
    // survivor.
    DsMap_Table().GetTable(&count);
    for (int32_t map = 0; map < count; ++map) EXPECT_FALSE(DsMap_Exists(map)) << map;
}

TEST_F(AsyncDeliveryTest, AnInstanceMadeByAnAsyncHandlerDoesNotHearTheSameEvent) {
    HandleAsync({kAsyncSaveLoad});
    Place(1, kLogger);
    Action() = [this](CLiveInstance* self, CLiveInstance*) {
        // The test on the id keeps instance 2 from placing yet another one when it hears the
        // second event.
        if (self->id == 1) Place(2, kLogger);
    };
    AsyncEvent_Post(DsMap_Create(), kAsyncSaveLoad);
    ProcessAsyncEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other72"}));
    AsyncEvent_Post(DsMap_Create(), kAsyncSaveLoad);
    ProcessAsyncEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other72", "2 Other72"}));
}

TEST_F(AsyncDeliveryTest, OnlyTheAsyncNumbersOfThisRunnerAreFired) {
    std::vector<int32_t> subs;
    // 19 numbers have handlers and 13 are fired: 58, 59, 65, 66, 68 and 76 leave no trace.
    for (int32_t sub = 58; sub <= 76; ++sub) subs.push_back(sub);
    for (int32_t sub : subs) Handle(logger, ev_other, sub);
    BuildLists();
    Place(1, kLogger);
    for (int32_t sub : subs) FireAsyncEvent(sub);
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other60", "1 Other61", "1 Other62", "1 Other63", "1 Other64", "1 Other67",
                                  "1 Other69", "1 Other70", "1 Other71", "1 Other72", "1 Other73", "1 Other74",
                                  "1 Other75"}));
}

// Handlers that ask for another room do not stop the delivery: there is no
// room-change guard here.
TEST_F(AsyncDeliveryTest, AsyncEventsRunWhileARoomChangeIsPending) {
    HandleAsync({kAsyncDialog});
    Place(1, kLogger);
    Place(2, kLogger);
    New_Room = 3;
    FireAsyncEvent(kAsyncDialog);
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other63", "2 Other63"}));
}

TEST_F(AsyncDeliveryTest, APostedBufferIsFreedAfterTheDelivery) {
    HandleAsync({kAsyncAudioRecording});
    Place(1, kLogger);
    const int32_t recorded = Buffer_Create(64, eBuffer_Grow, 1);
    // A bystander that is not posted, to show that the delivery frees no more than the buffer it
    // was given.
    const int32_t kept = Buffer_Create(8, eBuffer_Grow, 1);
    ASSERT_NE(Buffer_Get(recorded), nullptr);
    std::vector<bool> bufferDuringEvent;
    Action() = [&](CLiveInstance*, CLiveInstance*) { bufferDuringEvent.push_back(Buffer_Get(recorded) != nullptr); };
    // Posted first and so delivered second. The plain result runs before it, and both events still
    // find the buffer.
    AsyncEvent_PostWithBuffer(DsMap_Create(), recorded, kAsyncAudioRecording);
    AsyncEvent_Post(DsMap_Create(), kAsyncAudioRecording);
    ProcessAsyncEvents();
    EXPECT_EQ(TakeTrace(), (Lines{"1 Other73", "1 Other73"}));
    EXPECT_EQ(bufferDuringEvent, (std::vector<bool>{true, true}));  // freed only after its own event
    EXPECT_EQ(Buffer_Get(recorded), nullptr);
    EXPECT_NE(Buffer_Get(kept), nullptr);
    Buffer_FreeAll();
}

TEST_F(AsyncDeliveryTest, RecordsLeftAtTheEndAreCleanedUpAndFreed) {
    // A map table an earlier test left is not this test's to count.
    DsMap_ResetForTests();
    // Counted after the reset, with no map table allocated by earlier tests in the number. The
    // second reset below gives back what DsMap_Create took, so the two counts can be compared.
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    const int32_t map = DsMap_Create();
    AsyncEvent_Post(map, kAsyncDialog);
    // A started record that has not completed. RequestList_FreeAll has to release its name and its
    // 16 data bytes as well.
    new HTTP_REQ_CONTEXT("pending", 16, nullptr, nullptr, nullptr);
    RequestList_FreeAll();
    EXPECT_EQ(RequestList_Head(), nullptr);
    EXPECT_FALSE(DsMap_Exists(map));
    DsMap_ResetForTests();
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
}

}  // namespace
