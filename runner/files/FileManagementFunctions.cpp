// File management built-ins: existence, deletion, renaming, copying, folders,
// file search, attributes and file-name splitting. Everything that changes the
// file system goes through the save rules; the game folder is never changed.
#include "code/BuiltinFunctions.h"
#include "code/StringResult.h"
#include "core/Console.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "files/internal/FileBuiltinArgs.h"
#include "files/FileFunctions.h"
#include "files/FileSupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Bytes moved per step when copying from a stream; the buffer lives on the stack, so memory use
// does not grow with the file.
constexpr size_t kCopyChunk = 4096;

// A running file search. All names are gathered when it starts and `next` is the index of the one
// to hand out, so files made or deleted during the search do not change what it returns.
struct FileSearch {
    bool active = false;
    size_t next = 0;
    std::vector<std::string> names;
};
// There is one search for the whole run: a second file_find_first drops the names left from the
// first, so searches cannot be nested.
FileSearch g_Search;

// An index beyond the given arguments yields null instead of reading past the array, so callers
// cover a missing argument and one without text by the same null check.
const char* TextArg(int32_t argc, CTaggedValue* args, int32_t index) {
    return index < argc ? FileArgs_Text(args[index]) : nullptr;
}

// The name resolved with the save rules when the save area has it, else with
// the read rules when the game folder has it; false when neither has it.
bool ResolveFound(const char* name, char* out, size_t capacity) {
    // The save area comes first, so a file saved by the game hides the game folder's file of the
    // same name.
    if (SavePathFileExists(name)) return ResolveSavePath(out, capacity, name);
    if (ReadPathFileExists(name)) return ResolveReadPath(out, capacity, name);
    // Emptied so that a caller can still read the buffer after a false; PathTried tells by the
    // empty text that no path was found.
    if (out != nullptr && capacity > 0) out[0] = '\0';
    return false;
}

// The answer is set to 0 first, so each early return means "not there".
RUNNER_BUILTIN(F_FileExists) {
    TaggedValue_SetReal(&result, 0.0);
    if (!FileArgs_Count(argc, 1)) return;
    const char* name = TextArg(argc, args, 0);
    if (name == nullptr) return;
    TaggedValue_SetReal(&result, SavePathFileExists(name) || ReadPathFileExists(name) ? 1.0 : 0.0);
}

// A name that only the game folder has gives 0 and stays. When both places have the name, the save
// copy goes and file_exists still answers 1, because it then finds the game folder's file.
RUNNER_BUILTIN(F_FileDelete) {
    TaggedValue_SetReal(&result, 0.0);
    if (!FileArgs_Count(argc, 1)) return;
    const char* name = TextArg(argc, args, 0);
    char path[kResolvedFilePathCapacity];
    if (name == nullptr || !SavePathFileExists(name) || !ResolveSavePath(path, sizeof path, name)) return;
    TaggedValue_SetReal(&result, std::remove(path) == 0 ? 1.0 : 0.0);
}

// Both names use the save rules, so a file found only in the game folder is not renamed. On Linux,
// rename replaces a file that already has the new name.
RUNNER_BUILTIN(F_FileRename) {
    TaggedValue_SetReal(&result, 0.0);
    if (!FileArgs_Count(argc, 2)) return;
    const char* from = TextArg(argc, args, 0);
    const char* to = TextArg(argc, args, 1);
    if (from == nullptr || to == nullptr || !SavePathFileExists(from)) return;
    char oldPath[kResolvedFilePathCapacity];
    char newPath[kResolvedFilePathCapacity];
    if (!ResolveSavePath(oldPath, sizeof oldPath, from) || !ResolveSavePath(newPath, sizeof newPath, to)) return;
    TaggedValue_SetReal(&result, std::rename(oldPath, newPath) == 0 ? 1.0 : 0.0);
}

// The place a message names: the resolved path when the name was resolved
// (the resolver has already said why a name was refused), else the name as given.
const char* PathTried(const char* resolved, const char* given) { return resolved[0] != '\0' ? resolved : given; }

// A folder in place of the destination is left alone, with a line saying so.
bool IsNoFolder(const char* path) {
    if (!DirectoryExistsUTF8(path)) return true;
    g_NormalConsole->Output("Error! '%s' is a folder, not a file: it is not opened\n", path);
    return false;
}

