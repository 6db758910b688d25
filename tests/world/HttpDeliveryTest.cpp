// HTTP results through the real asynchronous stage: the thread reaper, run
// before the walk, completes the record, the delivery raises Async 62 with
// the progress maps while the body arrives and then the final map.
#include "StepTestSupport.h"

#include "core/TaggedValue.h"
#include "files/JsonFunctions.h"
#include "net/HttpFunctions.h"
#include "net/HttpRequests.h"
#include "net/LoopbackHttpServer.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace steptest;

namespace {

constexpr int32_t kListener = 0;

// What one Async event carried, copied out while its map still existed.
struct Heard {
    double status;
    std::string text;  // "result" of a final map
};

// One listening instance notes each HTTP event it gets. The tests drive the asynchronous stage
// themselves, frame by frame, against a server in the same process.
class HttpDeliveryTest : public StepWorldTest {
protected:
    void SetUp() override {
        StepWorldTest::SetUp();
        CObjectType* listener = AddObject(kListener);
        Handle(listener, ev_other, kAsyncHttp, kUnitLogAndAct);
        BuildLists();
        Place(1, kListener);
        // The map has to be read inside the event. g_AsyncLoad names it only while the event runs
        // and is back at -1 after the stage.
        Action() = [this](CLiveInstance*, CLiveInstance*) { heard.push_back(Read(g_AsyncLoad)); };
    }

    void TearDown() override {
        // The HTTP layer is shut down before the world its events go to. The server, being a
        // member, is still up at this point.
        Http_Shutdown();
        StepWorldTest::TearDown();
    }

    static Heard Read(int32_t map) {
        // These starting values can't be mistaken for a reply: -999 is no status used here, and
        // "<no text>" differs from an empty body. A missing map or key therefore shows in the
        // failure message.
        Heard seen{-999, "<no text>"};
        CDS_Dictionary* dictionary = DsMap_Get(map);
        if (dictionary == nullptr) return seen;
        dictionary->ForEachPair([&](const KeyValuePair& pair) {
            // Leaves out just this pair and goes on with the next one.
            if (pair.key.Kind() != KIND_STRING) return;
            const std::string key = pair.key.str;
            if (key == "status") seen.status = pair.value.real;
            if (key == "result" && pair.value.Kind() == KIND_STRING) seen.text = pair.value.str;
        });
        return seen;
    }

    // Frames until a final map (status other than 1) has been heard.
    void RunUntilFinal() {
        // Each round sleeps 5 ms, so a download gets at least ten seconds before the test gives
        // up. The sleep gives the download thread time to work between frames.
        for (int frame = 0; frame < 2000; ++frame) {
            ProcessAsyncEvents();
            EXPECT_EQ(g_AsyncLoad, -1);
            // Status 1 marks progress. Any other status ends the wait, so a failed download is
            // returned at once and does not run into the time limit.
            if (!heard.empty() && heard.back().status != 1) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ADD_FAILURE() << "no final map";
    }

    std::vector<Heard> heard;
    LoopbackHttpServer server;
};

TEST_F(HttpDeliveryTest, ProgressMapsThenTheFinalMapReachTheAsyncEvent) {
    LoopbackHttpServer::Reply slow;
    // The body comes in two halves that add up to the announced 6 bytes. The pauses of 150 ms are
    // much longer than a 5 ms frame, so some frames run while the body is incomplete and can
    // report progress.
    slow.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\n", "abc", "def"};
    slow.pauseMs = 150;
    server.On("/slow", slow);
    CTaggedValue result = TaggedValue_Undefined();
    CTaggedValue url = TaggedValue_Undefined();
    TaggedValue_SetString(&url, server.Url("/slow").c_str());
    // Read before the request is made, so the id that the call returns can be compared with the
    // one that was due.
    const int32_t id = AsyncRequests_NextId();
    F_HttpGet(result, nullptr, nullptr, 1, &url);
    TaggedValue_Release(&url);
    EXPECT_EQ(result.real, id);
    RunUntilFinal();
    // At least one progress map and the final one. How many progress maps there are depends on
    // timing, so the exact number is left open.
    ASSERT_GE(heard.size(), 2u);
    // Leaves out the last entry, the final map. Writing i + 1 < size avoids subtracting from an
    // unsigned size.
    for (size_t i = 0; i + 1 < heard.size(); ++i) EXPECT_EQ(heard[i].status, 1) << i;
    EXPECT_EQ(heard.back().status, 0);
    EXPECT_EQ(heard.back().text, "abcdef");
    EXPECT_EQ(RequestList_Count(), 0);
    // The length of the map table is fetched so that each slot can be tried. None may still hold a
    // map, which shows that those made for the events were freed again.
    int32_t maps = 0;
    DsMap_Table().GetTable(&maps);
    for (int32_t map = 0; map < maps; ++map) EXPECT_FALSE(DsMap_Exists(map)) << map;
}

// The reaper runs before the list is walked: the frame whose stage reaps the
// finished thread also delivers its final map.
TEST_F(HttpDeliveryTest, AFinishedDownloadIsDeliveredInTheFrameItsThreadIsReaped) {
    server.On("/quick", LoopbackHttpServer::Response("200 OK", "", "done"));
    CTaggedValue result = TaggedValue_Undefined();
    CTaggedValue url = TaggedValue_Undefined();
    TaggedValue_SetString(&url, server.Url("/quick").c_str());
    F_HttpGet(result, nullptr, nullptr, 1, &url);
    TaggedValue_Release(&url);
    // No stage has run since the request, so nothing can have reaped the thread yet, even if the
    // download is already done.
    ASSERT_EQ(HttpThreads_Count(), 1);
    for (int frame = 0; frame < 2000 && HttpThreads_Count() > 0; ++frame) {
        ProcessAsyncEvents();
        // As long as the thread is still counted after the stage, at most progress may have been
        // heard.
        if (HttpThreads_Count() > 0) {
            EXPECT_TRUE(heard.empty() || heard.back().status == 1) << "a final map before its thread was reaped";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ASSERT_EQ(HttpThreads_Count(), 0) << "the download never finished";
    // The loop ended with the stage that brought the count to 0 and no other stage has run since.
    // What was heard last must have been delivered by that same stage at the latest.
    ASSERT_FALSE(heard.empty()) << "the reaping frame delivered nothing";
    EXPECT_EQ(heard.back().status, 0);
    EXPECT_EQ(heard.back().text, "done");
}

}  // namespace
