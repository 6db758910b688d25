// HTTP requests end to end against a loopback server: the final maps, the
// header map, the eight-thread limit, the request bodies, the file and buffer
// forms, progress while a body arrives, failures and shutdown.
#include "HttpTestSupport.h"
#include "LoopbackHttpServer.h"

#include "ds/DsResultMaps.h"

#include <fstream>
#include <iterator>

using namespace httptest;

namespace {

class HttpRequestsTest : public HttpFixture {
protected:
    LoopbackHttpServer server;
};

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(HttpRequestsTest, AGetDeliversTheBodyAsTextUpToItsFirstZeroByte) {
    server.On("/text", LoopbackHttpServer::Response("200 OK", "", std::string("ab\0cd", 5)));
    const double id = Call("http_get", {server.Url("/text?x=1")});
    EXPECT_EQ(id, 0);
    const Final& result = Await(0);
    EXPECT_EQ(result.sub, 62);
    EXPECT_EQ(result.Real("id"), 0);
    EXPECT_EQ(result.Text("url"), server.Url("/text?x=1"));
    EXPECT_EQ(result.Text("result"), "ab");
    EXPECT_EQ(result.Real("status"), 0);
    EXPECT_EQ(result.Real("http_status"), 200);
    EXPECT_GE(result.Real("response_headers"), 0);
    EXPECT_EQ(result.headers.at("Content-Length").text, "5");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    EXPECT_EQ(server.Requests()[0].path, "/text?x=1");
}

TEST_F(HttpRequestsTest, AnEmptyBodyIsAFailedResultWhateverTheStatus) {
    server.On("/empty", LoopbackHttpServer::Response("200 OK", "", ""));
    server.On("/gone", LoopbackHttpServer::Response("404 Not Found", "", "no such page"));
    Call("http_get", {server.Url("/empty")});
    Call("http_get", {server.Url("/gone")});
    EXPECT_EQ(Await(0).Real("status"), -1);
    EXPECT_EQ(Await(0).Real("http_status"), 200);
    EXPECT_EQ(Await(0).Text("result"), "");
    EXPECT_EQ(Await(1).Real("status"), 0);
    EXPECT_EQ(Await(1).Real("http_status"), 404);
    EXPECT_EQ(Await(1).Text("result"), "no such page");
}

TEST_F(HttpRequestsTest, ARepeatedResponseHeaderKeepsItsFirstValue) {
    server.On("/twice", LoopbackHttpServer::Response("200 OK", "X-Twice: first\r\nX-Twice: second\r\nX-Sep: a: b\r\n",
                                                     "x"));
    Call("http_get", {server.Url("/twice")});
    const Final& result = Await(0);
    EXPECT_EQ(result.headers.at("X-Twice").text, "first");
    EXPECT_EQ(result.headers.at("X-Sep").text, "a: b");
    // The header map belongs to the record and goes with it.
    EXPECT_EQ(DsMap_Get(static_cast<int32_t>(result.Real("response_headers"))), nullptr);
}

TEST_F(HttpRequestsTest, RedirectsAreFollowedAndOnlyTheLastHeadersKept) {
    server.On("/old", LoopbackHttpServer::Response("302 Found", "Location: /new\r\nX-Old: 1\r\n", ""));
    server.On("/new", LoopbackHttpServer::Response("200 OK", "X-New: 2\r\n", "moved"));
    Call("http_get", {server.Url("/old")});
    const Final& result = Await(0);
    EXPECT_EQ(result.Text("result"), "moved");
    EXPECT_EQ(result.headers.count("X-Old"), 0u);
    EXPECT_EQ(result.headers.at("X-New").text, "2");
}

TEST_F(HttpRequestsTest, NineRequestsAtOnceRunEightAndTheNinthWaitsItsTurn) {
    LoopbackHttpServer::Reply held{{LoopbackHttpServer::Response("200 OK", "", "done")}};
    held.held = true;
    server.On("/slow", held);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Call("http_get", {server.Url("/slow")}), i);
    EXPECT_EQ(Call("http_post_string", {server.Url("/slow"), "ninth"}), 8);
    EXPECT_EQ(Call("http_get", {server.Url("/slow")}), 9);
    EXPECT_EQ(HttpThreads_Count(), 8);
    EXPECT_EQ(FindRecord(8)->state.load(), kRequestWaitingPost);
    EXPECT_EQ(FindRecord(9)->state.load(), kRequestWaiting);
    for (int i = 0; i < 400 && server.Arrived() < 8; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Frame();
    EXPECT_EQ(FindRecord(8)->state.load(), kRequestWaitingPost);  // nothing has ended yet
    server.Release();
    for (int id = 0; id < 10; ++id) EXPECT_EQ(Await(id).Text("result"), "done") << id;
    EXPECT_EQ(server.Requests().size(), 10u);
    int posts = 0;
    for (const auto& request : server.Requests()) posts += request.method == "POST" ? 1 : 0;
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(HttpThreads_Count(), 0);
}

TEST_F(HttpRequestsTest, APostSendsTheFormContentTypeAndTheWholeBody) {
    server.On("/form", LoopbackHttpServer::Response("200 OK", "", "ok"));
    const std::string longBody(200000, 'q');  // longer than the first data block
    Call("http_post_string", {server.Url("/form"), "a=1&b=2"});
    Call("http_post_string", {server.Url("/form"), longBody});
    EXPECT_EQ(Await(0).Text("result"), "ok");
    EXPECT_EQ(Await(1).Text("result"), "ok");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_NE(request.head.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos)
            << request.head;
        EXPECT_NE(request.head.find("\r\nUser-Agent: Fablewright HTTP\r\n"), std::string::npos);
    }
    const bool firstIsShort = requests[0].body.size() < requests[1].body.size();
    EXPECT_EQ((firstIsShort ? requests[0] : requests[1]).body, "a=1&b=2");
    EXPECT_EQ((firstIsShort ? requests[1] : requests[0]).body, longBody);
}

