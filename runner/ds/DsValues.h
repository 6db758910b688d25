// What every data structure does with its values: the comparison that finds,
// sorts and ranks them, the nesting marks, the binary value record of the
// container texts and the framing of those texts as hexadecimal, and the value
// combination of the grid's add and multiply.
#pragma once

#include "core/DataStream.h"
#include "core/TaggedValue.h"

#include <cstdint>

// Bits of a real's kind word: the real is the handle of a map or list nested in
// the container that holds the value.
inline constexpr uint32_t kDsMarkMap = 0x80000000u;
inline constexpr uint32_t kDsMarkList = 0x40000000u;
inline constexpr uint32_t kDsMarkBits = kDsMarkMap | kDsMarkList;

// The handle a marked value names in nested destruction: the kind word's low 16
// bits are KIND_REAL and the mark bit is set (the map mark wins over the list
// mark). False for any other value.
bool DsValue_NamesMap(const CTaggedValue& value);
bool DsValue_NamesList(const CTaggedValue& value);
// The nested handle, the real truncated toward zero.
int32_t DsValue_NestedHandle(const CTaggedValue& value);

// -1, 0 or 1. Plain reals (kind word exactly 0) are compared in single precision
// and are equal within the ds precision; two texts compare by unsigned bytes (an
// absent text is greater); otherwise a plain real is smaller than anything and
// every other value greater than anything, itself included.
int32_t DsValue_Compare(const CTaggedValue* a, const CTaggedValue* b);
// A real as the comparison rounds it to single precision (past the float range,
// an infinity).
float DsValue_SingleOf(double real);

// Appends the value record: the whole kind word, then the double (kind word 0),
// the text length and bytes (1) or the rows of the array (2); any other kind
// word, marked values included, alone.
void DsValue_Write(CDataStream* stream, const CTaggedValue* value);

// Releases the value, then reads one record (legacy: kind word, real and text
// for every value). Words and reals past the end read as 0. A marked kind word
// reads back without its marks, so a text never names a container. False for a
// malformed record (a text length or array size beyond the bytes remaining, or
// arrays nested too deep); the value is then left undefined.
bool DsValue_Read(CTaggedValue* value, CDataStream* stream, bool legacy);

// The grid's value combination.
enum DsCombineOp : int32_t { eDsCombine_Assign = 1, eDsCombine_Add = 2, eDsCombine_Multiply = 3 };
// Assign: the destination becomes a copy of the source (kind word whole). Add:
// two plain reals add, two texts concatenate (cut to 1023 bytes), anything else
// assigns. Multiply: two plain reals multiply, anything else does nothing.
// Other operation numbers do nothing.
void TaggedValue_Combine(int32_t operation, CTaggedValue* destination, const CTaggedValue* source);

// Container texts: binary streams written out as two upper-case hex digits per
// byte, each beginning with the container's id word.
inline constexpr uint32_t kDsTextIdStack = 101;
inline constexpr uint32_t kDsTextIdQueue = 201;
inline constexpr uint32_t kDsTextIdList = 301;
inline constexpr uint32_t kDsTextIdPriority = 501;
inline constexpr uint32_t kDsTextIdGrid = 601;

// The smallest number of bytes one value record takes (the kind word; legacy
// records always carry kind word, real and text length).
inline constexpr int64_t kDsRecordMinBytes = 4;
inline constexpr int64_t kDsLegacyRecordMinBytes = 16;
inline constexpr int64_t DsValue_MinRecordBytes(bool legacy) {
    return legacy ? kDsLegacyRecordMinBytes : kDsRecordMinBytes;
}

// The bytes of a stream being read that lie after its position (0 past the end).
int64_t DsStream_Remaining(const CDataStream& stream);
// Whether `count` items of at least `bytesEach` bytes can still be read; used to
// refuse counts that the text cannot hold before anything is allocated.
bool DsStream_CountFits(const CDataStream& stream, uint64_t count, int64_t bytesEach);

// The written bytes of the stream as a new managed hex text (never null: an
// empty stream gives the empty text).
char* DsText_FromStream(const CDataStream& stream);
// Loads the bytes of a hex text into the stream at position 0 and reads the id
// word; true when it equals `id`.
bool DsText_OpenStream(CDataStream* stream, const char* text, uint32_t id);
