/*
 * Checks the CRC-32, MD5, SHA-1 and Base64 routines against published vectors, and against rules
 * such as split input giving the same digest as whole input. The digest helpers take a fresh
 * context through start, input, finish and hex text, in that order, since the hex is read from the
 * finished context. The Base64 helpers wrap encoding and decoding in strings, so that a test can
 * compare whole values or chain the two.
 */
#include "core/Base64.h"
#include "core/Crc32.h"
#include "core/Md5.h"
#include "core/MemoryManager.h"
#include "core/Sha1.h"

#include "gtest/gtest.h"

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Md5Hex(const std::string& message) {
    Md5Context context;
    Md5_Init(context);
    Md5_Update(context, message.data(), static_cast<uint32_t>(message.size()));
    Md5_Final(context);
    // An MD5 digest is 16 bytes: 32 hex digits and the terminator.
    char text[33];
    Md5_ToHex(context, text);
    return text;
}

std::string Sha1Hex(const std::string& message) {
    Sha1Context context;
    Sha1_Reset(context);
    Sha1_Input(context, message.data(), static_cast<uint32_t>(message.size()));
    // The hash is final only once this call has succeeded, so it must come before the hex text.
    EXPECT_TRUE(Sha1_Result(context));
    char text[41];
    Sha1_ToHex(context, text);
    return text;
}

std::string Encode(const std::string& bytes) {
    // The caller's block size: 4 * count / 3 + 4, zero-filled, managed so that
    // a write past it is caught.
    uint32_t size = static_cast<uint32_t>(4 * bytes.size() / 3 + 4);
    // One byte gives 4 / 3 + 4 = 5, exactly "Zg==" and its terminator, so the smallest block has
    // no slack.
    char* out = static_cast<char*>(MM_ALLOC(size, true));
    Base64_Encode(bytes.data(), static_cast<int32_t>(bytes.size()), out);
    std::string text = out;
    MemoryManager_FreeBlock(out);
    return text;
}

// The decoder writes at most outputSize - 1 bytes, so the default holds results up to 63 bytes;
// longer ones need a larger size passed in.
std::string Decode(const char* text, int32_t outputSize = 64) {
    std::vector<uint8_t> out(static_cast<size_t>(outputSize), 0);
    int32_t written = Base64_Decode(text, outputSize, out.data());
    // Built from the returned count, not up to a zero, so decoded zero bytes survive.
    return std::string(out.begin(), out.begin() + written);
}

// Published vectors: MD5 from RFC 1321 A.5, SHA-1 from FIPS 180-1 / RFC 3174.
const std::string kRfc1321[][2] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

}  // namespace

TEST(Crc32, CheckValueWithoutFinalInversion) {
    Crc32_InitTable();
    // The usual CRC-32 check value of "123456789" is 0xCBF43926; this one is its complement.
    EXPECT_EQ(Crc32_String("123456789"), 0x340BC6D9u);
    EXPECT_EQ(Crc32_Bytes("123456789", 9), 0x340BC6D9u);
    // CRC-32 of the pangram is 0x414FA339.
    EXPECT_EQ(Crc32_String("The quick brown fox jumps over the lazy dog"), ~0x414FA339u);
}

