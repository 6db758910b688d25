// The Dedov client: the library loaded at run time from the program's folder,
// its entry points, the start-up and shutdown, and the callback objects whose
// results arrive inside the per-frame DedovAPI_RunCallbacks.
#pragma once

#include "store/DedovApi.h"

#include <cstdint>
#include <string>

// What the store asks of the running game: the container's application id and
// the folder of the running executable (ending in '/'). The world installs them.
struct DedovHost {
    int32_t (*applicationId)() = nullptr;
    std::string (*programFolder)() = nullptr;
};
void Dedov_SetHost(const DedovHost& host);

// The entry points of the loaded library; all null while it is not loaded.
struct DedovEntryPoints {
    DedovAPI_InitFn init = nullptr;
    DedovAPI_RunCallbacksFn runCallbacks = nullptr;
    DedovAPI_ShutdownFn shutdown = nullptr;
    DedovClientFn client = nullptr;
    DedovFriendsFn friends = nullptr;
    DedovRemoteStorageFn remoteStorage = nullptr;
    DedovScreenshotsFn screenshots = nullptr;
    DedovUserFn user = nullptr;
    DedovUserStatsFn userStats = nullptr;
    DedovUtilsFn utils = nullptr;
    DedovUGCFn ugc = nullptr;
    DedovAPI_RegisterCallbackFn registerCallback = nullptr;
    DedovAPI_UnregisterCallbackFn unregisterCallback = nullptr;
    DedovAPI_RegisterCallResultFn registerCallResult = nullptr;
    DedovAPI_UnregisterCallResultFn unregisterCallResult = nullptr;
};
const DedovEntryPoints& Dedov_Api();

void Dedov_Init();
bool Dedov_IsInitialised();
void Dedov_Update();
void Dedov_Shutdown();
// Forgets a failed start (a new process; tests). Shuts down first when running.
void Dedov_ResetForTests();

bool DedovApiLoader_Load();
bool DedovApiLoader_ResolveEntryPoints();
void DedovApiLoader_Unload();
void Dedov_WarningHook(int32_t severity, const char* text);

// The interfaces of the running library, or null.
IDedovUser* Dedov_User();
IDedovFriends* Dedov_Friends();
IDedovUtils* Dedov_Utils();
IDedovUserStats* Dedov_UserStats();
IDedovRemoteStorage* Dedov_RemoteStorage();
IDedovScreenshots* Dedov_Screenshots();

// True when a 64-bit game id names the running application (upper 32 bits zero).
bool Dedov_IsOwnGame(uint64_t gameId);

// A handler made for one asynchronous call: it deletes itself once its result
// is handled. Those still waiting when Dedov shuts down are deleted then, while
// the library can still take their registrations back.
class DedovRequestHandler {
public:
    DedovRequestHandler();
    virtual ~DedovRequestHandler();
    DedovRequestHandler(const DedovRequestHandler&) = delete;
    DedovRequestHandler& operator=(const DedovRequestHandler&) = delete;
};
void DedovRequestHandlers_DeleteAll();
int32_t DedovRequestHandlers_Count();

// A broadcast callback bound to a member function of a handler object.
template <class Handler, class Param, int32_t Id>
class CCallback final : public CCallbackBase {
public:
    using Fn = void (Handler::*)(Param*);
    CCallback() { callbackId = Id; }
    ~CCallback() { Unregister(); }
    CCallback(const CCallback&) = delete;
    CCallback& operator=(const CCallback&) = delete;

    void Register(Handler* handler, Fn fn) {
        if (handler == nullptr || fn == nullptr) return;
        Unregister();
        m_handler = handler;
        m_fn = fn;
        if (Dedov_Api().registerCallback != nullptr) Dedov_Api().registerCallback(this, Id);
    }
    void Unregister() {
        if ((flags & kRegistered) != 0 && Dedov_Api().unregisterCallback != nullptr) Dedov_Api().unregisterCallback(this);
        flags &= static_cast<uint8_t>(~kRegistered);
    }
    void Run(void* param, bool, DedovCallHandle) override { Run(param); }
    void Run(void* param) override { (m_handler->*m_fn)(static_cast<Param*>(param)); }
    int32_t GetCallbackSizeBytes() override { return static_cast<int32_t>(sizeof(Param)); }

private:
    Handler* m_handler = nullptr;
    Fn m_fn = nullptr;
};

// The result of one asynchronous call, bound to its call handle.
template <class Handler, class Param, int32_t Id>
class CCallResult final : public CCallbackBase {
public:
    using Fn = void (Handler::*)(Param*, bool);
    CCallResult() { callbackId = Id; }
    ~CCallResult() { Cancel(); }
    CCallResult(const CCallResult&) = delete;
    CCallResult& operator=(const CCallResult&) = delete;

    void Set(DedovCallHandle call, Handler* handler, Fn fn) {
        Cancel();
        m_call = call;
        m_handler = handler;
        m_fn = fn;
        if (call != 0 && Dedov_Api().registerCallResult != nullptr) Dedov_Api().registerCallResult(this, call);
    }
    void Cancel() {
        if (m_call != 0 && (flags & kRegistered) != 0 && Dedov_Api().unregisterCallResult != nullptr)
            Dedov_Api().unregisterCallResult(this, m_call);
        flags &= static_cast<uint8_t>(~kRegistered);
        m_call = 0;
    }
    bool IsActive() const { return m_call != 0; }
    // The handler may delete itself (and so this object) in its member function.
    void Run(void* param, bool ioFailure, DedovCallHandle call) override {
        if (call != m_call) return;
        m_call = 0;
        (m_handler->*m_fn)(static_cast<Param*>(param), ioFailure);
    }
    void Run(void* param) override {
        m_call = 0;
        (m_handler->*m_fn)(static_cast<Param*>(param), false);
    }
    int32_t GetCallbackSizeBytes() override { return static_cast<int32_t>(sizeof(Param)); }

private:
    DedovCallHandle m_call = 0;
    Handler* m_handler = nullptr;
    Fn m_fn = nullptr;
};
