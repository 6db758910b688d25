/*
 * Turns one typed value into the bytes a buffer stores, and back again. Encoding reads a payload
 * that holds either an eight-byte number or a pointer to text, and describes the result as a start
 * and a count. Decoding covers the numeric types alone and yields a real. Neither direction sees a
 * buffer, so room and bounds are the caller's concern.
 */
#include "ds/internal/BufferValueCodec.h"

#include <bit>
#include <cstring>

#include "core/LittleEndian.h"
#include "core/NumberConversion.h"
#include "ds/Buffer.h"

namespace {

// The payload holds a pointer, not the characters. Null becomes an empty text, so strlen has
// something to read.
const char* PayloadText(const void* payload) {
    const char* text;
    std::memcpy(&text, payload, sizeof text);
    return text != nullptr ? text : "";
}

// The bytes live in out's own scratch, so out must stay in place until they have been used.
void EncodeInteger(BufferEncodedValue* out, uint64_t value, int width) {
    StoreLittleEndian(out->scratch, value, width);
    out->bytes = out->scratch;
    out->count = width;
}

// The text is borrowed, not copied, and must outlive the use of out. For "abc" the count is 4 with
// the terminator and 3 without.
void EncodeText(BufferEncodedValue* out, const char* text, bool terminated) {
    out->bytes = reinterpret_cast<const uint8_t*>(text);
    out->count = static_cast<int64_t>(std::strlen(text)) + (terminated ? 1 : 0);
}

}  // namespace

double Buffer_PayloadReal(const void* payload) {
    double value;
    std::memcpy(&value, payload, sizeof value);
    return value;
}

// Keeps the low eight bits rather than clamping: 257 gives 1 and -1 gives 255.
uint8_t Buffer_ByteOf(double value) {
    return static_cast<uint8_t>(static_cast<uint64_t>(DoubleToInt64(value)));
}

bool Buffer_EncodeValue(int32_t type, const void* payload, BufferEncodedValue* out) {
    switch (type) {
        case eType_U8:
        case eType_S8:
        case eType_U16:
        case eType_S16:
            EncodeInteger(out, static_cast<uint64_t>(DoubleToInt64(Buffer_PayloadReal(payload))), Buffer_TypeSize(type));
            return true;
        // Converted through 64 bits, since a value such as 3000000000 does not fit an int32.
        case eType_U32:
            EncodeInteger(out, static_cast<uint64_t>(DoubleToInt64(Buffer_PayloadReal(payload))), 4);
            return true;
        case eType_S32:
            EncodeInteger(out, static_cast<uint32_t>(DoubleToInt32(Buffer_PayloadReal(payload))), 4);
            return true;
        case eType_F32:
            EncodeInteger(out, std::bit_cast<uint32_t>(static_cast<float>(Buffer_PayloadReal(payload))), 4);
            return true;
        case eType_F64:
        // The eight payload bytes pass through without a numeric conversion, and decoding mirrors
        // that.
        case eType_U64: {
            uint64_t bits;
            std::memcpy(&bits, payload, sizeof bits);
            EncodeInteger(out, bits, 8);
            return true;
        }
        case eType_Bool:
            EncodeInteger(out, Buffer_PayloadReal(payload) > 0.5 ? 1 : 0, 1);
            return true;
        case eType_String:
            EncodeText(out, PayloadText(payload), true);
            return true;
        case eType_Text:
            EncodeText(out, PayloadText(payload), false);
            return true;
        default:
            return false;
    }
}

// The bytes must hold the full width of the type. The casts decide the sign: a byte of 255 reads
// as 255 for U8 but -1 for S8. Text types answer false and leave out unwritten.
bool Buffer_DecodeValue(int32_t type, const uint8_t* bytes, CTaggedValue* out) {
    double value;
    switch (type) {
        case eType_U8:
        case eType_Bool: value = bytes[0]; break;
        case eType_S8: value = static_cast<int8_t>(bytes[0]); break;
        case eType_U16: value = static_cast<uint16_t>(LoadLittleEndian(bytes, 2)); break;
        case eType_S16: value = static_cast<int16_t>(LoadLittleEndian(bytes, 2)); break;
        case eType_U32: value = static_cast<uint32_t>(LoadLittleEndian(bytes, 4)); break;
        case eType_S32: value = static_cast<int32_t>(LoadLittleEndian(bytes, 4)); break;
        case eType_F32: value = std::bit_cast<float>(static_cast<uint32_t>(LoadLittleEndian(bytes, 4))); break;
        case eType_F64:
        case eType_U64: value = std::bit_cast<double>(LoadLittleEndian(bytes, 8)); break;
        default: return false;
    }
    *out = TaggedValue_Real(value);
    return true;
}
