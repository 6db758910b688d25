// Asynchronous saves and loads of buffers: the built-ins gather files into a
// group (or make a request per call), and each request does its file work when
// the step's asynchronous delivery polls it, then reports through Async event 72
// with an async_load map {"id", "status", "error"}.
#pragma once

#include <cstdint>

#include "ds/AsyncRequests.h"

inline constexpr int32_t kSaveLoadAsyncEvent = 72;

// One file of a request. A save entry holds a copy of the bytes taken when the
// built-in was called; a load entry names its buffer by handle and serial, and
// looks it up again when the request runs.
struct BufferAsyncEntry {
    BufferAsyncEntry* next;
    int32_t buffer;      // load entries: the target's handle
    uint64_t serial;     // load entries: the target's serial number
    char* fileName;      // managed copy
    uint8_t* data;       // save entries: managed copy of the bytes, or null
    int32_t size;        // bytes to save; bytes to load (negative: the whole file)
    int32_t offset;      // the destination offset of a load
};

struct ASYNC_SAVE_LOAD_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    // Takes over the entry list (newest first) and copies the folder name. The
    // record enters the pending request list with the next request id.
    ASYNC_SAVE_LOAD_REQ_CONTEXT(BufferAsyncEntry* entries, const char* folder, bool isSave, bool fromGroup);
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override;

    BufferAsyncEntry* entries;
    char* folder;        // the group name, or "default"
    uint8_t isSave;
    int32_t status = 1;  // 0 once any file failed
    int32_t error = 0;
    uint8_t fromGroup;

    // The poll operation: every file written or read, newest entry first; the
    // request is then complete.
    static void Poll(HTTP_REQ_CONTEXT* record);
    // The process operation: the async_load map, and the event number 72.
    static int32_t Process(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap);
};

// The stored group options; nothing in the runner reads them.
struct BufferAsyncOptions {
    const char* subtitle;   // null when never set
    const char* slotTitle;
    bool showDialog;
    int32_t savePadIndex;
    int32_t saveSlotSize;
};
BufferAsyncOptions BufferAsync_Options();

// True while a group is open.
bool BufferAsync_GroupOpen();

// Closes an open group and frees the pending entries and the stored options
// (a new pass, shutdown, tests). Requests already made stay on the request list.
void BufferAsync_Reset();