// With no byte folded in, the register keeps its starting value; null text and a negative count
// are treated as empty input.
TEST(Crc32, EmptyInputsGiveTheInitialRegister) {
    EXPECT_EQ(Crc32_String(""), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32_String(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32_Bytes("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32_Bytes("abc", -5), 0xFFFFFFFFu);
}

TEST(Crc32, BytesIncludeZerosThatStopTheText) {
    const char bytes[] = {'a', '\0', 'b'};
    // The array has no terminator of its own; the zero at index 1 is what ends the text, leaving
    // "a".
    EXPECT_EQ(Crc32_String(bytes), Crc32_Bytes("a", 1));
    EXPECT_NE(Crc32_Bytes(bytes, 3), Crc32_Bytes("a", 1));
}

// Eight bytes at a time and the bytes left over one by one give the register
// that folding every byte alone gives, at every length and alignment.
TEST(Crc32, EveryLengthAndOffsetMatchesBytewiseFolding) {
    const char* text = "The quick brown fox jumps over the lazy dog, 0123456789 times";
    // The plain reference: each byte goes into the low end of the register, then eight single-bit
    // shifts with the reflected polynomial, with no table and no final inversion.
    const auto bytewise = [](const char* bytes, int32_t count) {
        uint32_t crc = 0xFFFFFFFFu;
        for (int32_t i = 0; i < count; ++i) {
            crc ^= static_cast<uint8_t>(bytes[i]);
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return crc;
    };
    const auto length = static_cast<int32_t>(std::strlen(text));
    // Eight offsets reach every alignment against an eight-byte boundary, and the counts every
    // remainder: 13 bytes are one group of eight and five left over.
    for (int32_t offset = 0; offset < 8; ++offset) {
        for (int32_t count = 0; offset + count <= length; ++count) {
            EXPECT_EQ(Crc32_Bytes(text + offset, count), bytewise(text + offset, count)) << offset << " " << count;
        }
        EXPECT_EQ(Crc32_String(text + offset), bytewise(text + offset, length - offset));
    }
    // Map keys of numbers: their eight bytes, through either routine.
    for (const double key : {2.0, -0.5, 1e300, 123456789.25}) {
        const uint32_t expected = bytewise(reinterpret_cast<const char*>(&key), sizeof key);
        EXPECT_EQ(Crc32_Bytes(&key, sizeof key), expected) << key;
        // The same eight bytes passed as one integer must give the same register as when read from
        // memory.
        EXPECT_EQ(Crc32_Eight(std::bit_cast<uint64_t>(key)), expected) << key;
    }
}

TEST(Md5, Rfc1321TestSuite) {
    for (const auto& vector : kRfc1321) EXPECT_EQ(Md5Hex(vector[0]), vector[1]) << '"' << vector[0] << '"';
}

TEST(Md5, PiecewiseInputMatchesWhole) {
    const std::string& message = kRfc1321[6][0];  // 80 bytes: crosses a block boundary
    // MD5 works on 64-byte blocks, so 63, 64 and 65 leave the first call one byte short of a
    // block, exactly at its end, and one byte into the next. After a split at 1, the other 79
    // bytes fill up the block with 63 and leave 16.
    for (size_t split : {size_t{1}, size_t{55}, size_t{56}, size_t{63}, size_t{64}, size_t{65}}) {
        Md5Context context;
        Md5_Init(context);
        Md5_Update(context, message.data(), static_cast<uint32_t>(split));
        Md5_Update(context, message.data() + split, static_cast<uint32_t>(message.size() - split));
        Md5_Final(context);
        char text[33];
        Md5_ToHex(context, text);
        EXPECT_EQ(std::string(text), kRfc1321[6][1]) << split;
    }
}

TEST(Md5, DigestBytesAreInOrder) {
    Md5Context context;
    Md5_Init(context);
    Md5_Final(context);
    EXPECT_EQ(context.digest[0], 0xd4);
    EXPECT_EQ(context.digest[15], 0x7e);
}

TEST(Sha1, PublishedVectors) {
    EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // These 56 bytes no longer fit one block with the padding: 56 + 1 marker byte + 8 length bytes
    // = 65, so a second block is needed.
    EXPECT_EQ(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // A million bytes are exactly 15625 blocks of 64, so the padding takes a block of its own.
    EXPECT_EQ(Sha1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Sha1, HashWordsHoldTheDigest) {
    Sha1Context context;
    Sha1_Reset(context);
    Sha1_Input(context, "abc", 3);
    ASSERT_TRUE(Sha1_Result(context));
    // Each word holds four digest bytes, the first one highest: these are the first eight hex
    // digits of the digest of "abc", and word 4 holds the last eight.
    EXPECT_EQ(context.hash[0], 0xA9993E36u);
    EXPECT_EQ(context.hash[4], 0x9CD0D89Du);
    // A second result call does not pad again.
    ASSERT_TRUE(Sha1_Result(context));
    EXPECT_EQ(context.hash[0], 0xA9993E36u);
}

// The corrupted mark stays and makes later results fail until a reset clears it.
TEST(Sha1, InputAfterTheResultCorruptsTheContext) {
    Sha1Context context;
    Sha1_Reset(context);
    Sha1_Input(context, "abc", 3);
    ASSERT_TRUE(Sha1_Result(context));
    Sha1_Input(context, "d", 1);
    EXPECT_TRUE(context.corrupted);
    EXPECT_FALSE(Sha1_Result(context));
    Sha1_Reset(context);
    EXPECT_FALSE(context.corrupted);
}

TEST(Sha1, MessageOfTwoToTheSixtyFourBitsCorruptsTheContext) {
    Sha1Context context;
    Sha1_Reset(context);
    // The length is counted in bits over two words, set here directly instead of feeding that much
    // input. One byte takes the low word from 0xFFFFFFF0 to 0xFFFFFFF8; the next would carry the
    // total past 64 bits.
    context.lengthHigh = 0xFFFFFFFFu;
    context.lengthLow = 0xFFFFFFF0u;  // room for exactly one more byte
    Sha1_Input(context, "a", 1);
    EXPECT_FALSE(context.corrupted);
    Sha1_Input(context, "b", 1);
    EXPECT_TRUE(context.corrupted);
    EXPECT_FALSE(Sha1_Result(context));
}

TEST(Base64, Rfc4648Vectors) {
    const std::string vectors[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                      {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                      {"foobar", "Zm9vYmFy"}};
    for (const auto& v : vectors) {
        EXPECT_EQ(Encode(v[0]), v[1]) << v[0];
        EXPECT_EQ(Decode(v[1].c_str()), v[0]) << v[1];
    }
}

TEST(Base64, EncodeUsesTheWholeAlphabet) {
    // The bits split into 111110, 111111 and 1111 filled up with 00: values 62, 63 and 60, hence
    // '+', '/' and '8', the first two being the alphabet's last characters.
    const std::string bytes = {'\xFB', '\xFF'};
    EXPECT_EQ(Encode(bytes), "+/8=");
    EXPECT_EQ(Decode("+/8="), bytes);
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // 256 bytes need more than the default size.
    EXPECT_EQ(Decode(Encode(all).c_str(), 300), all);
}

TEST(Base64, DecodeStopsAtTheFirstCharacterOutsideTheAlphabet) {
    EXPECT_EQ(Decode("Zm9v YmFy"), "foo");
    EXPECT_EQ(Decode("Zm9v!Zm9v"), "foo");
    EXPECT_EQ(Decode("Zm9vYmFy\n"), "foobar");
    EXPECT_EQ(Decode("Zm9vY mFy"), "foo");  // one character of a group gives no byte
    EXPECT_EQ(Decode("Zm9vYg"), "foob");    // a partial group keeps its whole bytes
    EXPECT_EQ(Decode("Zm9vYmE"), "fooba");
    // Padding ends the decoding too, so the group after it is ignored.
    EXPECT_EQ(Decode("Zg==Zm9v"), "f");
    EXPECT_EQ(Decode(""), "");
}

TEST(Base64, DecodeWritesAtMostOneLessThanTheOutputSize) {
    uint8_t out[8];
    // A filler that the decoded text does not contain, so an untouched byte can be told from a
    // written one.
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", 3, out), 2);
    EXPECT_EQ(out[0], 'f');
    EXPECT_EQ(out[1], 'o');
    EXPECT_EQ(out[2], 0xEE);
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", 1, out), 0);
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", 0, out), 0);
    // Sizes 1 and 0 leave no room for a byte, so the 'f' of the first call is still there.
    EXPECT_EQ(out[0], 'f');
    EXPECT_EQ(Base64_Decode(nullptr, 8, out), 0);
}

TEST(Base64, EncodedSizeCoversTheText) {
    for (int64_t n = 0; n < 10; ++n) {
        std::string bytes(static_cast<size_t>(n), 'x');
        // The encoded size counts the terminator: for n = 4, eight characters and one make 9,
        // which equals the limit below, 16 / 3 + 4 = 9.
        EXPECT_EQ(static_cast<int64_t>(Encode(bytes).size()) + 1, Base64_EncodedSize(n)) << n;
        EXPECT_LE(Base64_EncodedSize(n), 4 * n / 3 + 4) << n;
    }
}
