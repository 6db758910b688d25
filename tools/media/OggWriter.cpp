/*
 * Encodes mono samples as an Ogg Vorbis stream in memory and can write it to a file. Samples go
 * through Vorbis analysis blocks into packets, and the Ogg stream gathers the packets into pages
 * that are appended to the output. Start has to succeed before Drain is called; Drain then runs
 * after each block of samples and once more after the end mark.
 */
#include "media/OggWriter.h"

#include "media/Voice.h"
#include "media/WholeFile.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace media {

namespace {

// Good enough for effects and music, and small in the container.
constexpr float kVorbisQuality = 0.4f;
constexpr int64_t kBlockFrames = 4096;

// Without flush, pages come out only once enough data has gathered; flush forces out the rest. A
// page points into the stream's own memory, so it is copied before the next call.
void AppendPages(ogg_stream_state& stream, std::vector<uint8_t>& out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    }
}

// The encoder's state, released in one place whatever happens.
struct VorbisEncoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    bool analysing = false;

    VorbisEncoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
        ogg_stream_init(&stream, 0x6d656469);
    }
    ~VorbisEncoder() {
        ogg_stream_clear(&stream);
        // Until Start sets the flag, block and dsp may be uninitialised and must not be cleared.
        // The block goes before the dsp state it belongs to.
        if (analysing) {
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;

    bool Start(std::vector<uint8_t>& out) {
        if (vorbis_encode_init_vbr(&info, 1, kSampleRate, kVorbisQuality) != 0) return false;
        if (vorbis_analysis_init(&dsp, &info) != 0) return false;
        vorbis_block_init(&dsp, &block);
        analysing = true;
        ogg_packet header, commentPacket, codebook;
        vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &commentPacket);
        ogg_stream_packetin(&stream, &codebook);
        // The three header packets must come first, and the flush makes the audio begin on a fresh
        // page, as Ogg Vorbis requires.
        AppendPages(stream, out, true);
        return true;
    }

    void Drain(std::vector<uint8_t>& out) {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is taken here, because the bitrate calls below deliver them.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                AppendPages(stream, out, false);
            }
        }
    }
};

}  // namespace

bool Ogg_EncodeMono(const std::vector<float>& samples, std::vector<uint8_t>* out, std::string* error) {
    out->clear();
    if (samples.empty()) {
        *error = "no samples to encode";
        return false;
    }
    VorbisEncoder encoder;
    if (!encoder.Start(*out)) {
        *error = "the Vorbis encoder refused its settings";
        return false;
    }
    const auto frames = static_cast<int64_t>(samples.size());
    // For example, 10000 samples go in as blocks of 4096, 4096 and 1808.
    for (int64_t start = 0; start < frames; start += kBlockFrames) {
        const int64_t count = std::min(kBlockFrames, frames - start);
        float** buffer = vorbis_analysis_buffer(&encoder.dsp, static_cast<int>(count));
        std::copy_n(samples.begin() + start, count, buffer[0]);
        vorbis_analysis_wrote(&encoder.dsp, static_cast<int>(count));
        encoder.Drain(*out);
    }
    // A count of 0 marks the end of the input, so the encoder can release its last blocks; the
    // flush then writes the unfinished page.
    vorbis_analysis_wrote(&encoder.dsp, 0);
    encoder.Drain(*out);
    AppendPages(encoder.stream, *out, true);
    return true;
}

// The file is written only if the encoding succeeded.
bool Ogg_WriteMono(const std::string& path, const std::vector<float>& samples, std::string* error) {
    std::vector<uint8_t> bytes;
    return Ogg_EncodeMono(samples, &bytes, error) && WholeFile_Write(path, bytes, error);
}

}  // namespace media