TEST_F(HttpRequestsTest, AGeneralRequestSendsItsMethodHeadersAndBody) {
    server.On("/api", LoopbackHttpServer::Response("201 Created", "", "made"));
    const int32_t headers = DsMap_CreateFromPairs(2, "X-Token", 0.0, "abc\r\nInjected: yes", "X-Number", 7.0,
                                                  static_cast<const char*>(nullptr));
    EXPECT_EQ(Call("http_request", {server.Url("/api"), "PUT", headers, "{\"k\":1}"}), 0);
    const Final& result = Await(0);
    EXPECT_EQ(result.Text("result"), "made");
    EXPECT_EQ(result.Real("http_status"), 201);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.body, "{\"k\":1}");
    EXPECT_NE(request.head.find("\r\nX-Token: abcInjected: yes\r\n"), std::string::npos) << request.head;
    EXPECT_EQ(request.head.find("\r\nInjected:"), std::string::npos);
    EXPECT_NE(request.head.find("\r\nX-Number: 7\r\n"), std::string::npos) << request.head;
    EXPECT_EQ(request.head.find("Content-Type"), std::string::npos) << request.head;
}

TEST_F(HttpRequestsTest, TheFileFormWritesEveryByteIntoTheSaveArea) {
    const std::string bytes("\x01\0\xff zip\0\0", 9);
    server.On("/file.bin", LoopbackHttpServer::Response("200 OK", "", bytes));
    EXPECT_EQ(Call("http_get_file", {server.Url("/file.bin"), "downloads/file.bin"}), 0);
    const Final& result = Await(0);
    EXPECT_EQ(result.Real("status"), 0);
    EXPECT_EQ(result.Text("result"), SavePath("downloads/file.bin"));
    EXPECT_EQ(ReadWholeFile(SavePath("downloads/file.bin")), bytes);
    // A name the save rules refuse starts nothing.
    EXPECT_EQ(Call("http_get_file", {server.Url("/file.bin"), "../outside.bin"}), -1);
    EXPECT_EQ(RequestList_Head(), nullptr);
}

TEST_F(HttpRequestsTest, TheBufferFormFillsTheBufferAtItsPosition) {
    const std::string bytes("r\0sponse", 8);
    server.On("/data", LoopbackHttpServer::Response("200 OK", "", bytes));
    server.On("/echo", LoopbackHttpServer::Response("200 OK", "", "echoed"));
    const int32_t target = Buffer_Create(4, eBuffer_Fixed, 1);
    EXPECT_EQ(Call("http_request", {server.Url("/data"), "GET", -1, target}), 0);
    const Final& result = Await(0);
    EXPECT_EQ(result.Real("status"), 0);
    EXPECT_EQ(result.Real("result"), 8);
    EXPECT_EQ(result.Real("sizeDownloaded"), 8);
    EXPECT_EQ(result.Real("contentLength"), 8);
    IBuffer* buffer = Buffer_Get(target);
    ASSERT_GE(buffer->Size(), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->Data()), 8), bytes);
    EXPECT_EQ(buffer->Position(), 8);

    // A buffer whose position is not 0 is the body, up to its first zero byte.
    const int32_t source = Buffer_Create(16, eBuffer_Grow, 1);
    std::memcpy(Buffer_Get(source)->Data(), "name=x\0tail", 11);
    Buffer_Get(source)->Seek(0, 6);
    EXPECT_EQ(Call("http_request", {server.Url("/echo"), "POST", -1, source}), 1);
    EXPECT_EQ(Await(1).Text("result"), "echoed");
    EXPECT_EQ(server.Requests().back().body, "name=x");
}

