/*
 * Reads the pending OpenAL error, which also clears it, and logs it; the checks differ just in the
 * message they print and return true when nothing was pending.
 */
#include "audio/internal/AudioErrors.h"

#include "core/Console.h"
#include "audio/OpenAlLibrary.h"

namespace {

// Without a current context there is nothing to ask (and asking is an error).
ALenum TakeError() { return OpenAl().alcGetCurrentContext() != nullptr ? OpenAl().alGetError() : AL_NO_ERROR; }

}  // namespace

bool Audio_CheckError(const char* where) {
    const ALenum error = TakeError();
    if (error == AL_NO_ERROR) return true;
    g_NormalConsole->Output("OpenAL error: %d (%s)\n", error, where);
    return false;
}

// The format must take one integer, the error code.
bool Audio_CheckErrorWith(const char* format) {
    const ALenum error = TakeError();
    if (error == AL_NO_ERROR) return true;
    g_NormalConsole->Output(format, error);
    return false;
}

// The format receives the caller's number first and the error code second.
bool Audio_CheckErrorFor(const char* format, int32_t number) {
    const ALenum error = TakeError();
    if (error == AL_NO_ERROR) return true;
    g_NormalConsole->Output(format, number, error);
    return false;
}
