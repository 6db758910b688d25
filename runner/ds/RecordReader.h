// Checked reads of saved-game records from a buffer. Every read first makes sure
// the bytes it needs are there, so a truncated record is seen as malformed
// instead of yielding the buffer's past-the-end value; counts taken from a record
// can be checked against the bytes that remain.
#pragma once

#include <cstdint>

class IBuffer;
struct CTaggedValue;

class CRecordReader {
public:
    explicit CRecordReader(IBuffer* buffer);

    bool ReadInt32(int32_t* out);
    bool ReadReal(double* out);
    // One fixed-size number of the buffer type (u32, s32, f32, f64 ...) as a double.
    bool ReadNumber(int32_t type, double* out);
    // A managed copy of the next string (null for the stored null text); on
    // failure *out is null.
    bool ReadText(char** out);
    // True when `count` items of at least `bytesEach` bytes fit in what remains.
    bool CountFits(int32_t count, int32_t bytesEach) const;
    // Reads one value record into `fresh`, a value that holds nothing. On failure
    // `fresh` holds whatever was read so far and must be released by the caller.
    bool ReadValue(CTaggedValue* fresh);

    // Nested arrays deeper than this are refused rather than risking the stack.
    static constexpr int32_t kMaxArrayNesting = 1000;

private:
    bool HasBytes(int64_t count) const;
    int64_t AlignedPosition() const;
    int64_t Remaining() const;
    bool ReadArray(CTaggedValue* fresh, int32_t depth);
    bool ReadValueAt(CTaggedValue* fresh, int32_t depth);

    IBuffer* m_pBuffer;
    bool m_Wraps;
};
