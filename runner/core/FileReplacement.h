// Replacement writes: the one way the runner replaces a file's contents. The new
// bytes go to a temporary file in the same folder (so that the rename stays on
// one file system); only when every byte is written, flushed to the disk and the
// file closed is it renamed over the old name, and the folder flushed after. On
// any failure the temporary file is removed and the old file stays exactly as it
// was, so a full disk or an I/O error never leaves a half-written or empty file
// where a good one stood. A final name that exists and is not a regular file (a
// symbolic link, a named pipe, a folder, a device) is refused before anything is
// created. Appending writers do not use this: they keep appending in place.
//
// Depends on nothing but the C library, so that the stand-in store library can
// build it in as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The steps a replacement goes through, in order; the test seam names them.
enum class FileReplacementStep : uint8_t { Create, Write, Sync, Close, Rename };

class FileReplacement {
public:
    // Checks the final name and creates the temporary file beside it (mode of the
    // old file, else 0644). A refusal or a failure is kept in Failure().
    explicit FileReplacement(const char* path);
    // Abandons the replacement unless it was committed.
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Appends bytes to the new contents; false (and nothing more is written) once
    // anything failed.
    bool Write(const void* data, size_t count);
    // Flushes, closes and renames the new contents into place. True when the new
    // file is in place; else the old one is untouched and the temporary file gone.
    bool Commit();
    // Removes the temporary file; the old file stays as it was.
    void Abandon();

    bool Failed() const { return !m_failure.empty(); }
    // The first failure as "<path>: <what went wrong>: <reason>"; empty while none.
    const std::string& Failure() const { return m_failure; }
    const std::string& Path() const { return m_path; }

private:
    void Fail(const char* what, int error);
    void CloseDescriptor();

    std::string m_path;
    std::string m_temporary;
    std::string m_failure;
    int m_descriptor = -1;
    bool m_finished = false;
};

// Replaces the whole file in one call. Empty when the new contents are in place,
// else the failure (as FileReplacement::Failure()).
std::string FileReplacement_WriteWhole(const char* path, const void* data, size_t count);

// A standard I/O stream whose bytes go into the replacement, for writers that
// format as they go; null when the replacement already failed or no stream can
// be made. Close it (fclose) before the Commit; a failed write makes the close
// and the Commit fail.
std::FILE* FileReplacement_OpenStream(FileReplacement& replacement);

// Test seam: when set, it is asked before each step of every replacement; a
// non-zero errno it returns makes that step fail with that errno, as if the
// system call had. Null (the default) injects nothing.
using FileReplacementFault = int (*)(FileReplacementStep step, const char* path);
void FileReplacement_SetFault(FileReplacementFault fault);
