// A program folder of the test's own for the store: the application id and
// folder the store sees, the client library copied in when a test wants it,
// the dedov_* built-ins registered with JSON, data structures and buffers, and
// the Dedov events the request list delivers, read back as maps.
#pragma once

#include "code/BuiltinFunctions.h"
#include "code/ErrorState.h"
#include "code/EventNumbers.h"
#include "core/Console.h"
#include "core/GameFiles.h"
#include "core/ProcessExit.h"
#include "core/SaveArea.h"
#include "core/TaggedValue.h"
#include "ds/AsyncRequests.h"
#include "ds/BufferFunctions.h"
#include "ds/DsFunctions.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsResultMaps.h"
#include "files/JsonFunctions.h"
#include "store/DedovClient.h"
#include "store/DedovFunctions.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "support/TempFolder.h"

#include "gtest/gtest.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// A built-in's result, released when it goes.
struct StoreResult {
    CTaggedValue v = TaggedValue_Undefined();
    StoreResult() = default;
    StoreResult(const StoreResult&) = delete;
    StoreResult(StoreResult&& other) noexcept : v(other.v) { other.v = TaggedValue_Undefined(); }
    ~StoreResult() { TaggedValue_Release(&v); }
    double Real() const { return v.real; }
    std::string Text() const { return v.kind == KIND_STRING && v.str != nullptr ? v.str : ""; }
};

class StoreTest : public ::testing::Test {
protected:
    static constexpr int32_t kAppId = 480;

    void SetUp() override {
        Code_Function_FreeTable();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        Process_SetExitHook([](int) {});
        unsetenv("DEDOV_LOCAL_FAIL");
        unsetenv("DEDOV_LOCAL_DELAY");
        setenv("DEDOV_LOCAL_FILE", StateFile().c_str(), 1);
        s_appId = kAppId;
        s_folder = folder.Path() + "/";
        Dedov_SetHost(DedovHost{.applicationId = [] { return s_appId; }, .programFolder = [] { return s_folder; }});
        normal.emplace(g_NormalConsole);
        errors.emplace(g_ErrorConsole);
    }

    void TearDown() override {
        for (HTTP_REQ_CONTEXT* record : m_delivered) {
            if (record->cleanup != nullptr) record->cleanup(record);
            delete record;
        }
        Dedov_ResetForTests();
        RequestList_FreeAll();
        DsMap_ResetForTests();
        DsList_ResetForTests();
        Builtin_SetBeingCalled(-1);
        Code_Function_FreeTable();
        Code_Error_ResetState();
        Process_SetExitHook(nullptr);
        Dedov_SetHost(DedovHost{});
        SaveArea_Reset();
        GameFiles_ForgetSaveFolders();
        unsetenv("DEDOV_LOCAL_FILE");
        unsetenv("DEDOV_LOCAL_FAIL");
        unsetenv("DEDOV_LOCAL_DELAY");
        errors.reset();
        normal.reset();
    }

    std::string StateFile() const { return folder.Path() + "/state.json"; }
    std::string AppIdFile() const { return folder.Path() + "/dedov_appid.txt"; }

    void InstallLibrary(const char* built = DEDOV_LOCAL_LIBRARY) {
        std::filesystem::copy_file(built, folder.Path() + "/dedov_api.so",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void WriteState(const std::string& json) { std::ofstream(StateFile()) << json; }

    // Starts the store (as the pre-scan does) and registers what the tests call.
    void Start() {
        InitDedovFunctions();
        RegisterJsonFunctions();
        RegisterDsFunctions();
        RegisterBufferFunctions();
    }
    // The library installed, started, and one frame run so the statistics arrive.
    void StartWithLibrary() {
        InstallLibrary();
        Start();
        ASSERT_TRUE(Dedov_IsInitialised()) << normal->text;
        Dedov_Update();
    }

    StoreResult Call(const char* name, std::initializer_list<CallArg> arguments = {}) {
        StoreResult result;
        CallBuiltinByName(name, arguments, result.v);
        return result;
    }

    // A control of the stand-in library the store has loaded.
    template <class Fn>
    Fn Control(const char* name) {
        void* library = dlopen((folder.Path() + "/dedov_api.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(library, nullptr);
        if (library == nullptr) return nullptr;
        auto fn = reinterpret_cast<Fn>(dlsym(library, name));
        dlclose(library);  // the store still holds it
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }

    // The maps of the Dedov events the delivery would raise now, oldest first;
    // each complete record leaves the list and is freed when the test ends.
    std::vector<int32_t> DeliverDedovEvents() {
        std::vector<HTTP_REQ_CONTEXT*> complete;
        for (HTTP_REQ_CONTEXT* r = RequestList_Head(); r != nullptr; r = r->next)
            if (r->state.load() == kRequestComplete) complete.insert(complete.begin(), r);
        std::vector<int32_t> maps;
        for (HTTP_REQ_CONTEXT* record : complete) {
            RequestList_Unlink(record);
            int32_t map = -1;
            const int32_t sub = record->process != nullptr ? record->process(record, record->userData, &map) : 0;
            if (sub == kAsyncDedov) maps.push_back(map);
            m_delivered.push_back(record);  // its map lives until the test ends
        }
        return maps;
    }

    StoreResult Field(int32_t map, const char* key) { return Call("ds_map_find_value", {map, key}); }

    // Lines of the console text that hold `part`.
    int Count(const std::string& part) const {
        int count = 0;
        for (size_t at = normal->text.find(part); at != std::string::npos; at = normal->text.find(part, at + 1)) ++count;
        return count;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TempFolder folder{"store"};
    std::optional<CapturingConsole> normal;
    std::optional<CapturingConsole> errors;

    std::vector<HTTP_REQ_CONTEXT*> m_delivered;
    static inline int32_t s_appId = 0;
    static inline std::string s_folder;
};
