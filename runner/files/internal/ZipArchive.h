// Extraction of zip archives (over libzip) into a folder of the save area.
#pragma once

#include <cstdint>

// The largest member that is extracted.
inline constexpr int64_t kZipMaxMemberBytes = 256LL * 1024 * 1024;

// Writes every member of the archive at `archivePath` below `targetFolder`
// (both resolved paths) through the save-area write rules, creating folders on
// the way. Members of size 0 (folders, empty files) are not written; members
// with an absolute name or a ".." component are skipped with a console line.
// Answers the number of members, or 0 when the archive cannot be opened.
// `maxMemberBytes` bounds one member (a larger one is skipped with a console line).
int32_t Zip_Extract(const char* archivePath, const char* targetFolder, int64_t maxMemberBytes = kZipMaxMemberBytes);

// Whether a member name stays below the folder it is extracted into: not
// absolute (no leading separator, no drive letter) and no ".." component
// ('\' counts as a separator).
bool Zip_IsSafeMemberName(const char* name);
