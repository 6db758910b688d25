/*
 * Builds a file's new contents under a temporary name and swaps them in with a rename. The
 * constructor inspects the target and opens the temporary file, Write loops until its bytes are
 * taken, and Commit syncs, closes and renames in that order. A refusal, a failure, Abandon or a
 * successful Commit sets m_finished, after which Write and Commit return false. Failing steps go
 * through Fail, which keeps the first message and cleans up. The stream form feeds the same Write.
 */
#include "core/FileReplacement.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kNewFileMode = 0644;
// Tries at fresh temporary names before giving up; only a crowded folder of
// leftovers from crashed writers would ever need more than one.
constexpr int kTemporaryNameTries = 64;

std::atomic<FileReplacementFault> g_Fault{nullptr};
std::atomic<uint32_t> g_TemporaryCounter{0};

// The injected errno for this step, else 0.
int InjectedError(FileReplacementStep step, const std::string& path) {
    const FileReplacementFault fault = g_Fault.load(std::memory_order_acquire);
    return fault != nullptr ? fault(step, path.c_str()) : 0;
}

const char* KindOfNonRegular(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// "data/a.cfg" gives "data", "/a.cfg" gives "/" and a bare "a.cfg" gives ".".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// In process 812 with the counter at 3, "a.cfg" becomes "a.cfg.812.3.new": the process id
// separates processes, the counter separates replacements within one.
std::string TemporaryNameFor(const std::string& path) {
    const uint32_t serial = g_TemporaryCounter.fetch_add(1, std::memory_order_relaxed);
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.new", static_cast<long>(getpid()), serial);
    return path + suffix;
}

// Flushes the folder's entry list, so that the rename itself survives a power
// cut. The new contents are in place whether or not this works, so its failure
// is not one of the replacement's.
void SyncFolder(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

}  // namespace

FileReplacement::FileReplacement(const char* path) : m_path(path != nullptr ? path : "") {
    if (m_path.empty()) {
        Fail("no file name", EINVAL);
        return;
    }
    mode_t mode = kNewFileMode;
    bool keepOldMode = false;
    struct stat old;
    // lstat does not follow a final symbolic link, so the link itself is seen and refused, not its
    // target.
    if (lstat(m_path.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) {
            m_failure = m_path + ": refused, it is " + KindOfNonRegular(old.st_mode) + " and not a regular file; nothing was written";
            m_finished = true;
            return;
        }
        mode = old.st_mode & 07777;
        keepOldMode = true;
    } else if (errno != ENOENT) {
        Fail("cannot look at the file", errno);
        return;
    }
    int error = InjectedError(FileReplacementStep::Create, m_path);
    for (int attempt = 0; error == 0 && attempt < kTemporaryNameTries; ++attempt) {
        m_temporary = TemporaryNameFor(m_path);
        m_descriptor = open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_descriptor >= 0) break;
        // EEXIST only means the name is taken, so it is reset to 0 and the loop tries the next
        // serial; another error ends the loop. O_EXCL keeps an existing file from being opened
        // here.
        error = errno == EEXIST ? 0 : errno;
    }
    if (m_descriptor < 0) {
        // Cleared so that Abandon does not unlink a file this object never created.
        m_temporary.clear();
        Fail("cannot create the temporary file", error != 0 ? error : EEXIST);
        return;
    }
    // The creation mode went through the umask; the old file's mode is kept whole.
    if (keepOldMode) fchmod(m_descriptor, mode);
}

FileReplacement::~FileReplacement() {
    if (!m_finished) Abandon();
}

void FileReplacement::Fail(const char* what, int error) {
    if (m_failure.empty()) m_failure = m_path + ": " + what + ": " + std::strerror(error);
    Abandon();
}

void FileReplacement::CloseDescriptor() {
    if (m_descriptor >= 0) close(m_descriptor);
    m_descriptor = -1;
}

// Can be called repeatedly: a descriptor of -1 and an empty name turn the steps into no-ops.
// Called directly, it leaves Failure() empty.
void FileReplacement::Abandon() {
    CloseDescriptor();
    if (!m_temporary.empty()) unlink(m_temporary.c_str());
    m_temporary.clear();
    m_finished = true;
}

bool FileReplacement::Write(const void* data, size_t count) {
    if (m_finished) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0) {
        const int injected = InjectedError(FileReplacementStep::Write, m_path);
        const ssize_t wrote = injected != 0 ? -1 : write(m_descriptor, bytes, count);
        // Interrupted before any byte moved, so the same range is tried again. An injected EINTR
        // does not come through errno and counts as a failure.
        if (wrote < 0 && injected == 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // A write that moves nothing on a regular file means the space ran out.
            Fail("writing failed", injected != 0 ? injected : wrote < 0 ? errno : ENOSPC);
            return false;
        }
        // write may take less than asked: if 4096 of 10000 bytes went out, the next pass asks for
        // 5904.
        bytes += wrote;
        count -= static_cast<size_t>(wrote);
    }
    return true;
}

bool FileReplacement::Commit() {
    if (m_finished) return false;
    int error = InjectedError(FileReplacementStep::Sync, m_path);
    // The contents must be on the disk before the rename, or a power cut could leave the final
    // name on incomplete data.
    if (error != 0 || fsync(m_descriptor) != 0) {
        Fail("flushing to the disk failed", error != 0 ? error : errno);
        return false;
    }
    error = InjectedError(FileReplacementStep::Close, m_path);
    const int closed = error != 0 ? -1 : close(m_descriptor);
    // A real close gives the descriptor up even when it reports an error, and closing the number
    // again could hit a file another thread has just opened. After an injected error it is still
    // open, and Abandon closes it.
    if (error == 0) m_descriptor = -1;
    if (closed != 0) {
        Fail("closing failed", error != 0 ? error : errno);
        return false;
    }
    error = InjectedError(FileReplacementStep::Rename, m_path);
    if (error != 0 || std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        Fail("putting the new file in place failed", error != 0 ? error : errno);
        return false;
    }
    // The temporary name no longer exists after the rename, so nothing is left for a later Abandon
    // to unlink.
    m_temporary.clear();
    m_finished = true;
    SyncFolder(FolderOf(m_path));
    return true;
}

std::string FileReplacement_WriteWhole(const char* path, const void* data, size_t count) {
    FileReplacement replacement(path);
    // With a count of 0 the commit puts an empty file in place. A failed Write needs no check
    // here, since Commit then returns false and the first failure is kept.
    if (count > 0) replacement.Write(data, count);
    replacement.Commit();
    return replacement.Failure();
}

namespace {

ssize_t WriteIntoReplacement(void* cookie, const char* data, size_t size) {
    return static_cast<FileReplacement*>(cookie)->Write(data, size) ? static_cast<ssize_t>(size) : -1;
}

}  // namespace

// The stream holds a pointer to the replacement, which must outlive it. Bytes may wait in the
// stream's own buffer until a flush or fclose passes them to Write.
std::FILE* FileReplacement_OpenStream(FileReplacement& replacement) {
    if (replacement.Failed()) return nullptr;
    cookie_io_functions_t functions{};
    functions.write = &WriteIntoReplacement;
    return fopencookie(&replacement, "w", functions);
}

void FileReplacement_SetFault(FileReplacementFault fault) { g_Fault.store(fault, std::memory_order_release); }
