// The command line on arbitrary input: the whole text parsed as one line, and
// the same bytes split at NULs as a list of tokens (the restart loop's form);
// every kept argument is read back.
#include "FuzzConsoles.h"
#include "FuzzInput.h"

#include "world/CommandLine.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

void ReadArguments() {
    const int32_t count = CommandLine_ParameterCount();
    for (int32_t i = -1; i <= count; ++i) {
        if (const char* parameter = CommandLine_Parameter(i)) (void)std::strlen(parameter);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_SilenceConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput input{data, size};
    ParseCommandLine(input.Text().c_str());
    ReadArguments();
    std::vector<std::string> tokens;
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t start = 0; start <= size;) {
        const void* nul = std::memchr(text + start, 0, size - start);
        const size_t end = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : size;
        tokens.emplace_back(text + start, end - start);
        start = end + 1;
    }
    ParseCommandLineTokens(tokens);
    ReadArguments();
    CommandLine_Free();
    return 0;
}
