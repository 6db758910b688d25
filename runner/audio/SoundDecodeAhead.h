// The start-up sounds that are decoded once into a buffer each (Ogg Vorbis in
// the container, the game's own group) are decoded by one worker thread ahead
// of their first use instead of one after the other before the game starts.
// The main thread opens every stream at preparation (so that a stream the
// decoder refuses says so there, in sound order) and hands it to the worker,
// which decodes them in sound order. Whatever reads a sound's buffer first
// (playing it, its length, freeing it) takes it: a sound the worker has not
// reached yet is decoded there and then on the calling thread, one it is
// decoding is waited for. What went wrong while decoding is logged by the
// main thread when it takes the buffer. The worker ("sound decode") runs at a
// lower priority than the threads that draw the frames.
#pragma once

#include <memory>

struct AudioSound;
struct OggWholeStream;

// Hands the stream of `sound` (checked by OggDecode_Open) to the worker and
// marks the sound's buffer as pending.
void SoundDecodeAhead_Add(AudioSound& sound, std::unique_ptr<OggWholeStream> stream);

// Starts the worker on the streams handed to it.
void SoundDecodeAhead_Start();

// Gives `sound` its buffer when it is pending: taken from the worker, waited
// for, or decoded here. Main thread.
void SoundDecodeAhead_Take(const AudioSound& sound);

// Gives every sound the worker has finished its buffer (once a frame); joins
// the worker once nothing is left for it.
void SoundDecodeAhead_TakeFinished();

// Stops the worker (a decode under way ends between two pieces of its stream)
// and joins it. Finished sounds keep their buffers; the others are left
// without one. Before sound records are freed.
void SoundDecodeAhead_Stop();

// While held, the worker takes no further sound (the one it decodes is
// finished): tests use it to ask for a sound the worker has not reached.
void SoundDecodeAhead_HoldWorker(bool held);
