#include "ds/DsValues.h"

#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "ds/DsHandles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Arrays inside arrays are read recursively; a text may not nest them deeper.
constexpr int kMaxArrayNesting = 256;
// The longest text that adding two texts may give, terminator excluded.
constexpr size_t kCombinedTextMax = 1023;
// Blocks sized from counts in a text stay below this.
constexpr uint64_t kMaxBlockBytes = 0x7FFFFFFF;

// A double rounded to single precision the way the processor does it: values
// past the largest float (by half an ulp or more) become infinities instead of
// being converted outside the float range.
float ToSingle(double value) {
    constexpr double kRoundsToInfinity = 0x1.ffffffp127;
    if (value >= kRoundsToInfinity) return std::numeric_limits<float>::infinity();
    if (value <= -kRoundsToInfinity) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

bool HasMarkedLowKind(const CTaggedValue& value, uint32_t mark) {
    return (value.kind & 0xFFFFu) == KIND_REAL && (value.kind & mark) != 0;
}

int32_t CompareReals(double a, double b) {
    const float difference = ToSingle(a) - ToSingle(b);
    if (g_DsPrecision > std::fabs(difference)) return 0;
    return difference < 0.0f ? -1 : 1;
}

int32_t CompareTexts(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return 1;
    const int order = std::strcmp(a, b);  // strcmp compares bytes as unsigned char
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void WriteRecord(CDataStream* stream, const CTaggedValue* value);

void WriteArray(CDataStream* stream, const CSharedArray* array) {
    if (array == nullptr) {
        stream->WriteUInt32(0);
        return;
    }
    stream->WriteUInt32(static_cast<uint32_t>(array->rowCount));
    for (int32_t r = 0; r < array->rowCount; ++r) {
        const CArrayRow& row = array->rows[r];
        stream->WriteUInt32(static_cast<uint32_t>(row.length));
        for (int32_t c = 0; c < row.length; ++c) {
            const CTaggedValue cell = ArrayRow_Cell(row, c);
            WriteRecord(stream, &cell);
        }
    }
}

void WriteRecord(CDataStream* stream, const CTaggedValue* value) {
    stream->WriteUInt32(value->kind);
    switch (value->kind) {
        case KIND_REAL: stream->WriteDouble(value->real); break;
        case KIND_STRING: stream->WriteString(value->str); break;
        case KIND_ARRAY: WriteArray(stream, value->arr); break;
        default: break;  // the kind word alone
    }
}

// A u32 length and that many bytes as a new managed text; null for a length of
// 0. False when the length runs past the end of the stream.
bool ReadText(CDataStream* stream, char** text) {
    *text = nullptr;
    const uint32_t length = stream->ReadUInt32();
    if (length == 0) return true;
    if (!DsStream_CountFits(*stream, length, 1)) return false;
    char* block = static_cast<char*>(MM_ALLOC(length + 1u, true));
    stream->Read(block, static_cast<int32_t>(length));
    *text = block;
    return true;
}

template <class T>
T* AllocateZeroedItems(uint64_t count) {
    if (count == 0) return nullptr;
    return static_cast<T*>(MM_ALLOC(static_cast<uint32_t>(count * sizeof(T)), true));
}

bool CountAllocates(const CDataStream& stream, uint64_t count, uint64_t itemBytes) {
    return DsStream_CountFits(stream, count, kDsRecordMinBytes) && count * itemBytes <= kMaxBlockBytes;
}

bool ReadRecord(CTaggedValue* value, CDataStream* stream, int depth);

// The value already holds the new (empty) array, so a failure part-way is
// cleaned up by releasing the value.
bool ReadArrayRows(CSharedArray* array, CDataStream* stream, int depth) {
    const uint32_t rowCount = stream->ReadUInt32();
    if (!CountAllocates(*stream, rowCount, sizeof(CArrayRow))) return false;
    array->rows = AllocateZeroedItems<CArrayRow>(rowCount);
    array->rowCount = static_cast<int32_t>(rowCount);
    for (uint32_t r = 0; r < rowCount; ++r) {
        const uint32_t length = stream->ReadUInt32();
        if (!CountAllocates(*stream, length, sizeof(CTaggedValue))) return false;
        CArrayRow& row = array->rows[r];
        row.cells = AllocateZeroedItems<CTaggedValue>(length);
        row.length = static_cast<int32_t>(length);
        for (uint32_t c = 0; c < length; ++c) {
            if (!ReadRecord(&row.cells[c], stream, depth + 1)) return false;
        }
    }
    return true;
}

bool ReadRecord(CTaggedValue* value, CDataStream* stream, int depth) {
    TaggedValue_Release(value);
    const uint32_t word = stream->ReadUInt32();
    bool ok = true;
    switch (word) {
        case KIND_REAL:
            value->real = stream->ReadDouble();
            value->kind = KIND_REAL;
            break;
        case KIND_STRING:
            ok = ReadText(stream, &value->str);
            value->kind = KIND_STRING;
            break;
        case KIND_ARRAY:
            if (depth >= kMaxArrayNesting) return false;
            value->arr = SharedArray_Create(value);
            value->kind = KIND_ARRAY;
            ok = ReadArrayRows(value->arr, stream, depth);
            break;
        default:
            // Written without payload. The marks go: a text never names a container.
            value->i64 = 0;
            value->kind = word & ~kDsMarkBits;
            break;
    }
    if (!ok) TaggedValue_Release(value);
    return ok;
}

// Every legacy record carries a kind word, a real and a text; the value keeps
// the field its kind uses. Other kinds keep the kind word alone, without marks.
bool ReadLegacyRecord(CTaggedValue* value, CDataStream* stream) {
    TaggedValue_Release(value);
    const uint32_t kind = stream->ReadUInt32() & ~kDsMarkBits;
    const double real = stream->ReadDouble();
    char* text = nullptr;
    if (!ReadText(stream, &text)) return false;
    value->kind = kind;
    switch (value->Kind()) {
        case KIND_REAL: value->real = real; break;
        case KIND_STRING: value->str = text; return true;
        default: value->i64 = 0; break;
    }
    MemoryManager_FreeBlock(text);
    return true;
}

void AppendText(CTaggedValue* destination, const char* tail) {
    const char* head = destination->str;
    const size_t headLength = head != nullptr ? std::strlen(head) : 0;
    const size_t tailLength = tail != nullptr ? std::strlen(tail) : 0;
    const size_t total = std::min(headLength + tailLength, kCombinedTextMax);
    const size_t keptHead = std::min(headLength, total);
    const size_t keptTail = total - keptHead;
    if (head != nullptr && MemoryManager_IsManaged(head) && MemoryManager_BlockSize(head) >= total + 1) {
        // The tail may be the destination's own text; it is read before it is
        // overwritten (the copied range never overlaps its source range).
        std::memmove(destination->str + keptHead, tail, keptTail);
        destination->str[total] = '\0';
        return;
    }
    char* joined = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(total + 1), false));
    if (keptHead > 0) std::memcpy(joined, head, keptHead);
    if (keptTail > 0) std::memcpy(joined + keptHead, tail, keptTail);
    joined[total] = '\0';
    MemoryManager_FreeBlock(destination->str);
    destination->str = joined;
}

