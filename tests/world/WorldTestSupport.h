// Helpers of the world tests: a clean object map per test, objects built by hand,
// events with code, and a recorder for fatal exits.
#pragma once

#include "code/Code.h"
#include "code/ErrorState.h"
#include "core/ProcessExit.h"
#include "support/CapturingConsole.h"
#include "world/EventCode.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/Room.h"

#include "gtest/gtest.h"

#include <string>
#include <vector>

// Watches for fatal run-time errors: the error console is captured, a fatal
// report is seen as an abort under way or an exit asked for (the exit is
// recorded instead of ending the test), and the error state is reset around.
class FatalErrorWatch {
public:
    FatalErrorWatch() : console(g_ErrorConsole) {
        ResetErrorState();
        Process_SetExitHook(&RecordExit);
    }
    ~FatalErrorWatch() {
        Process_SetExitHook(nullptr);
        ResetErrorState();
    }
    FatalErrorWatch(const FatalErrorWatch&) = delete;
    FatalErrorWatch& operator=(const FatalErrorWatch&) = delete;

    bool FatalReported() const { return Code_Aborting || !ExitStatuses().empty(); }
    bool Reported(const char* message) const { return console.text.find(message) != std::string::npos; }

    void Clear() {
        ResetErrorState();
        console.text.clear();
    }

    CapturingConsole console;

private:
    static std::vector<int>& ExitStatuses() {
        static std::vector<int> statuses;
        return statuses;
    }
    static void RecordExit(int status) { ExitStatuses().push_back(status); }
    static void ResetErrorState() {
        Code_Error_ResetState();
        New_Room = kNewRoomNone;
        ExitStatuses().clear();
    }
};

// An event whose code is a real (uncompiled) code unit, so it counts as a handler.
inline CEvent* NewEventWithCode() {
    auto* event = new CEvent();
    event->code = new CCode("", 0);
    return event;
}

class WorldTest : public testing::Test {
protected:
    void SetUp() override { Object_InitMap(); }
    void TearDown() override { Object_FreeAll(); }

    // A new object in the map under `index`, with the given parent index.
    static CObjectType* AddObject(int32_t index, int32_t parentIndex = -1) {
        auto* object = new CObjectType(index);
        object->parent_index = parentIndex;
        EXPECT_TRUE(Object_Insert(object));
        return object;
    }

    static CEvent* GiveHandler(CObjectType* object, int32_t type, int32_t sub) {
        CEvent* event = NewEventWithCode();
        object->SetEvent(type, sub, event);
        return event;
    }

    // The items of an instance list, in order.
    static std::vector<CLiveInstance*> Items(const SLinkedList<CLiveInstance>& list) {
        std::vector<CLiveInstance*> items;
        for (auto* node = list.First(); node != nullptr; node = node->next) items.push_back(node->item);
        return items;
    }
};
