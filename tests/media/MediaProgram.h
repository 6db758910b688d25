// Runs the trv2-media program with arguments and collects its exit status,
// standard output and standard error.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct MediaOutput {
    std::string out;
    std::string error;
};

namespace media_test {

inline std::string TakeFile(FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    std::fclose(file);
    return text;
}

}  // namespace media_test

// The program's exit status (-1 when it could not run or did not exit).
inline int RunMedia(const std::vector<std::string>& args, MediaOutput* output) {
    FILE* out = std::tmpfile();
    FILE* error = std::tmpfile();
    if (out == nullptr || error == nullptr) return -1;
    std::vector<char*> argv;
    std::string program = TRV2_MEDIA_PROGRAM;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(fileno(out), 1);
        dup2(fileno(error), 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    output->out = media_test::TakeFile(out);
    output->error = media_test::TakeFile(error);
    return waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
