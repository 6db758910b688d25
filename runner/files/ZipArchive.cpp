/*
 * Unpacks a zip archive into a folder through the libzip functions that ZipLibrary supplies.
 * Zip_Extract opens the archive and hands each entry to ExtractMember, which checks the name,
 * reads the bytes into memory under a size bound and writes them out. A refused, oversized or
 * unreadable entry is skipped with a message, and the loop goes on with the next one.
 */
#include "files/internal/ZipArchive.h"

#include "core/Console.h"
#include "core/GameFiles.h"
#include "files/ZipLibrary.h"


#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxPathLength = 1023;
constexpr size_t kReadChunk = 64 * 1024;

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

enum class MemberRead { Read, TooLarge, Unreadable };

// The member's bytes as they come out of the archive; memory follows what is
// really read, never the size the archive states.
MemberRead ReadMember(const ZipLibrary& zip, zip_t* archive, zip_uint64_t index, int64_t bound, std::vector<uint8_t>* bytes) {
    zip_file_t* member = zip.zip_fopen_index(archive, index, 0);
    if (member == nullptr) return MemberRead::Unreadable;
    MemberRead outcome = MemberRead::Read;
    while (true) {
        const size_t start = bytes->size();
        // Checked before the buffer grows, so it passes the bound by one chunk at most. With a
        // bound of 100000, the reads reach 65536 and then 131072, and the next round stops as too
        // large.
        if (start > static_cast<size_t>(bound)) {
            outcome = MemberRead::TooLarge;
            break;
        }
        bytes->resize(start + kReadChunk);
        const zip_int64_t got = zip.zip_fread(member, bytes->data() + start, kReadChunk);
        // Cuts off the unused part of the chunk; a negative count is taken as zero.
        bytes->resize(start + static_cast<size_t>(got > 0 ? got : 0));
        if (got <= 0) break;
    }
    zip.zip_fclose(member);
    if (bytes->size() > static_cast<size_t>(bound)) outcome = MemberRead::TooLarge;
    return outcome;
}

void ExtractMember(const ZipLibrary& zip, zip_t* archive, zip_uint64_t index, const char* targetFolder, int64_t bound) {
    const char* name = zip.zip_get_name(archive, index, 0);
    zip_stat_t stat;
    zip.zip_stat_init(&stat);
    if (name == nullptr || zip.zip_stat_index(archive, index, 0, &stat) != 0) return;
    // The size field holds a value only when its valid bit is set. Entries of size 0 create
    // nothing, whether folders or empty files.
    if ((stat.valid & ZIP_STAT_SIZE) == 0 || stat.size == 0) return;
    if (!Zip_IsSafeMemberName(name)) {
        g_NormalConsole->Output("UNZIP: Skipped the entry %s: its name leaves the target folder\n", name);
        return;
    }
    std::vector<uint8_t> bytes;
    switch (ReadMember(zip, archive, index, bound, &bytes)) {
        case MemberRead::Read: break;
        case MemberRead::TooLarge:
            g_NormalConsole->Output("UNZIP: Skipped the entry %s: it is larger than %lld bytes\n", name,
                                    static_cast<long long>(bound));
            return;
        case MemberRead::Unreadable:
            g_NormalConsole->Output("UNZIP: Skipped the entry %s: it cannot be read (%s)\n", name,
                                    zip.zip_strerror(archive));
            return;
    }
    if (bytes.size() < stat.size) std::printf("read underflow detected\n");
    const std::string path = std::string(targetFolder) + "/" + name;
    // A path over the limit gives the same message as a failed write.
    if (path.size() > kMaxPathLength ||
        !SavePathWriteFile(path.c_str(), bytes.data(), static_cast<int64_t>(bytes.size()))) {
        g_NormalConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
    }
}

}  // namespace

// Compares whole components, split at both kinds of slash: "a/../b" is refused, while "a..b/c"
// passes.
bool Zip_IsSafeMemberName(const char* name) {
    if (name == nullptr || name[0] == '\0' || IsSeparator(name[0])) return false;
    // The empty name has already returned, so this reads the terminator at worst.
    if (name[1] == ':') return false;  // a drive letter
    const char* component = name;
    for (const char* p = name;; ++p) {
        if (*p == '\0' || IsSeparator(*p)) {
            if (p - component == 2 && component[0] == '.' && component[1] == '.') return false;
            // Tested after the component check, so a final ".." as in "a/.." is refused too.
            if (*p == '\0') return true;
            component = p + 1;
        }
    }
}

// Answers the number of entries in the archive, skipped ones included, or 0 when the library or
// the archive cannot be opened.
int32_t Zip_Extract(const char* archivePath, const char* targetFolder, int64_t maxMemberBytes) {
    std::string why;
    const ZipLibrary* library = ZipLibrary_Get(&why);
    if (library == nullptr) {
        g_NormalConsole->Output("Unable to open %s for decompression: %s\n",
                                archivePath != nullptr ? archivePath : "", why.c_str());
        return 0;
    }
    const ZipLibrary& zip = *library;
    int error = 0;
    zip_t* archive = archivePath != nullptr ? zip.zip_open(archivePath, ZIP_RDONLY, &error) : nullptr;
    if (archive == nullptr) {
        g_NormalConsole->Output("Unable to open %s for decompression\n", archivePath != nullptr ? archivePath : "");
        return 0;
    }
    const zip_int64_t count = zip.zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        ExtractMember(zip, archive, static_cast<zip_uint64_t>(index), targetFolder, maxMemberBytes);
    }
    // Closes the archive without writing to it; entry names point into it, so this follows the
    // loop.
    zip.zip_discard(archive);
    return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}
