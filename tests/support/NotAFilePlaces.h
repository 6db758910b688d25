// What may stand where a file is expected and must never be followed, waited
// on or written through: a link to a file outside, a named pipe, a folder;
// each with the line the path checks give for it.
#pragma once

#include "gtest/gtest.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

struct NotAFilePlace {
    const char* what;
    // Makes it at `place`; a link points to `outsideFile`.
    std::function<void(const std::string& place, const std::string& outsideFile)> make;
    const char* says;
};

inline const NotAFilePlace kNotAFilePlaces[] = {
    {"a link to a file outside",
     [](const std::string& place, const std::string& outsideFile) {
         ASSERT_EQ(symlink(outsideFile.c_str(), place.c_str()), 0);
     },
     "' is a symbolic link: it is not followed"},
    {"a named pipe", [](const std::string& place, const std::string&) { ASSERT_EQ(mkfifo(place.c_str(), 0600), 0); },
     "' is a named pipe, not a file: it is not opened"},
    {"a folder", [](const std::string& place, const std::string&) { std::filesystem::create_directory(place); },
     "' is a folder, not a file: it is not opened"},
};
