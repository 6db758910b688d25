// Playback files from a short script: "Enter pressed at frame 120, Right held
// 200-260" becomes Tap(13, 120).Hold(39, 200, 260). Every frame's edges follow
// from what is held in it and in the frame before, as a live recording has them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "input/InputRecording.h"

// Collects spans of held keys and buttons and a list of pointer moves, then plays them out into
// one input record per frame. The chained calls only store their arguments; the records are worked
// out when Frames runs, and Bytes encodes what Frames returns. Neither changes the script, so one
// script can be rendered at several lengths.
class PlaybackScript {
public:
    // The key is held in frames first..last (inclusive).
    PlaybackScript& Hold(int32_t key, int32_t first, int32_t last) {
        m_keys.push_back({key, first, last});
        return *this;
    }
    // Down in exactly one frame: pressed there, released in the next.
    PlaybackScript& Tap(int32_t key, int32_t frame) { return Hold(key, frame, frame); }
    // Buttons count from 1, since Frames uses the number less one as the array entry; nothing
    // checks the range.
    PlaybackScript& HoldButton(int32_t button, int32_t first, int32_t last) {
        m_buttons.push_back({button, first, last});
        return *this;
    }
    // Device 0 is at (x, y) from this frame on.
    PlaybackScript& MouseAt(int32_t x, int32_t y, int32_t frame) {
        m_moves.push_back({x, y, frame});
        return *this;
    }

    std::vector<InputFrame> Frames(int32_t count) const {
        std::vector<InputFrame> frames(static_cast<size_t>(count));
        int32_t heldKey = 0;
        for (int32_t f = 0; f < count; ++f) {
            InputFrame& frame = frames[static_cast<size_t>(f)];
            // Whatever is neither carried over from the frame before nor set below reads as zero,
            // so down flags and edges last one frame unless set again.
            std::memset(&frame, 0, sizeof frame);
            if (f > 0) {
                frame.lastKey = frames[static_cast<size_t>(f - 1)].lastKey;
                frame.recordedMouseX = frames[static_cast<size_t>(f - 1)].recordedMouseX;
                frame.recordedMouseY = frames[static_cast<size_t>(f - 1)].recordedMouseY;
                frame.mouseLastButton[0] = frames[static_cast<size_t>(f - 1)].mouseLastButton[0];
            }
            for (const Span& key : m_keys) {
                const bool now = key.Holds(f);
                // At frame 0 this asks about frame -1, so a span starting at 0 still gets its
                // press edge there.
                const bool before = key.Holds(f - 1);
                if (now) frame.keyDown[key.code] = 1;
                if (now && !before) {
                    frame.keyPressed[key.code] = 1;
                    frame.lastKey = heldKey = key.code;
                }
                // The release falls in the frame after the span: Tap(13, 120) releases in frame
                // 121, so count must be at least 122 to include it.
                if (!now && before) frame.keyReleased[key.code] = 1;
            }
            // No fallback to another held key: with key 39 held over 0-10 and 13 tapped at 5,
            // currentKey is 13 in frame 5 and 0 from frame 6, though keyDown[39] stays 1.
            if (heldKey != 0 && frame.keyDown[heldKey] == 0) heldKey = 0;
            frame.currentKey = heldKey;
            for (const Span& button : m_buttons) {
                const int32_t entry = button.code - 1;
                const bool now = button.Holds(f);
                const bool before = button.Holds(f - 1);
                if (now) {
                    frame.mouseDown[entry] = 1;
                    // When buttons overlap, the one added to the script last wins.
                    frame.mouseButton[0] = button.code;
                }
                if (now && !before) {
                    frame.mousePressed[entry] = 1;
                    frame.mouseLastButton[0] = button.code;
                }
                if (!now && before) frame.mouseReleased[entry] = 1;
            }
            for (const Move& move : m_moves) {
                if (move.frame == f) {
                    frame.recordedMouseX = move.x;
                    frame.recordedMouseY = move.y;
                }
            }
        }
        return frames;
    }

    std::vector<uint8_t> Bytes(int32_t frameCount) const {
        std::vector<uint8_t> bytes;
        for (const InputFrame& frame : Frames(frameCount)) {
            uint8_t encoded[kInputFrameBytes];
            InputFrame_Encode(frame, encoded);
            // Records follow each other with no header, so frame n starts at n * kInputFrameBytes.
            bytes.insert(bytes.end(), encoded, encoded + kInputFrameBytes);
        }
        return bytes;
    }

private:
    struct Span {
        int32_t code, first, last;
        bool Holds(int32_t f) const { return f >= first && f <= last; }
    };
    struct Move {
        int32_t x, y, frame;
    };
    std::vector<Span> m_keys;
    std::vector<Span> m_buttons;
    std::vector<Move> m_moves;
};
