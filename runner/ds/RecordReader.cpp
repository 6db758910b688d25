#include "ds/RecordReader.h"

#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"

namespace {
// Smallest sizes in a value record: a kind word, a row length.
constexpr int32_t kMinCellRecordBytes = 4;
constexpr int32_t kMinRowRecordBytes = 4;

// A zero-filled block of `count` items, or null when it would exceed what the
// memory manager hands out (such a count cannot come from a sound record).
template <class T>
T* AllocateItems(int32_t count) {
    const uint64_t bytes = uint64_t(count) * sizeof(T);
    if (bytes > 0x7FFFFFFFu) return nullptr;
    return static_cast<T*>(MM_ALLOC(static_cast<uint32_t>(bytes), true));
}
}  // namespace

CRecordReader::CRecordReader(IBuffer* buffer) : m_pBuffer(buffer), m_Wraps(buffer->Kind() == eBuffer_Wrap) {}

// Typed reads first move the position up to the buffer's alignment.
int64_t CRecordReader::AlignedPosition() const {
    const int64_t alignment = m_pBuffer->Alignment() > 0 ? m_pBuffer->Alignment() : 1;
    const int64_t phase = m_pBuffer->WrapOffset();
    return (alignment + phase + m_pBuffer->Position() - 1) / alignment * alignment - phase;
}

// A wrap buffer never runs out: its reads continue at the start.
bool CRecordReader::HasBytes(int64_t count) const {
    if (m_Wraps) return m_pBuffer->Size() > 0;
    return AlignedPosition() + count <= m_pBuffer->UsedSize();
}

// A wrap buffer holds at most its size of distinct bytes, which bounds counts.
int64_t CRecordReader::Remaining() const {
    const int64_t remaining = m_Wraps ? int64_t{m_pBuffer->Size()} : int64_t{m_pBuffer->UsedSize()} - m_pBuffer->Position();
    return remaining > 0 ? remaining : 0;
}

bool CRecordReader::CountFits(int32_t count, int32_t bytesEach) const {
    return count >= 0 && int64_t{count} * bytesEach <= Remaining();
}

bool CRecordReader::ReadInt32(int32_t* out) {
    if (!HasBytes(4)) return false;
    CTaggedValue number{};
    if (m_pBuffer->Read(eType_S32, &number) != eBufferOk || number.Kind() != KIND_REAL) return false;
    *out = DoubleToInt32(number.real);
    return true;
}

bool CRecordReader::ReadReal(double* out) {
    if (!HasBytes(8)) return false;
    CTaggedValue number{};
    if (m_pBuffer->Read(eType_F64, &number) != eBufferOk || number.Kind() != KIND_REAL) return false;
    *out = number.real;
    return true;
}

bool CRecordReader::ReadNumber(int32_t type, double* out) {
    const int32_t size = Buffer_TypeSize(type);
    if (size <= 0 || !HasBytes(size)) return false;
    CTaggedValue number{};
    if (m_pBuffer->Read(type, &number) != eBufferOk || number.Kind() != KIND_REAL) return false;
    *out = number.real;
    return true;
}

bool CRecordReader::ReadText(char** out) {
    *out = nullptr;
    if (!HasBytes(1)) return false;
    char* text = m_pBuffer->ReadString();
    // Past the used size means the text had no terminator: the record was cut.
    if (!m_Wraps && m_pBuffer->Position() > m_pBuffer->UsedSize()) {
        MemoryManager_FreeBlock(text);
        return false;
    }
    *out = text;
    return true;
}

bool CRecordReader::ReadValue(CTaggedValue* fresh) { return ReadValueAt(fresh, 0); }

bool CRecordReader::ReadValueAt(CTaggedValue* fresh, int32_t depth) {
    int32_t kindWord = 0;
    if (!ReadInt32(&kindWord)) return false;
    fresh->kind = static_cast<uint32_t>(kindWord);
    // Kinds whose payload the record does not carry come back with a zero payload.
    fresh->i64 = 0;
    switch (fresh->kind) {
        case KIND_REAL:
            return ReadReal(&fresh->real);
        case KIND_STRING:
            return ReadText(&fresh->str);
        case KIND_ARRAY:
            return ReadArray(fresh, depth);
        default:
            return true;
    }
}

bool CRecordReader::ReadArray(CTaggedValue* fresh, int32_t depth) {
    if (depth >= kMaxArrayNesting) return false;
    CSharedArray* array = SharedArray_Create(fresh);
    fresh->arr = array;  // attached at once so that a failed read releases it
    int32_t rowCount = 0;
    if (!ReadInt32(&rowCount) || !CountFits(rowCount, kMinRowRecordBytes)) return false;
    if (rowCount > 0) {
        array->rows = AllocateItems<CArrayRow>(rowCount);
        if (array->rows == nullptr) return false;
        array->rowCount = rowCount;
    }
    for (int32_t r = 0; r < rowCount; ++r) {
        int32_t length = 0;
        if (!ReadInt32(&length) || !CountFits(length, kMinCellRecordBytes)) return false;
        if (length == 0) continue;
        CArrayRow& row = array->rows[r];
        row.cells = AllocateItems<CTaggedValue>(length);
        if (row.cells == nullptr) return false;
        row.length = length;
        for (int32_t c = 0; c < length; ++c)
            if (!ReadValueAt(&row.cells[c], depth + 1)) return false;
    }
    return true;
}
