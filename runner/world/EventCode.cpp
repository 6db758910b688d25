#include "world/EventCode.h"

#include "code/Code.h"
#include "code/CodeRun.h"
#include "code/GameCode.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/TaggedValue.h"
#include "world/EventContext.h"
#include "world/EventNames.h"
#include "world/ObjectType.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr char kEmptyText[] = "";
constexpr char kUndefinedName[] = "<undefined>";
constexpr size_t kCompileNameBytes = 256;  // names are cut to 255 characters
constexpr size_t kErrorTextBytes = 1024;   // error texts are cut to 1,023 characters
// Words of an action record: the code index, and the offset of its source text.
constexpr uint32_t kActionCodeIndexWord = 8;
constexpr uint32_t kActionSourceTextWord = 15;

// The offset of a pointer into the container, or false when it is not inside it.
bool ContainerOffsetOf(const uint8_t* pointer, uint32_t* offset) {
    std::span<const uint8_t> container = GameCode_Container();
    if (pointer == nullptr || container.data() == nullptr || pointer < container.data() ||
        pointer >= container.data() + container.size()) {
        return false;
    }
    *offset = static_cast<uint32_t>(pointer - container.data());
    return true;
}

struct ActionRecord {
    uint32_t codeIndex;
    uint32_t textOffset;
};

// The first action record of an action list {count, offsets}; false when the
// list is empty or the list or record lies outside the container.
bool ReadFirstAction(const uint8_t* actionList, ActionRecord* action) {
    uint32_t listOffset = 0;
    uint32_t count = 0;
    uint32_t recordOffset = 0;
    if (!ContainerOffsetOf(actionList, &listOffset) || !GameCode_ReadWord(listOffset, &count) || count == 0 ||
        !GameCode_ReadWord(listOffset + 4, &recordOffset)) {
        return false;
    }
    return recordOffset <= UINT32_MAX - 4 * kActionSourceTextWord &&
           GameCode_ReadWord(recordOffset + 4 * kActionCodeIndexWord, &action->codeIndex) &&
           GameCode_ReadWord(recordOffset + 4 * kActionSourceTextWord, &action->textOffset);
}

const char* ObjectNameOrUndefined(int32_t objectIndex) {
    const char* name = Object_GetName(objectIndex);
    return name != nullptr ? name : kUndefinedName;
}

}  // namespace

CEvent::~CEvent() { delete code; }

bool CEvent::Load(const uint8_t* actionList, int32_t /*unused*/) {
    ActionRecord action{};
    if (!ReadFirstAction(actionList, &action)) {
        g_NormalConsole->Output("Event code refused: its action list lies outside the game data\n");
        return false;
    }
    delete code;
    if (GameCode_IsSourceTextMode()) {
        text = GameCode_TextAt(action.textOffset);
        code = new CCode(text, 0);
    } else {
        text = kEmptyText;
        code = new CCode(static_cast<int32_t>(action.codeIndex), 0);
    }
    return true;
}

bool CEvent::Compile() {
    if (!GameCode_IsSourceTextMode()) return true;
    if (code == nullptr) return true;  // nothing was loaded: nothing to compile
    char compileName[kCompileNameBytes];
    std::snprintf(compileName, sizeof compileName, "Object.%s.%s.%d", ObjectNameOrUndefined(g_EventContext.object),
                  Event_ShortName(g_EventContext.type, g_EventContext.number), g_EventContext.action);
    if (code->Compile(compileName)) return true;
    char message[kErrorTextBytes];
    std::snprintf(message, sizeof message, "COMPILATION ERROR in code action\n%s",
                  Code_ErrorText != nullptr ? Code_ErrorText : "");
    Code_Error_Report(message, true);
    return false;
}

