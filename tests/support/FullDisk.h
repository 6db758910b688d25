// Full disks for the tests of replacement writes, made to happen for real: a
// small tmpfs mounted over a folder and filled to its last byte. Where mounting
// is refused (no privilege), the same case runs with the write error injected
// through the replacement writer's own seam; each case runs both ways where it
// can, and says when the real disk was not available.
#pragma once

#include "core/FileReplacement.h"
#include "support/MountedTmpfs.h"

#include "gtest/gtest.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

// Every replacement write fails with ENOSPC at its write step while the
// object lives, as a full disk makes it.
class InjectedFullDisk {
public:
    InjectedFullDisk() { FileReplacement_SetFault(&NoSpace); }
    ~InjectedFullDisk() { FileReplacement_SetFault(nullptr); }
    InjectedFullDisk(const InjectedFullDisk&) = delete;
    InjectedFullDisk& operator=(const InjectedFullDisk&) = delete;

private:
    static int NoSpace(FileReplacementStep step, const char*) { return step == FileReplacementStep::Write ? ENOSPC : 0; }
};

inline std::optional<std::string> FullDisk_ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Names under `folder` (recursively) that a replacement left behind: its
// temporary files end in ".new".
inline std::vector<std::string> FullDisk_Leftovers(const std::string& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0) found.push_back(it->path().string());
    }
    return found;
}

// One writer under a full disk. `writeOld` puts a first version of `file` in
// place with the writer itself, `writeNew` writes different contents; the
// messages the writer gave are read (and forgotten) through `takeMessages`.
struct FullDiskCase {
    std::string what;
    std::string file;
    std::function<void()> writeOld;
    std::function<void()> writeNew;
    std::function<std::string()> takeMessages{};
    // The text the failure message must hold besides the reason: the file.
    std::string named{};
};

enum class FullDiskWay { RealDisk, InjectedError };

inline const char* FullDisk_WayName(FullDiskWay way) {
    return way == FullDiskWay::RealDisk ? "a full tmpfs" : "an injected ENOSPC";
}

// The checks after the failed write: the old file byte for byte, no temporary
// file, and a message naming the file and the reason.
inline void FullDisk_ExpectOldFileKept(const FullDiskCase& c, const std::string& folder, const std::string& old,
                                       FullDiskWay way) {
    const std::string context = c.what + " under " + FullDisk_WayName(way);
    EXPECT_EQ(FullDisk_ReadFile(c.file), old) << context << ": the old file is kept byte for byte";
    EXPECT_EQ(FullDisk_Leftovers(folder), std::vector<std::string>{}) << context << ": no temporary file is left";
    const std::string messages = c.takeMessages();
    const std::string named = c.named.empty() ? c.file : c.named;
    EXPECT_NE(messages.find(named), std::string::npos) << context << ": the message names the file: " << messages;
    EXPECT_NE(messages.find(std::strerror(ENOSPC)), std::string::npos)
        << context << ": the message gives the reason: " << messages;
}

// Runs the case on a full tmpfs mounted over `folder` (when this process may
// mount one) and with the injected error; in both, a later write with room
// replaces the file.
inline void FullDisk_Run(const FullDiskCase& c, const std::string& folder) {
    {
        MountedTmpfs disk(folder);
        if (!disk.Mounted()) {
            std::cout << "[ note ] " << c.what << ": no tmpfs (" << disk.Refusal() << "), the injected error only\n";
        } else {
            c.writeOld();
            const std::optional<std::string> old = FullDisk_ReadFile(c.file);
            ASSERT_TRUE(old.has_value() && !old->empty()) << c.what << ": the first version is written";
            c.takeMessages();
            disk.Fill();
            c.writeNew();
            FullDisk_ExpectOldFileKept(c, folder, *old, FullDiskWay::RealDisk);
            disk.Empty();
            c.writeNew();
            EXPECT_NE(FullDisk_ReadFile(c.file), old) << c.what << ": with room again the new contents are in place";
            c.takeMessages();
        }
    }
    c.writeOld();
    const std::optional<std::string> old = FullDisk_ReadFile(c.file);
    ASSERT_TRUE(old.has_value() && !old->empty()) << c.what << ": the first version is written";
    c.takeMessages();
    {
        InjectedFullDisk full;
        c.writeNew();
    }
    FullDisk_ExpectOldFileKept(c, folder, *old, FullDiskWay::InjectedError);
    c.writeNew();
    EXPECT_NE(FullDisk_ReadFile(c.file), old) << c.what << ": with room again the new contents are in place";
    c.takeMessages();
}