// Copies block by block until fread returns 0: 10000 bytes go as 4096, 4096 and 1808. The first
// failed write stops the copy.
bool CopyStream(FILE* source, FileReplacement& destination) {
    char chunk[kCopyChunk];
    size_t read;
    while ((read = std::fread(chunk, 1, sizeof chunk, source)) > 0) {
        if (!destination.Write(chunk, read)) return false;
    }
    // fread returns 0 both at the end and on a read error. Without this test a source that broke
    // off halfway would be committed as a complete copy.
    return std::ferror(source) == 0;
}

// Fills the destination from the loaded block or the open source and puts it
// in place; a failure leaves any earlier file of that name as it was.
bool CopyInto(FileReplacement& destination, FILE* source, const uint8_t* loaded, int32_t loadedSize) {
    // A non-null `loaded` is the whole source and `source` is then null; otherwise the open stream
    // is read. F_FileCopy makes sure that one of the two is there.
    const bool copied = loaded != nullptr ? destination.Write(loaded, static_cast<size_t>(loadedSize))
                                          : CopyStream(source, destination);
    if (!copied) {
        destination.Abandon();
        return false;
    }
    // The data may still fail to reach its final name, so the commit's own result counts as the
    // result of the copy.
    return destination.Commit();
}

// Prints the line for the failed step with the path, then the replacement's reason if it recorded
// one.
void TellDestinationFailure(const char* format, const char* to, const FileReplacement& destination) {
    g_NormalConsole->Output(format, to);
    if (destination.Failed()) g_NormalConsole->Output("ERROR!!! :: Failed to write file: %s\n", destination.Failure().c_str());
}

// Answers 0 for success and -1 for failure, unlike the built-ins around it, which use 1 and 0. The
// source is opened before the destination is touched, so a missing source leaves an existing
// destination as it was.
RUNNER_BUILTIN(F_FileCopy) {
    TaggedValue_SetReal(&result, -1.0);
    if (!FileArgs_Count(argc, 2)) return;
    const char* from = TextArg(argc, args, 0);
    const char* to = TextArg(argc, args, 1);
    if (from == nullptr || to == nullptr) return;
    char sourcePath[kResolvedFilePathCapacity];
    // The result is not tested: whether the source can be opened decides, and the path is kept for
    // the message below.
    ResolveFound(from, sourcePath, sizeof sourcePath);
    // Only a regular file is copied: a link is not followed, a pipe never waited on.
    FILE* source = GameFiles_OpenRegularFile(sourcePath);
    int32_t loadedSize = 0;
    // The loader is the second way to get the source, tried only when no stream could be opened.
    // It hands over a memory block that this function must free.
    uint8_t* loaded = source == nullptr ? ReadPathLoadFile(from, &loadedSize) : nullptr;
    if (source == nullptr && loaded == nullptr) {
        g_NormalConsole->Output("Unable to open source file %s\n", PathTried(sourcePath, from));
        return;
    }
    char destinationPath[kResolvedFilePathCapacity];
    // PathTried reads this buffer even after a refusal, so it must hold a valid text beforehand.
    destinationPath[0] = '\0';
    if (!ResolveSavePath(destinationPath, sizeof destinationPath, to) || !IsNoFolder(destinationPath)) {
        g_NormalConsole->Output("Unable to open destination file %s\n", PathTried(destinationPath, to));
    } else {
        CreateDirectoryForFile(destinationPath);
        // The replacement gathers the new contents apart from the existing file, so the old
        // contents stay in place until CopyInto commits.
        FileReplacement destination(destinationPath);
        if (destination.Failed()) {
            TellDestinationFailure("Unable to open destination file %s\n", destinationPath, destination);
        } else if (CopyInto(destination, source, loaded, loadedSize)) {
            TaggedValue_SetReal(&result, 0.0);
        } else {
            TellDestinationFailure("Unable to write destination file %s\n", destinationPath, destination);
        }
    }
    // Each path after a successful source open comes through here; an early return added above
    // would leak the stream or the block.
    if (source != nullptr) std::fclose(source);
    MemoryManager_FreeBlock(loaded);
}

// The same buffer serves both lookups: the game folder is asked only if the save area has no such
// folder.
RUNNER_BUILTIN(F_DirectoryExists) {
    TaggedValue_SetReal(&result, 0.0);
    if (!FileArgs_Count(argc, 1)) return;
    const char* name = TextArg(argc, args, 0);
    if (name == nullptr) return;
    char path[kResolvedFilePathCapacity];
    bool exists = ResolveSavePath(path, sizeof path, name) && DirectoryExistsUTF8(path);
    if (!exists) exists = ResolveReadPath(path, sizeof path, name) && DirectoryExistsUTF8(path);
    TaggedValue_SetReal(&result, exists ? 1.0 : 0.0);
}

