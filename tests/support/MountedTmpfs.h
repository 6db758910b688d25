// A small tmpfs mounted on a folder (which must exist) for the life of the
// object, to make a full disk for real; what the folder held before is hidden
// meanwhile and back afterwards. Mounting needs root; where it is not allowed
// Mounted() is false, Refusal() says why, and the test skips or takes another
// way. Fill() takes every free byte with a filler file, Empty() gives them back.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

class MountedTmpfs {
public:
    explicit MountedTmpfs(const std::string& folder, size_t bytes = 512 * 1024) : m_folder(folder) {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        m_mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!m_mounted) m_refusal = std::strerror(errno);
    }
    ~MountedTmpfs() {
        if (m_mounted) umount2(m_folder.c_str(), MNT_DETACH);
    }
    MountedTmpfs(const MountedTmpfs&) = delete;
    MountedTmpfs& operator=(const MountedTmpfs&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Refusal() const { return m_refusal; }

    // True when the disk is full: the filler's last write failed for want of room.
    bool Fill() const {
        const int file = open(Filler().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (file < 0) return false;
        const std::vector<char> chunk(4096, 'f');
        bool full = false;
        for (size_t size = chunk.size(); size > 0 && !full; size /= 2) {
            for (;;) {
                const ssize_t written = write(file, chunk.data(), size);
                if (written > 0) continue;
                if (written < 0 && errno == ENOSPC) break;
                close(file);
                return false;
            }
            full = size == 1;
        }
        close(file);
        return full;
    }
    void Empty() const { unlink(Filler().c_str()); }

private:
    std::string Filler() const { return m_folder + "/.filler"; }

    std::string m_folder;
    bool m_mounted = false;
    std::string m_refusal;
};
