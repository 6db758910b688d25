#include "audio/AudioErrors.h"

#include "core/Console.h"

#include <AL/al.h>

bool Audio_CheckError(const char* where) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return true;
    g_NormalConsole->Output("OpenAL error: %d (%s)\n", error, where);
    return false;
}

bool Audio_CheckErrorWith(const char* format) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return true;
    g_NormalConsole->Output(format, error);
    return false;
}

bool Audio_CheckErrorFor(const char* format, int32_t number) {
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return true;
    g_NormalConsole->Output(format, number, error);
    return false;
}