RUNNER_BUILTIN(F_DirectoryCreate) {
    TaggedValue_SetReal(&result, 0.0);
    if (!FileArgs_Count(argc, 1)) return;
    const char* name = TextArg(argc, args, 0);
    char path[kResolvedFilePathCapacity];
    if (name == nullptr || !ResolveSavePath(path, sizeof path, name)) return;
    TaggedValue_SetReal(&result, CreateDirectoryChain(path) ? 1.0 : 0.0);
}

// The outcome of the deletion is not passed on. DeleteDirectoryTree stops at the first entry it
// cannot remove, so part of the tree may remain; directory_exists shows whether the folder is
// gone.
RUNNER_BUILTIN(F_DirectoryDestroy) {
    if (!FileArgs_Count(argc, 1)) return;
    const char* name = TextArg(argc, args, 0);
    char path[kResolvedFilePathCapacity];
    if (name == nullptr || !ResolveSavePath(path, sizeof path, name)) return;
    DeleteDirectoryTree(path);
}

// Shared by file_find_first and file_find_next. Past the last name, or with no search running, it
// gives the empty string, and it does so again on further calls because the index no longer moves.
void NextFoundName(CTaggedValue& result) {
    if (!g_Search.active || g_Search.next >= g_Search.names.size()) {
        StringResult_SetEmpty(result);
        return;
    }
    const std::string& name = g_Search.names[g_Search.next++];
    StringResult_SetBytes(result, name.data(), name.size());
}

RUNNER_BUILTIN(F_FileFindFirst) {
    StringResult_SetEmpty(result);
    if (!FileArgs_Count(argc, 2)) return;
    // Reset before the arguments are looked at: a call with a bad mask or attribute value still
    // ends the previous search, and file_find_next then returns nothing.
    FileFind_Reset();
    const char* mask = TextArg(argc, args, 0);
    if (mask == nullptr || args[1].Kind() != KIND_REAL) return;
    const int32_t attributes = DoubleToInt32(args[1].real);
    char saveMask[kResolvedFilePathCapacity];
    char readMask[kResolvedFilePathCapacity];
    // The results are not tested, because FileFind_Collect skips an empty mask and still lists the
    // other one.
    ResolveSavePath(saveMask, sizeof saveMask, mask);
    ResolveReadPath(readMask, sizeof readMask, mask);
    // Must be set before NextFoundName, which otherwise returns the empty string even though names
    // were collected.
    g_Search.active = true;
    FileFind_Collect(g_Search.names, saveMask, readMask, attributes);
    NextFoundName(result);
}

RUNNER_BUILTIN(F_FileFindNext) { NextFoundName(result); }

RUNNER_BUILTIN(F_FileFindClose) { FileFind_Reset(); }

// Reports on the save copy when there is one, else on the game folder's file. The 0 for a name not
// found is also what a file with none of the bits gives.
RUNNER_BUILTIN(F_FileAttributes) {
    TaggedValue_SetReal(&result, 0.0);
    if (!FileArgs_Count(argc, 2)) return;
    const char* name = TextArg(argc, args, 0);
    char path[kResolvedFilePathCapacity];
    if (name == nullptr || !ResolveFound(name, path, sizeof path)) return;
    TaggedValue_SetReal(&result, FileAttributes(path));
}

// Pure text work: the file need not exist. A missing name is treated as an empty one and gives an
// empty result.
RUNNER_BUILTIN(F_FilenameName) {
    const char* name = TextArg(argc, args, 0);
    const std::string part = FileName_GetName(name != nullptr ? name : "");
    StringResult_SetBytes(result, part.data(), part.size());
}

// The folder part of the name, or of where the name is found when it has none;
// with its final separator when `withSeparator`, else without any.
std::string FolderPartOf(const char* name, bool withSeparator) {
    std::string text(name);
    std::string folder = FileName_GetDirectory(text);
    char separator = '/';
    // Remembers which separator the caller wrote, so that a path with '\' gets '\' back.
    if (const size_t at = FileName_LastSeparator(text); at != std::string::npos) separator = text[at];
    // A bare name such as "save.ini" has no folder part, so the folder where the file is found is
    // used instead. That path comes from the resolver, hence '/'.
    if (folder.empty()) {
        char path[kResolvedFilePathCapacity];
        if (ResolveFound(name, path, sizeof path)) folder = FileName_GetDirectory(path);
        separator = '/';
    }
    // Returned without a separator: adding one to an empty folder would give "/", the root.
    if (folder.empty()) return folder;
    if (!withSeparator) {
        // Only a doubled separator leaves one here: for "a//b.txt" the folder part is "a/", which
        // becomes "a".
        if (folder.back() == '\\' || folder.back() == '/') folder.pop_back();
        return folder;
    }
    // The name's own separator ends the folder ('\' for game paths, '/' for Linux ones).
    folder.push_back(separator);
    return folder;
}

