// Lays a container out: "FORM", its length word, then the chunks back to back
// in a given order. Every chunk is produced by a callback that writes its body
// straight at its final offset, so absolute alignment and offsets are known
// while writing; references to places not written yet (strings, records of
// later chunks) are labels fixed up once everything is written.
#pragma once

#include "packer/Label.h"
#include "packer/StringPool.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace packer {

class ContainerWriter;

// The writing side handed to a chunk producer. Offsets are absolute: counted
// from the "F" of "FORM", which is what the container's references hold.
class ChunkOut {
public:
    uint32_t Position() const;
    uint32_t BodyStart() const { return m_bodyStart; }

    void U8(uint8_t value);
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value);
    // The float's bits as a u32.
    void F32(float value) { U32(std::bit_cast<uint32_t>(value)); }
    // A boolean word: 1 or 0.
    void Flag(bool value) { U32(value ? 1 : 0); }
    void Bytes(std::span<const uint8_t> bytes);
    // Zero bytes up to the next multiple of `boundary` (absolute).
    void AlignTo(uint32_t boundary);
    // A u32 reference to `target` plus `addend`, filled in at the end; 0 for a
    // none label.
    void Ref(Label target, int32_t addend = 0);
    // The same for a word already written at `offset` of this container.
    void RefAt(uint32_t offset, Label target, int32_t addend = 0);
    // A u32 reference to the characters of `text` in the string table.
    void StringRef(std::string_view text);
    // The same, or kNoReference when there is no text.
    void OptionalStringRef(const std::optional<std::string>& text);
    // `label` now stands for the current position.
    void Place(Label label);
    Label NewLabel();
    // Overwrites a word written earlier in this container.
    void PatchU32(uint32_t offset, uint32_t value);
    // Makes the whole container fail with `message`.
    void Fail(std::string message);

private:
    friend class ContainerWriter;
    ChunkOut(ContainerWriter& writer, uint32_t bodyStart) : m_writer(writer), m_bodyStart(bodyStart) {}
    ContainerWriter& m_writer;
    uint32_t m_bodyStart;
};

using ChunkProducer = std::function<void(ChunkOut&)>;

class ContainerWriter {
public:
    ContainerWriter();
    ContainerWriter(const ContainerWriter&) = delete;
    ContainerWriter& operator=(const ContainerWriter&) = delete;

    Label NewLabel();
    StringPool& Strings() { return m_strings; }

    // The chunk `tag` is written by `producer` (a later call replaces it).
    void SetChunk(uint32_t tag, ChunkProducer producer);
    // A chunk of length 0.
    void SetEmptyChunk(uint32_t tag);
    // A chunk whose body is exactly `body`.
    void SetRawChunk(uint32_t tag, std::vector<uint8_t> body);
    // The chunk `tag` holds the string table: a list of references to the
    // entries {u32 length, the bytes, NUL}. The list points at each entry's
    // length word; every other string reference points at the characters.
    void SetStringTable(uint32_t tag);
    bool HasChunk(uint32_t tag) const { return m_producers.count(tag) != 0; }
    // Forgets the chunk `tag`: it is not written.
    void Drop(uint32_t tag) { m_producers.erase(tag); }

    // Writes the chunks that were set, in `order` (a tag without a chunk is
    // left out). False, with `error` set, when a chunk was set but has no place
    // in `order`, a producer failed, a label that a reference points at was
    // never placed, or the container would not fit 32-bit offsets.
    bool Finish(std::span<const uint32_t> order, std::vector<uint8_t>* out, std::string* error);

private:
    friend class ChunkOut;
    struct Fixup {
        uint32_t offset;
        Label target;
        int32_t addend;
    };
    static constexpr uint32_t kUnplaced = UINT32_MAX;

    bool WritePass(std::span<const uint32_t> order);
    bool ApplyFixups();
    void WriteStringTable(ChunkOut& out);
    bool CheckEveryChunkHasAPlace(std::span<const uint32_t> order);

    StringPool m_strings;
    std::map<uint32_t, ChunkProducer> m_producers;
    std::vector<uint32_t> m_labelOffsets;
    std::vector<Fixup> m_fixups;
    std::vector<uint8_t> m_bytes;
    std::string m_error;
};

// The four characters of a tag, for messages.
std::string TagText(uint32_t tag);

}  // namespace packer