bool IsPlainReal(const CTaggedValue* value) { return value->kind == KIND_REAL; }
bool IsText(const CTaggedValue* value) { return value->Kind() == KIND_STRING; }

}  // namespace

bool DsValue_NamesMap(const CTaggedValue& value) { return HasMarkedLowKind(value, kDsMarkMap); }

bool DsValue_NamesList(const CTaggedValue& value) {
    return !DsValue_NamesMap(value) && HasMarkedLowKind(value, kDsMarkList);
}

int32_t DsValue_NestedHandle(const CTaggedValue& value) { return DoubleToInt32(value.real); }

float DsValue_SingleOf(double real) { return ToSingle(real); }

int32_t DsValue_Compare(const CTaggedValue* a, const CTaggedValue* b) {
    if (a->kind == KIND_REAL && b->kind == KIND_REAL) return CompareReals(a->real, b->real);
    if (a->kind != KIND_STRING || b->kind != KIND_STRING) return a->kind == KIND_REAL ? -1 : 1;
    return CompareTexts(a->str, b->str);
}

void DsValue_Write(CDataStream* stream, const CTaggedValue* value) { WriteRecord(stream, value); }

bool DsValue_Read(CTaggedValue* value, CDataStream* stream, bool legacy) {
    return legacy ? ReadLegacyRecord(value, stream) : ReadRecord(value, stream, 0);
}

void TaggedValue_Combine(int32_t operation, CTaggedValue* destination, const CTaggedValue* source) {
    switch (operation) {
        case eDsCombine_Assign:
            TaggedValue_Copy(destination, source);
            return;
        case eDsCombine_Add:
            if (IsPlainReal(destination) && IsPlainReal(source)) {
                destination->real += source->real;
            } else if (IsText(destination) && IsText(source)) {
                AppendText(destination, source->str);
            } else {
                TaggedValue_Copy(destination, source);
            }
            return;
        case eDsCombine_Multiply:
            if (IsPlainReal(destination) && IsPlainReal(source)) destination->real = source->real * destination->real;
            return;
        default:
            return;
    }
}

int64_t DsStream_Remaining(const CDataStream& stream) {
    if (stream.position < 0 || stream.position > stream.size) return 0;
    return stream.size - stream.position;
}

bool DsStream_CountFits(const CDataStream& stream, uint64_t count, int64_t bytesEach) {
    if (bytesEach < 1) bytesEach = 1;
    return count <= static_cast<uint64_t>(DsStream_Remaining(stream) / bytesEach);
}

char* DsText_FromStream(const CDataStream& stream) {
    char* text = nullptr;
    stream.ToHex(&text);
    if (text == nullptr) text = static_cast<char*>(MM_ALLOC(1, true));
    return text;
}

bool DsText_OpenStream(CDataStream* stream, const char* text, uint32_t id) {
    stream->FromHex(text);
    stream->SetPosition(0);
    return stream->ReadUInt32() == id;
}