// Common body of filename_path and filename_dir. A missing name is an error here, told with the
// caller's text, while filename_name and filename_ext accept it as empty.
void FilenameFolder(CTaggedValue& result, int32_t argc, CTaggedValue* args, bool withSeparator, const char* nullError) {
    StringResult_SetEmpty(result);
    const char* name = TextArg(argc, args, 0);
    if (name == nullptr) {
        VM_Error("%s", nullError);
        return;
    }
    const std::string folder = FolderPartOf(name, withSeparator);
    StringResult_SetBytes(result, folder.data(), folder.size());
}

RUNNER_BUILTIN(F_FilenamePath) { FilenameFolder(result, argc, args, true, "null string passed to filename_path"); }

RUNNER_BUILTIN(F_FilenameDir) { FilenameFolder(result, argc, args, false, "null string passed to filename_dir"); }

// FileName_GetDrive ignores its argument, so the result is the empty string for any name.
RUNNER_BUILTIN(F_FilenameDrive) {
    const char* name = TextArg(argc, args, 0);
    const std::string drive = FileName_GetDrive(name != nullptr ? name : "");
    StringResult_SetBytes(result, drive.data(), drive.size());
}

// The dot is part of the result, and only the last one counts: "a.tar.gz" gives ".gz".
RUNNER_BUILTIN(F_FilenameExt) {
    const char* name = TextArg(argc, args, 0);
    const std::string extension = FileName_GetExtension(name != nullptr ? name : "");
    StringResult_SetBytes(result, extension.data(), extension.size());
}

// Cuts the name at its last dot and appends the new extension, adding a dot if the extension lacks
// one: "save.dat" with "txt" or ".txt" gives "save.txt". An empty extension just removes the old
// one, dot included.
RUNNER_BUILTIN(F_FilenameChangeExt) {
    StringResult_SetEmpty(result);
    const char* name = TextArg(argc, args, 0);
    const char* extension = TextArg(argc, args, 1);
    if (name == nullptr || extension == nullptr) return;
    std::string changed(name);
    if (const size_t dot = changed.rfind('.'); dot != std::string::npos) changed.resize(dot);
    if (extension[0] != '\0' && extension[0] != '.') changed.push_back('.');
    changed.append(extension);
    StringResult_SetBytes(result, changed.data(), changed.size());
}

}  // namespace

// Assigning a fresh object frees the names, sets the index back to 0 and marks the search as ended
// in one step. It may be called with no search running.
void FileFind_Reset() { g_Search = FileSearch{}; }

// The numbers must agree with the counts that the functions check through FileArgs_Count; change
// both together.
void RegisterFileManagementFunctions() {
    Code_Function_Register("file_exists", &F_FileExists, 1);
    Code_Function_Register("file_delete", &F_FileDelete, 1);
    Code_Function_Register("file_rename", &F_FileRename, 2);
    Code_Function_Register("file_copy", &F_FileCopy, 2);
    Code_Function_Register("directory_exists", &F_DirectoryExists, 1);
    Code_Function_Register("directory_create", &F_DirectoryCreate, 1);
    Code_Function_Register("directory_destroy", &F_DirectoryDestroy, 1);
    Code_Function_Register("file_find_first", &F_FileFindFirst, 2);
    Code_Function_Register("file_find_next", &F_FileFindNext, 0);
    Code_Function_Register("file_find_close", &F_FileFindClose, 0);
    Code_Function_Register("file_attributes", &F_FileAttributes, 2);
    Code_Function_Register("filename_name", &F_FilenameName, 1);
    Code_Function_Register("filename_path", &F_FilenamePath, 1);
    Code_Function_Register("filename_dir", &F_FilenameDir, 1);
    Code_Function_Register("filename_drive", &F_FilenameDrive, 1);
    Code_Function_Register("filename_ext", &F_FilenameExt, 1);
    Code_Function_Register("filename_change_ext", &F_FilenameChangeExt, 2);
}
