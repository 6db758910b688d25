// A stack of up to 51 world matrices.
#pragma once

void TransformStack_Clear();
bool TransformStack_IsEmpty();
// False when 51 entries are held already.
bool TransformStack_Push();
// The top entry becomes the world matrix and is removed. False when empty.
bool TransformStack_Pop();
// The top entry becomes the world matrix and stays. False when empty.
bool TransformStack_Top();
bool TransformStack_Discard();
