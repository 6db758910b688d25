// The legacy single-file built-ins: one standard I/O stream in text slot 0.
// Names go through the path rules like every other file name: writes through
// the save rules, reads from the save area first, then the game folder.
#include "code/BuiltinFunctions.h"
#include "code/StringResult.h"
#include "core/Console.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/GameFiles.h"
#include "files/internal/FileBuiltinArgs.h"
#include "files/FileFunctions.h"
#include "files/internal/FileSlots.h"
#include "files/FileSupport.h"

#include <cstdio>
#include <string>

namespace {

// The most bytes one text read returns. A longer line comes back in pieces: 1500 bytes give 1023
// on the first call and 477 on the next.
constexpr size_t kLegacyLineLimit = 1023;

// A file opened for writing (not appending) is written as a replacement
// (g_LegacyReplacement): the stream fills a temporary file that is put in place
// when the game closes it, so a failed write keeps the file that was there.
void FinishReplacement(bool flushed) {
    // Reading and appending use no replacement, so closing those streams ends here.
    if (g_LegacyReplacement == nullptr) return;
    if (flushed) {
        g_LegacyReplacement->Commit();
    } else {
        g_LegacyReplacement->Abandon();
    }
    // Checked after both branches, so a failure while setting up, filling or committing the
    // replacement is told once, before the object and its reason are deleted.
    if (g_LegacyReplacement->Failed()) {
        g_NormalConsole->Output("ERROR!!! :: Failed to write file: %s\n", g_LegacyReplacement->Failure().c_str());
    }
    delete g_LegacyReplacement;
    g_LegacyReplacement = nullptr;
}

// Closes the stream in any state and can be called when nothing is open. The stream must be closed
// before the replacement is finished, because fclose writes out the bytes still buffered, and the
// file put in place would otherwise lack them.
void CloseLegacyFile() {
    // fclose reports a failed final flush (a full disk, for example). That result decides between
    // Commit and Abandon.
    const bool flushed = g_LegacyFile == nullptr || std::fclose(g_LegacyFile) == 0;
    FinishReplacement(flushed);
    g_LegacyFile = nullptr;
    g_TextFileState[0] = kTextClosed;
}

// Guards the read and write built-ins: the stream must be open in the wanted direction. After a
// false the caller returns at once, since the stream may be null.
bool LegacyState(int32_t state, const char* message) {
    if (g_LegacyFile != nullptr && g_TextFileState[0] == state) return true;
    Code_Error_Report(message, false);
    return false;
}

// Opens the save-resolved name to replace its contents (`replace`) or to append
// to it; the state is set only when the stream opened.
void OpenForWriting(int32_t argc, CTaggedValue* args, bool replace, const char* message) {
    // The name is checked before the close, so a call without a usable name leaves the file that
    // is open now untouched. A name refused by the path rules comes after the close, and then no
    // file is open.
    const char* name = argc >= 1 ? FileArgs_Text(args[0]) : nullptr;
    if (name == nullptr) {
        Code_Error_Report(message, false);
        return;
    }
    CloseLegacyFile();
    char path[kResolvedFilePathCapacity];
    if (!ResolveSavePath(path, sizeof path, name)) return;
    CreateDirectoryForFile(path);
    if (replace) {
        g_LegacyReplacement = new FileReplacement(path);
        // A replacement that failed to set up gets no stream. FinishReplacement(false) then
        // abandons it, tells the reason and clears the pointer, so a replacement outlives this
        // call only together with its stream.
        g_LegacyFile = g_LegacyReplacement->Failed() ? nullptr : FileReplacement_OpenStream(*g_LegacyReplacement);
        if (g_LegacyFile == nullptr) FinishReplacement(false);
    } else {
        // Append mode creates a missing file and puts every write at the end. It works on the file
        // itself, so what is written stays even if a later write fails.
        g_LegacyFile = std::fopen(path, "a+");
    }
    if (g_LegacyFile != nullptr) g_TextFileState[0] = kTextWriting;
}

// Unlike the write openers, this closes the current file before it looks at the name, so a failed
// open for reading also leaves no file open.
RUNNER_BUILTIN(F_FileOpenRead) {
    CloseLegacyFile();
    const char* name = argc >= 1 ? FileArgs_Text(args[0]) : nullptr;
    if (name == nullptr) return;
    char path[kResolvedFilePathCapacity];
    const bool resolved = SavePathFileExists(name) ? ResolveSavePath(path, sizeof path, name)
                                                   : ResolveReadPath(path, sizeof path, name);
    if (!resolved) return;
    g_LegacyFile = GameFiles_OpenRegularFile(path);
    if (g_LegacyFile != nullptr) g_TextFileState[0] = kTextReading;
}

RUNNER_BUILTIN(F_FileOpenWrite) { OpenForWriting(argc, args, true, "Error opening file for writing."); }

RUNNER_BUILTIN(F_FileOpenAppend) { OpenForWriting(argc, args, false, "Error opening file for appending."); }

RUNNER_BUILTIN(F_FileClose) { CloseLegacyFile(); }

// Tries to read one byte and pushes it back, because the C end-of-file flag is set only after a
// read has failed. The next read still gets that byte.
RUNNER_BUILTIN(F_FileEof) {
    if (!LegacyState(kTextReading, "File is not opened for reading.")) return;
    const int c = std::fgetc(g_LegacyFile);
    if (c != EOF) std::ungetc(c, g_LegacyFile);
    TaggedValue_SetReal(&result, c == EOF ? 1.0 : 0.0);
}

// Returns the text up to the line end and consumes the line end too: with "ab", CR LF, "cd" the
// first call gives "ab" and the second "cd". A file_readln in between would therefore return the
// whole next line.
RUNNER_BUILTIN(F_FileReadString) {
    if (!LegacyState(kTextReading, "File not opened for reading.")) return;
    std::string text;
    int c;
    while (text.size() < kLegacyLineLimit && (c = std::fgetc(g_LegacyFile)) != EOF) {
        if (c == '\r' || c == '\n') {
            // A CR LF pair is one line end.
            if (c == '\r') {
                const int next = std::fgetc(g_LegacyFile);
                // A lone CR also ends the line. The byte after it belongs to the next line and is
                // put back.
                if (next != '\n' && next != EOF) std::ungetc(next, g_LegacyFile);
            }
            break;
        }
        text.push_back(static_cast<char>(c));
    }
    StringResult_SetBytes(result, text.data(), text.size());
}

// fscanf skips leading white space, line ends included, and stops at the first byte that cannot
// belong to the number: "12.5abc" gives 12.5 and leaves "abc". Text that is no number gives 0.
RUNNER_BUILTIN(F_FileReadReal) {
    if (!LegacyState(kTextReading, "File not opened for reading.")) return;
    double value = 0.0;
    if (std::fscanf(g_LegacyFile, "%lf", &value) != 1) value = 0.0;
    TaggedValue_SetReal(&result, value);
}

// Keeps the line end in the result: "ab" with CR LF comes back as four bytes. Only LF ends the
// line here.
RUNNER_BUILTIN(F_FileReadln) {
    if (!LegacyState(kTextReading, "File not opened for reading.")) return;
    std::string line;
    int c;
    while (line.size() < kLegacyLineLimit && (c = std::fgetc(g_LegacyFile)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    StringResult_SetBytes(result, line.data(), line.size());
}

RUNNER_BUILTIN(F_FileWriteString) {
    if (!LegacyState(kTextWriting, "File not opened for writing.")) return;
    const char* text = argc >= 1 ? FileArgs_Text(args[0]) : nullptr;
    if (text != nullptr) std::fputs(text, g_LegacyFile);
}

// Writes at least ten characters with four decimals: 3.14159 becomes "3.1416" after four spaces.
// Larger numbers are not cut, so 123456.5 takes eleven characters.
RUNNER_BUILTIN(F_FileWriteReal) {
    if (!LegacyState(kTextWriting, "File not opened for writing.")) return;
    if (argc < 1 || args[0].Kind() != KIND_REAL) {
        Code_Error_Report("Illegal argument type", false);
        return;
    }
    std::fprintf(g_LegacyFile, "%10.4f", args[0].real);
}

// The stream adds no CR of its own on Linux, so both bytes are written out.
RUNNER_BUILTIN(F_FileWriteln) {
    if (!LegacyState(kTextWriting, "File not opened for writing.")) return;
    std::fputs("\r\n", g_LegacyFile);
}

}  // namespace

void RegisterFileLegacyFunctions() {
    Code_Function_Register("file_open_read", &F_FileOpenRead, 1);
    Code_Function_Register("file_open_write", &F_FileOpenWrite, 1);
    Code_Function_Register("file_open_append", &F_FileOpenAppend, 1);
    Code_Function_Register("file_close", &F_FileClose, 0);
    Code_Function_Register("file_eof", &F_FileEof, 0);
    Code_Function_Register("file_read_string", &F_FileReadString, 0);
    Code_Function_Register("file_read_real", &F_FileReadReal, 0);
    Code_Function_Register("file_readln", &F_FileReadln, 0);
    Code_Function_Register("file_write_string", &F_FileWriteString, 1);
    Code_Function_Register("file_write_real", &F_FileWriteReal, 1);
    Code_Function_Register("file_writeln", &F_FileWriteln, 0);
}
