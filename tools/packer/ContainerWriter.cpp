/*
 * Builds the container in one growing byte vector, by running the registered chunk producers in
 * the given order. Producers write through ChunkOut, which appends to that vector and records a
 * fixup for each reference to a label. Finish runs two full passes over the producers and then
 * patches the fixups with the offsets at which the labels were placed. Strings and labels outlive
 * a pass, while bytes, fixups and label offsets start afresh. An error is kept in the writer and
 * ends the run.
 */
#include "packer/ContainerWriter.h"

#include "core/ContainerFormat.h"
#include "core/LittleEndian.h"

#include <algorithm>
#include <limits>

namespace packer {

namespace {

constexpr size_t kMaxContainerSize = std::numeric_limits<uint32_t>::max();

void AppendLittleEndian(std::vector<uint8_t>& bytes, uint64_t value, int byteCount) {
    size_t at = bytes.size();
    bytes.resize(at + byteCount);
    StoreLittleEndian(bytes.data() + at, value, byteCount);
}

}  // namespace

std::string TagText(uint32_t tag) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        // The low byte comes first, matching the order in the file: 0x384E4547 gives "GEN8".
        char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

// --- ChunkOut ---------------------------------------------------------------

uint32_t ChunkOut::Position() const { return static_cast<uint32_t>(m_writer.m_bytes.size()); }

void ChunkOut::U8(uint8_t value) { m_writer.m_bytes.push_back(value); }
void ChunkOut::U16(uint16_t value) { AppendLittleEndian(m_writer.m_bytes, value, 2); }
void ChunkOut::U32(uint32_t value) { AppendLittleEndian(m_writer.m_bytes, value, 4); }
void ChunkOut::U64(uint64_t value) { AppendLittleEndian(m_writer.m_bytes, value, 8); }

void ChunkOut::Bytes(std::span<const uint8_t> bytes) {
    m_writer.m_bytes.insert(m_writer.m_bytes.end(), bytes.begin(), bytes.end());
}

void ChunkOut::AlignTo(uint32_t boundary) {
    // Guards the modulo below against a zero divisor. Otherwise 10 bytes with a boundary of 4 grow
    // to 12.
    if (boundary == 0) return;
    while (m_writer.m_bytes.size() % boundary != 0) m_writer.m_bytes.push_back(0);
}

void ChunkOut::Ref(Label target, int32_t addend) {
    uint32_t at = Position();
    // The placeholder must exist before RefAt, which rejects an offset whose four bytes are not
    // yet written.
    U32(0);
    RefAt(at, target, addend);
}

void ChunkOut::RefAt(uint32_t offset, Label target, int32_t addend) {
    // Widened to 64 bits so that an offset near the 32-bit maximum cannot wrap around and pass.
    if (uint64_t{offset} + 4 > m_writer.m_bytes.size()) {
        Fail("a reference patched outside what was written");
        return;
    }
    // A none label is settled at once and leaves no fixup, so it can never be reported as
    // unplaced.
    if (target.IsNone()) {
        StoreLittleEndian(m_writer.m_bytes.data() + offset, kNoReference, 4);
        return;
    }
    m_writer.m_fixups.push_back({offset, target, addend});
}

void ChunkOut::StringRef(std::string_view text) { Ref(m_writer.m_strings.Intern(text)); }

void ChunkOut::OptionalStringRef(const std::optional<std::string>& text) {
    if (text) StringRef(*text);
    else U32(kNoReference);
}

void ChunkOut::Place(Label label) {
    if (label.IsNone() || label.id >= m_writer.m_labelOffsets.size()) {
        Fail("a record label that this container never made was placed");
        return;
    }
    // A chunk written twice places its labels twice: the first place counts.
    uint32_t& offset = m_writer.m_labelOffsets[label.id];
    if (offset == ContainerWriter::kUnplaced) offset = Position();
}

Label ChunkOut::NewLabel() { return m_writer.NewLabel(); }

void ChunkOut::PatchU32(uint32_t offset, uint32_t value) {
    if (uint64_t{offset} + 4 > m_writer.m_bytes.size()) {
        Fail("a word patched outside what was written");
        return;
    }
    StoreLittleEndian(m_writer.m_bytes.data() + offset, value, 4);
}

void ChunkOut::Fail(std::string message) {
    // Only the first message is kept, as later failures may just follow from it. The producer
    // itself runs on; WritePass stops once it returns.
    if (m_writer.m_error.empty()) m_writer.m_error = std::move(message);
}

// --- ContainerWriter --------------------------------------------------------

ContainerWriter::ContainerWriter() : m_strings(*this) {}

Label ContainerWriter::NewLabel() {
    // A label's id is its index in this vector, so entries are never removed, only reset.
    m_labelOffsets.push_back(kUnplaced);
    return Label{static_cast<uint32_t>(m_labelOffsets.size() - 1)};
}

void ContainerWriter::SetChunk(uint32_t tag, ChunkProducer producer) { m_producers[tag] = std::move(producer); }

void ContainerWriter::SetEmptyChunk(uint32_t tag) {
    SetChunk(tag, [](ChunkOut&) {});
}

void ContainerWriter::SetRawChunk(uint32_t tag, std::vector<uint8_t> body) {
    // The callback owns the body and only reads it, so both passes write the same bytes.
    SetChunk(tag, [body = std::move(body)](ChunkOut& out) { out.Bytes(body); });
}

void ContainerWriter::SetStringTable(uint32_t tag) {
    SetChunk(tag, [this](ChunkOut& out) { WriteStringTable(out); });
}

void ContainerWriter::WriteStringTable(ChunkOut& out) {
    size_t count = m_strings.Count();
    out.U32(static_cast<uint32_t>(count));
    // String labels stand at the characters, just after the length word, so the negative addend
    // steps back to it: characters at 104 give a list entry of 100.
    for (size_t i = 0; i < count; ++i) out.Ref(m_strings.LabelAt(i), -int32_t{kStringLengthBytes});
    for (size_t i = 0; i < count; ++i) {
        const std::string& text = m_strings.TextAt(i);
        out.AlignTo(4);
        out.U32(static_cast<uint32_t>(text.size()));  // kStringLengthBytes
        out.Place(m_strings.LabelAt(i));
        out.Bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        // The terminating NUL is not counted in the length word.
        out.U8(0);
    }
    // The chunk ends on a word so that the records of the next one are aligned.
    out.AlignTo(kWordBytes);
}

bool ContainerWriter::CheckEveryChunkHasAPlace(std::span<const uint32_t> order) {
    // WritePass visits only tags in `order`, so without this check a chunk missing from it would
    // be dropped silently.
    for (const auto& [tag, producer] : m_producers) {
        bool placed = false;
        for (uint32_t ordered : order) placed = placed || ordered == tag;
        if (!placed) {
            m_error = "the chunk " + TagText(tag) + " has no place in the chunk order";
            return false;
        }
    }
    return true;
}

bool ContainerWriter::WritePass(std::span<const uint32_t> order) {
    m_bytes.clear();
    m_fixups.clear();
    // Labels made by producers in an earlier pass stay here unplaced. That is harmless, because
    // the fixups that named them were cleared too.
    std::fill(m_labelOffsets.begin(), m_labelOffsets.end(), kUnplaced);
    m_bytes.reserve(64 * 1024);
    AppendLittleEndian(m_bytes, kTagFORM, 4);
    AppendLittleEndian(m_bytes, 0, 4);  // the length word (kFormLengthOffset), set when done
    for (uint32_t tag : order) {
        auto producer = m_producers.find(tag);
        if (producer == m_producers.end()) continue;
        AppendLittleEndian(m_bytes, tag, 4);
        // Kept as an index, since the producer's appends may reallocate the vector.
        size_t lengthAt = m_bytes.size();
        AppendLittleEndian(m_bytes, 0, 4);
        ChunkOut out(*this, static_cast<uint32_t>(m_bytes.size()));
        producer->second(out);
        if (m_bytes.size() > kMaxContainerSize) {
            m_error = "the container would be larger than 32-bit offsets reach";
            return false;
        }
        // The length covers the body alone: a length word at 12 and an end at 40 give 40 - 12 - 4
        // = 24.
        StoreLittleEndian(m_bytes.data() + lengthAt, m_bytes.size() - lengthAt - 4, 4);
        if (!m_error.empty()) return false;
    }
    StoreLittleEndian(m_bytes.data() + kFormLengthOffset, m_bytes.size() - kFormHeadBytes, 4);
    return true;
}

bool ContainerWriter::ApplyFixups() {
    for (const Fixup& fixup : m_fixups) {
        // An id beyond the table is treated like a label that was never placed.
        uint32_t target = fixup.target.id < m_labelOffsets.size() ? m_labelOffsets[fixup.target.id] : kUnplaced;
        if (target == kUnplaced) {
            m_error = "a reference at offset " + std::to_string(fixup.offset) +
                      " points at a record that was never written";
            return false;
        }
        // Added in 64 bits so that a negative addend is subtracted properly before narrowing.
        StoreLittleEndian(m_bytes.data() + fixup.offset, uint32_t(int64_t{target} + fixup.addend), 4);
    }
    return true;
}

bool ContainerWriter::Finish(std::span<const uint32_t> order, std::vector<uint8_t>* out, std::string* error) {
    // A message left from an earlier call would make WritePass stop after its first chunk.
    m_error.clear();
    // The first pass only gathers every string, so that the string table is
    // complete whichever chunks come after it.
    bool written = CheckEveryChunkHasAPlace(order) && WritePass(order) && WritePass(order) && ApplyFixups();
    // On failure `out` is left untouched.
    if (!written) {
        if (error != nullptr) *error = m_error;
        return false;
    }
    *out = std::move(m_bytes);
    // Leaves the moved-from vector in a known empty state. The producers stay registered.
    m_bytes.clear();
    return true;
}

}  // namespace packer
