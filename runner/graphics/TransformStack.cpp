/*
 * Keeps saved copies of the world matrix in a fixed array and puts them back through
 * Graphics_SetMatrix; a push on a full stack, or a restore or discard on an empty one, changes
 * nothing and gives false.
 */
#include "graphics/internal/TransformStack.h"

#include <array>

#include "graphics/Transforms.h"

namespace {

constexpr int32_t kMaxEntries = 51;

std::array<Matrix4, kMaxEntries> g_Entries;
int32_t g_Top = -1;

}  // namespace

void TransformStack_Clear() { g_Top = -1; }

bool TransformStack_IsEmpty() { return g_Top < 0; }

bool TransformStack_Push() {
    if (g_Top >= kMaxEntries - 1) return false;
    ++g_Top;
    Graphics_GetMatrix(kMatrixWorld, g_Entries[g_Top].m);
    return true;
}

bool TransformStack_Pop() {
    if (g_Top < 0) return false;
    Graphics_SetMatrix(kMatrixWorld, g_Entries[g_Top].m);
    View_MarkCullBoundsDirty();
    --g_Top;
    return true;
}

// Applies the newest copy but keeps it on the stack.
bool TransformStack_Top() {
    if (g_Top < 0) return false;
    Graphics_SetMatrix(kMatrixWorld, g_Entries[g_Top].m);
    return true;
}

bool TransformStack_Discard() {
    if (g_Top < 0) return false;
    --g_Top;
    return true;
}