TEST_F(HttpRequestsTest, ABufferGoneBeforeTheResultGetsNothing) {
    LoopbackHttpServer::Reply held{{LoopbackHttpServer::Response("200 OK", "", "late")}};
    held.held = true;
    server.On("/late", held);
    const int32_t target = Buffer_Create(4, eBuffer_Grow, 1);
    Call("http_request", {server.Url("/late"), "GET", -1, target});
    Buffer_Free(target);
    const int32_t replacement = Buffer_Create(4, eBuffer_Grow, 1);  // takes the same handle
    EXPECT_EQ(replacement, target);
    server.Release();
    const Final& result = Await(0);
    EXPECT_EQ(result.Real("status"), -1);
    EXPECT_EQ(Buffer_Get(replacement)->Position(), 0);
    EXPECT_EQ(Buffer_Get(replacement)->Data()[0], 0);
    // A number that names no buffer starts nothing.
    EXPECT_EQ(Call("http_request", {server.Url("/late"), "GET", -1, 40}), -1);
    EXPECT_EQ(Call("http_request", {server.Url("/late"), "GET", -1, CallArg::Of(TaggedValue_Undefined())}), -1);
}

TEST_F(HttpRequestsTest, ASlowBodyIsReceivingForSeveralFramesThenComplete) {
    LoopbackHttpServer::Reply slow;
    slow.pieces = {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n", "5\r\nhello\r\n",
                   "6\r\n world\r\n", "0\r\n\r\n"};
    slow.pauseMs = 150;
    server.On("/chunked", slow);
    Call("http_get", {server.Url("/chunked")});
    const Final& result = Await(0);
    EXPECT_EQ(result.Text("result"), "hello world");
    const std::vector<int32_t>& seen = progress[0];
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 11);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
}

TEST_F(HttpRequestsTest, OnlyLowerCaseWebAddressesStartARequest) {
    for (const char* url : {"HTTP://127.0.0.1/", "Https://127.0.0.1/", "ftp://127.0.0.1/", "127.0.0.1", ""}) {
        EXPECT_EQ(Call("http_get", {url}), -1) << url;
    }
    EXPECT_EQ(Call("http_get", {5}), -1);
    EXPECT_EQ(RequestList_Head(), nullptr);
    EXPECT_EQ(AsyncRequests_NextId(), 0);
}

TEST_F(HttpRequestsTest, AFailedConnectionCompletesWithStatus200AndAnErrorLine) {
    const int closedPort = [] {
        LoopbackHttpServer gone;
        return gone.Port();
    }();
    Call("http_get", {"http://127.0.0.1:" + std::to_string(closedPort) + "/x"});
    Call("http_get_file", {"http://127.0.0.1:" + std::to_string(closedPort) + "/x", "kept.txt"});
    {
        std::ofstream kept(SavePath("kept.txt"));
        kept << "keep me";
    }
    const Final& result = Await(0);
    EXPECT_EQ(result.Real("status"), -1);
    EXPECT_EQ(result.Real("http_status"), 200);
    EXPECT_EQ(result.Text("result"), "");
    EXPECT_EQ(result.Real("response_headers"), -1);
    EXPECT_NE(ConsoleText().find("HttpError:InternetConnect: "), std::string::npos) << ConsoleText();
    EXPECT_EQ(Await(1).Real("status"), -1);
    EXPECT_EQ(ReadWholeFile(SavePath("kept.txt")), "keep me");
}

TEST_F(HttpRequestsTest, AnAddressThatCannotBeParsedCompletesAsAFailure) {
    EXPECT_EQ(Call("http_get", {"http://[::1/broken"}), 0);
    const Final& result = Await(0);
    EXPECT_EQ(result.Real("status"), -1);
    EXPECT_EQ(result.Real("http_status"), 200);
    EXPECT_NE(ConsoleText().find("HttpError:InternetCanonicalizeUrl: "), std::string::npos) << ConsoleText();
}

TEST_F(HttpRequestsTest, ShutdownAbortsRunningTransfersAndLeavesTheRecordsToBeFreed) {
    SavePrePend();  // the save area is computed (and logged) once, before the count
    ReserveConsoleText();
    const int64_t blocks = MemoryManager_LiveBlocks();
    {
        LoopbackHttpServer endlessServer;
        LoopbackHttpServer::Reply endless;
        endless.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n"};
        for (int i = 0; i < 100; ++i) endless.pieces.push_back(std::string(10, 'x'));
        endless.pauseMs = 100;
        endlessServer.On("/endless", endless);
        Call("http_get", {endlessServer.Url("/endless")});
        Call("http_get_file", {endlessServer.Url("/endless"), "endless.bin"});
        for (int i = 0; i < 400 && endlessServer.Arrived() < 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto started = std::chrono::steady_clock::now();
        Http_Shutdown();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(HttpThreads_Count(), 0);
        EXPECT_EQ(RequestList_Count(), 2);
        RequestList_FreeAll();
    }
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocks);
}

}  // namespace
