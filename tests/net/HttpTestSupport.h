// What the HTTP tests share: a fixture with the HTTP built-ins registered, a
// save area of its own and everything stopped and freed afterwards; and the
// frames of the asynchronous stage as the tests see them (the reaper, then
// the pending list walked as the delivery walks it, each final map copied out).
#pragma once

#include "code/BuiltinFunctions.h"
#include "code/ErrorState.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
#include "ds/AsyncRequests.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "ds/DsMap.h"
#include "ds/DsResultMaps.h"
#include "core/GameFiles.h"
#include "core/SaveArea.h"
#include "net/HttpFunctions.h"
#include "net/HttpRequests.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "support/MapCopy.h"
#include "support/TempFolder.h"

#include "gtest/gtest.h"

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httptest {

using testsupport::CopyMap;
using testsupport::MapCopy;
using testsupport::MapValue;

// A final map as game code saw it, with the header map it names.
struct Final {
    int32_t sub = -1;
    MapCopy map;
    MapCopy headers;

    double Real(const char* key) const {
        auto found = map.find(key);
        return found != map.end() && !found->second.isText ? found->second.real : -999;
    }
    std::string Text(const char* key) const {
        auto found = map.find(key);
        return found != map.end() && found->second.isText ? found->second.text : "<no text>";
    }
};

class HttpFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Code_Function_FreeTable();
        RegisterHttpFunctions();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        Process_SetExitHook([](int) {});
        AsyncRequests_ResetIds();
        SaveArea_UseFolder(m_saveArea.Path());
        m_console.emplace(g_NormalConsole);
        m_errors.emplace(g_ErrorConsole);
    }

    void TearDown() override {
        Http_Shutdown();
        RequestList_FreeAll();
        AsyncRequests_ResetIds();
        Buffer_FreeAll();
        DsMap_ResetForTests();
        m_errors.reset();
        m_console.reset();
        Builtin_SetBeingCalled(-1);
        Code_Function_FreeTable();
        Code_Error_ResetState();
        Process_SetExitHook(nullptr);
        SaveArea_Reset();
    }

    double Call(const char* name, std::initializer_list<CallArg> arguments) {
        CTaggedValue result = TaggedValue_Undefined();
        CallBuiltinByName(name, arguments, result);
        const double real = result.Kind() == KIND_REAL ? result.real : -999;
        TaggedValue_Release(&result);
        return real;
    }

    // One frame of the asynchronous stage: the reaper, then every complete
    // record delivered (its final map copied) and every receiving one counted.
    void Frame() {
        HttpThreads_Reap();
        for (HTTP_REQ_CONTEXT* record = RequestList_Head(); record != nullptr;) {
            if (record->poll != nullptr) record->poll(record);
            const int32_t state = record->state.load();
            if (state == kRequestReceiving) {
                progress[record->id].push_back(record->received);
                record = record->next;
                continue;
            }
            if (state != kRequestComplete) {
                record = record->next;
                continue;
            }
            RequestList_Unlink(record);
            Final delivered;
            int32_t map = -1;
            delivered.sub = record->process(record, record->userData, &map);
            delivered.map = CopyMap(map);
            delivered.headers = CopyMap(record->headerMap);
            finals[record->id] = delivered;
            DsMap_DestroyIndex(map);
            if (record->cleanup != nullptr) record->cleanup(record);
            delete record;
            record = RequestList_Head();
        }
    }

    // Frames until the request's final map has arrived (at most ten seconds).
    const Final& Await(int32_t id) {
        for (int i = 0; i < 2000 && finals.count(id) == 0; ++i) {
            Frame();
            if (finals.count(id) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(finals.count(id), 1u) << "request " << id << " never completed";
        return finals[id];
    }

    static HTTP_REQ_CONTEXT* FindRecord(int32_t id) {
        for (HTTP_REQ_CONTEXT* record = RequestList_Head(); record != nullptr; record = record->next) {
            if (record->id == id) return record;
        }
        return nullptr;
    }

    std::string ConsoleText() const { return m_console->text; }
    // Room for the console lines to come, so that block counts taken now are
    // not moved by the captured text growing.
    void ReserveConsoleText() {
        m_console->text.reserve(64 * 1024);
        m_errors->text.reserve(64 * 1024);
    }
    std::string SavePath(const std::string& name) const { return m_saveArea.Path() + "/" + name; }

    std::map<int32_t, Final> finals;
    std::map<int32_t, std::vector<int32_t>> progress;

private:
    TempFolder m_saveArea{"trv2-httpsave"};
    std::optional<CapturingConsole> m_console;
    std::optional<CapturingConsole> m_errors;
};

}  // namespace httptest
