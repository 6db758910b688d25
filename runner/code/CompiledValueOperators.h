// The value operators of compiled game code: arithmetic in the shapes the
// script compiler emits, the release of temporaries, and array element reads.
// Every arithmetic form overwrites its destination without releasing it
// (compiled code passes a fresh temporary) and returns it.
#pragma once

#include <cstdint>

struct CTaggedValue;

CTaggedValue* TaggedValue_Add(CTaggedValue* destination, const CTaggedValue* a, const CTaggedValue* b);
CTaggedValue* TaggedValue_AddReal(CTaggedValue* destination, const CTaggedValue* a, double b);
CTaggedValue* TaggedValue_AddInt(CTaggedValue* destination, const CTaggedValue* a, int32_t b);
CTaggedValue* Real_AddTaggedValue(CTaggedValue* destination, double a, const CTaggedValue* b);
CTaggedValue* TaggedValue_Sub(CTaggedValue* destination, const CTaggedValue* a, const CTaggedValue* b);
CTaggedValue* TaggedValue_SubInt(CTaggedValue* destination, const CTaggedValue* a, int32_t b);
CTaggedValue* Int_SubTaggedValue(CTaggedValue* destination, int32_t a, const CTaggedValue* b);
// `b` points at the payload of a value; its kind is not looked at.
CTaggedValue* TaggedValue_MulRealRef(CTaggedValue* destination, const CTaggedValue* a, const double* b);
CTaggedValue* TaggedValue_MulReal(CTaggedValue* destination, const CTaggedValue* a, double b);
CTaggedValue* Real_MulTaggedValue(CTaggedValue* destination, double a, const CTaggedValue* b);
CTaggedValue* Int_MulTaggedValue(CTaggedValue* destination, int32_t a, const CTaggedValue* b);
CTaggedValue* TaggedValue_DivRealRef(CTaggedValue* destination, const CTaggedValue* a, const double* b);
CTaggedValue* TaggedValue_DivReal(CTaggedValue* destination, const CTaggedValue* a, double b);

// Releases what the value owns: a text is freed (the pointer is cleared), an
// array loses one reference and is destroyed with its cells after the last.
// The kind word is kept; compiled code overwrites the value or drops it.
void TaggedValue_Free(CTaggedValue* value);

// The cell that a flat index (row * 32000 + column) names, for reading. A value
// that is not an array answers itself; an index outside the array is reported
// and answers an undefined scratch cell.
CTaggedValue* TaggedValue_ArrayElement(CTaggedValue* value, int32_t flatIndex);
