// The playback game's compiled units: the player's step reads the frame's
// keyboard state, Enter leaves the first room, Right moves the player.
#include "PlaybackGameUnits.h"

#include "code/CompiledGameBinding.h"
#include "core/Console.h"
#include "input/InputState.h"
#include "world/LiveInstance.h"
#include "world/Room.h"

namespace {

// Gives the playback game its behaviour: the step counts frames, turns Enter into a room change
// and Right into movement, and traces what happened. The frame counter is shared with the second
// room's creation code, so both trace against the same count.
constexpr int32_t kEnter = 13;
constexpr int32_t kRight = 39;
int32_t g_Frame = 0;

void Trace(const char* text, double value) { g_NormalConsole->Output("%s%s %g\n", kPlaybackTracePrefix, text, value); }

// An array needs at least one element, so a null entry stands in a table without references.
VarRefEntry* g_VariableReferences[] = {nullptr};
FuncRefEntry* g_FunctionReferences[] = {nullptr};

}  // namespace

void fwl_Object_Player_Step_0(CLiveInstance* self, CLiveInstance*) {
    ++g_Frame;
    if (Input_KeyPressed(kEnter)) {
        Trace("enter at frame", g_Frame);
        New_Room = 1;
    }
    if (Input_KeyDown(kRight)) self->x += 4;
    // Comes after the move, so the trace shows the final x.
    if (Input_KeyReleased(kRight)) Trace("right released at x", self->x);
}

void fwl_Object_Player_Other_3(CLiveInstance* self, CLiveInstance*) { Trace("game end at x", self->x); }

void fwl_Room_second_Create(CLiveInstance*, CLiveInstance*) { Trace("second room at frame", g_Frame); }

void PlaybackGame_FillCompiledGameInfo(CompiledGameInfo* out) {
    // Restarts the count whenever the game is described anew.
    g_Frame = 0;
    out->container = nullptr;
    out->containerSize = 0;
    out->globalSlotCount = 1;
    out->instanceSlotCount = 1;
    out->unitCount = g_PlaybackUnitTableCount;
    out->variableReferences = g_VariableReferences;
    out->functionReferences = g_FunctionReferences;
    out->unitTable = g_PlaybackUnitTable;
}
