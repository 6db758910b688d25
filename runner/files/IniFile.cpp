/*
 * Parses INI text into linked lists of sections and keys, answers lookups from them, edits them
 * and turns them back into text. The text comes from a named file or a string; Load walks it once
 * with m_position, calling ReadSection and ReadKey, and drops it afterwards, as the nodes hold
 * their own copies. New nodes go to the front of their list, so a later duplicate is found before
 * an earlier one, and WriteText puts out the reverse of the order read. Edits stay in memory with
 * m_dirty set until WriteText saves them, which the destructor does not do.
 */
#include "files/IniFile.h"

#include "core/Console.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "core/SaveArea.h"
#include "core/TaggedValue.h"

#include <cstring>
#include <limits>
#include <string>

namespace {

// Writing this section, key and value through WriteString stores nothing; it makes the file be
// written at once.
constexpr char kFlushSection[] = "SYSTEM_COMMAND";
constexpr char kFlushKey[] = "INI_FILE_FLUSH";
constexpr char kFlushValue[] = "NOW";

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#' || c == ';'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The source needs no terminator of its own; the extra byte makes file data usable as a C string.
char* CopyBytes(const char* text, size_t length) {
    auto* copy = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(length + 1), false));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// The file's bytes: the save area's copy when there is one, else the game
// folder's. Before the game header is read there is no save area to look in.
uint8_t* LoadIniBytes(const char* name, int32_t* size) {
    if (SavePrePend() != nullptr && SavePathFileExists(name)) return SavePathLoadFile(name, size);
    return ReadPathLoadFile(name, size);
}

// Frees the key and everything linked behind it, so a single key must be cut out of its list
// first.
void FreeKeys(IniKey* key) {
    while (key != nullptr) {
        IniKey* next = key->next;
        MemoryManager_FreeBlock(key->name);
        MemoryManager_FreeBlock(key->value);
        delete key;
        key = next;
    }
}

void FreeSection(IniSection* section) {
    FreeKeys(section->firstKey);
    MemoryManager_FreeBlock(section->name);
    delete section;
}

// Values are quoted with '"'; a value holding '"' but no '\'' is quoted with
// '\'' so that it reads back whole.
char QuoteFor(const char* value) {
    return std::strchr(value, '"') != nullptr && std::strchr(value, '\'') == nullptr ? '\'' : '"';
}

// The file's text as the start-up log shows it: each line cut after its
// first kEchoedLineCharacters characters (a note says how many were left
// out), so that a huge line never floods the log.
std::string EchoedText(const char* text, size_t size) {
    std::string echoed;
    size_t lineStart = 0;
    while (lineStart < size) {
        size_t lineEnd = lineStart;
        while (lineEnd < size && text[lineEnd] != '\n' && text[lineEnd] != '\r') ++lineEnd;
        size_t cut = lineStart;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte
        // letter uses up one character of the limit.
        size_t characters = 0;
        // Characters, not bytes: a UTF-8 letter is never split.
        while (cut < lineEnd && (characters < kEchoedLineCharacters || (text[cut] & 0xC0) == 0x80)) {
            if ((text[cut] & 0xC0) != 0x80) ++characters;
            ++cut;
        }
        echoed.append(text + lineStart, cut - lineStart);
        if (cut < lineEnd) {
            size_t left = 0;
            for (size_t at = cut; at < lineEnd; ++at) left += (text[at] & 0xC0) != 0x80 ? 1 : 0;
            echoed += "... (" + std::to_string(left) + " more characters)";
        }
        size_t next = lineEnd;
        while (next < size && (text[next] == '\n' || text[next] == '\r')) ++next;
        // The line breaks are copied as they stand, so blank lines and "\r\n" show up unchanged.
        echoed.append(text + lineEnd, next - lineEnd);
        lineStart = next;
    }
    return echoed;
}

}  // namespace

// Reads the number at the start and ignores what follows: " -7px" gives -7, "abc" gives 0. Values
// outside the int32_t range are clamped to its ends.
int32_t IniFile_LeadingInteger(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Stopping here keeps the 64-bit value from overflowing on a long row of digits. The + 1
        // lets 2147483648 through, which is in range once a '-' negates it.
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) break;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

IniFile::IniFile() = default;

// A file that cannot be loaded leaves the object without sections, and lookups then give their
// fallbacks. With echo the text is fetched here already, and Load parses that copy instead of
// reading the file again.
IniFile::IniFile(const char* path, bool echo) {
    m_name = path != nullptr ? VM_CopyString(path) : nullptr;
    if (echo && m_name != nullptr) {
        int32_t size = 0;
        if (uint8_t* data = LoadIniBytes(m_name, &size)) {
            m_text = CopyBytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
            m_textSize = size;
            MemoryManager_FreeBlock(data);
            g_NormalConsole->Output("%s file contents: %s\n", m_name,
                                    EchoedText(m_text, static_cast<size_t>(size)).c_str());
        }
    }
    Load();
}

IniFile::~IniFile() {
    while (m_firstSection != nullptr) {
        IniSection* next = m_firstSection->next;
        FreeSection(m_firstSection);
        m_firstSection = next;
    }
    MemoryManager_FreeBlock(m_name);
    FreeText();
}

void IniFile::FreeText() {
    MemoryManager_FreeBlock(m_text);
    m_text = nullptr;
    m_textSize = 0;
}

// Sections already held are kept; the new ones go in front of them and hide those of the same
// name. Null counts as empty text, which loads successfully with no sections.
bool IniFile::OpenFromString(const char* text) {
    const char* source = text != nullptr ? text : "";
    FreeText();
    const size_t length = std::strlen(source);
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
    m_text = CopyBytes(source, length);
    m_textSize = static_cast<int32_t>(length);
    return Load();
}

// Leaves m_position on the first character that is neither white space nor part of a comment.
// m_lineCounter only shows whether a line was left: a comment raises it once itself and again at
// its '\n', which is enough for the comparison in ReadKey.
void IniFile::SkipComments() {
    while (!AtEnd() && IsSkipped(At(m_position))) {
        const char c = At(m_position);
        if (c == '#' || c == ';') {
            while (!AtEnd() && At(m_position) != '\r' && At(m_position) != '\n') ++m_position;
            ++m_lineCounter;
            continue;
        }
        if (c == '\n') ++m_lineCounter;
        ++m_position;
    }
}

// Skips everything up to the next '[', so keys ahead of the first section are dropped. A '[' that
// is never closed moves m_position to the end, which also ends the loop in Load. The caller links
// the new node into the list.
IniSection* IniFile::ReadSection() {
    SkipComments();
    while (!AtEnd() && At(m_position) != '[') ++m_position;
    if (AtEnd()) return nullptr;
    const int32_t start = m_position + 1;
    int32_t end = start;
    while (end < m_textSize && At(end) != ']') ++end;
    if (end >= m_textSize) {
        m_position = m_textSize;
        return nullptr;
    }
    m_position = end + 1;
    return new IniSection{nullptr, nullptr, CopyBytes(m_text + start, static_cast<size_t>(end - start))};
}

// Null does not always mean the end of the section: it also comes back for a key without a value
// on its line. In "a=" followed by "b=1", a is dropped and m_position already stands on b for the
// next call. An empty value in quotes is kept.
IniKey* IniFile::ReadKey() {
    SkipComments();
    if (AtEnd() || At(m_position) == '[') return nullptr;
    const int32_t nameStart = m_position;
    int32_t equals = nameStart;
    while (equals < m_textSize && At(equals) != '=') ++equals;
    if (equals >= m_textSize) {
        m_position = m_textSize;
        return nullptr;
    }
    int32_t nameEnd = equals;
    while (nameEnd > nameStart && IsSkipped(At(nameEnd - 1))) --nameEnd;
    // Lines ends inside the key name count too: the value must stand on the
    // line of its '='.
    for (int32_t i = nameStart; i < equals; ++i) {
        if (At(i) == '\n') ++m_lineCounter;
    }
    const int32_t lineBefore = m_lineCounter;
    m_position = equals + 1;
    SkipComments();
    if (m_lineCounter != lineBefore) return nullptr;

    char endChar = '\0';
    // Quotes protect comment characters: speed="4;5" gives 4;5, while speed=4;5 gives 4 and leaves
    // ";5" to be skipped as a comment by the next call.
    const bool quoted = !AtEnd() && (At(m_position) == '"' || At(m_position) == '\'');
    if (quoted) endChar = At(m_position++);
    const int32_t valueStart = m_position;
    while (!AtEnd()) {
        const char c = At(m_position);
        if (c == '\r' || c == '\n') break;
        if (quoted ? c == endChar : (c == '#' || c == ';')) break;
        ++m_position;
    }
    int32_t valueEnd = m_position;
    while (valueEnd > valueStart && IsBlank(At(valueEnd - 1))) --valueEnd;
    // Drops what follows the closing quote on the line; otherwise it would become the start of the
    // next key's name.
    if (quoted && !AtEnd() && At(m_position) == endChar) {
        while (!AtEnd() && At(m_position) != '\r' && At(m_position) != '\n') ++m_position;
    }
    return new IniKey{nullptr, CopyBytes(m_text + nameStart, static_cast<size_t>(nameEnd - nameStart)),
                      CopyBytes(m_text + valueStart, static_cast<size_t>(valueEnd - valueStart))};
}

// Parses m_text when it is already filled, else the named file. False means there was no text to
// parse; text without any section still gives true.
bool IniFile::Load() {
    if (m_text == nullptr) {
        if (m_name == nullptr) return false;
        int32_t size = 0;
        uint8_t* data = LoadIniBytes(m_name, &size);
        if (data == nullptr) return false;
        m_text = CopyBytes(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
        m_textSize = size;
        MemoryManager_FreeBlock(data);
    }
    m_position = m_textSize >= 3 && std::memcmp(m_text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    m_lineCounter = 0;
    IniSection* current = ReadSection();
    if (current != nullptr) {
        current->next = m_firstSection;
        m_firstSection = current;
    }
    // Each pass moves on even when ReadKey gives null: it has then passed an '=', reached the end,
    // or stopped at a '[' that ReadSection takes.
    while (current != nullptr && !AtEnd()) {
        if (IniKey* key = ReadKey()) {
            key->next = current->firstKey;
            current->firstKey = key;
        } else if (!AtEnd() && At(m_position) == '[') {
            current = ReadSection();
            if (current == nullptr) break;
            current->next = m_firstSection;
            m_firstSection = current;
        }
    }
    FreeText();
    return true;
}

IniSection* IniFile::FindSection(const char* name) const {
    if (name == nullptr) return nullptr;
    for (IniSection* section = m_firstSection; section != nullptr; section = section->next) {
        if (std::strcmp(section->name, name) == 0) return section;
    }
    return nullptr;
}

// Names are compared with case, and only the first section of that name is searched.
IniKey* IniFile::FindKey(const char* section, const char* key) const {
    const IniSection* found = FindSection(section);
    if (found == nullptr || key == nullptr) return nullptr;
    for (IniKey* entry = found->firstKey; entry != nullptr; entry = entry->next) {
        if (std::strcmp(entry->name, key) == 0) return entry;
    }
    return nullptr;
}

// The result points into the key itself and is valid only until that value is rewritten or
// deleted, or the object goes away.
const char* IniFile::ReadString(const char* section, const char* key, const char* fallback) const {
    const IniKey* found = FindKey(section, key);
    return found != nullptr ? found->value : fallback;
}

// The fallback stands in for a missing key only; a value that does not start with a number reads
// as 0.
int32_t IniFile::ReadInt(const char* section, const char* key, int32_t fallback) const {
    const IniKey* found = FindKey(section, key);
    return found != nullptr ? IniFile_LeadingInteger(found->value) : fallback;
}

bool IniFile::WriteString(const char* section, const char* key, const char* value) {
    // Set before the flush test, because WriteText skips the file unless it is set; a flush thus
    // writes even when nothing was edited.
    m_dirty = true;
    if (section != nullptr && std::strcmp(section, kFlushSection) == 0) {
        if (key != nullptr && value != nullptr && std::strcmp(key, kFlushKey) == 0 &&
            std::strcmp(value, kFlushValue) == 0) {
            // Only the file is wanted here, so the returned text is freed straight away.
            MemoryManager_FreeBlock(WriteText());
        }
        return true;
    }
    if (section == nullptr || key == nullptr) return false;
    IniKey* found = FindKey(section, key);
    if (found == nullptr) {
        IniSection* owner = FindSection(section);
        if (owner == nullptr) {
            owner = new IniSection{m_firstSection, nullptr, VM_CopyString(section)};
            m_firstSection = owner;
        }
        found = new IniKey{owner->firstKey, VM_CopyString(key), nullptr};
        owner->firstKey = found;
    }
    MemoryManager_FreeBlock(found->value);
    found->value = VM_CopyString(value != nullptr ? value : "");
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key) {
    IniSection* owner = FindSection(section);
    if (owner == nullptr || key == nullptr) return false;
    // Walking the links rather than the nodes lets the first key be unlinked in the same way as a
    // later one.
    for (IniKey** link = &owner->firstKey; *link != nullptr; link = &(*link)->next) {
        if (std::strcmp((*link)->name, key) != 0) continue;
        IniKey* removed = *link;
        *link = removed->next;
        // Without this, FreeKeys would free the rest of the section's keys too.
        removed->next = nullptr;
        FreeKeys(removed);
        m_dirty = true;
        return true;
    }
    return false;
}

bool IniFile::DeleteSection(const char* section) {
    if (section == nullptr) return false;
    for (IniSection** link = &m_firstSection; *link != nullptr; link = &(*link)->next) {
        if (std::strcmp((*link)->name, section) != 0) continue;
        IniSection* removed = *link;
        *link = removed->next;
        FreeSection(removed);
        m_dirty = true;
        return true;
    }
    return false;
}

// Gives back the whole text in a block that the caller frees, whether or not a file was written.
// The file is touched only when there are unsaved changes and a name to write to.
char* IniFile::WriteText() {
    std::string text;
    for (const IniSection* section = m_firstSection; section != nullptr; section = section->next) {
        text.append("[").append(section->name).append("]\r\n");
        for (const IniKey* key = section->firstKey; key != nullptr; key = key->next) {
            // Every value is quoted, even an empty one, since ReadKey would drop a key with
            // nothing after its '='.
            const char quote = QuoteFor(key->value);
            text.append(key->name).append("=");
            text.push_back(quote);
            text.append(key->value);
            text.push_back(quote);
            text.append("\r\n");
        }
    }
    if (m_dirty && m_name != nullptr) {
        // A failed write keeps the old file and the changes, for the next flush.
        m_dirty = !SavePathWriteFile(m_name, text.data(), static_cast<int64_t>(text.size()));
        if (m_dirty) g_NormalConsole->Output("INI file %s could not be written\n", m_name);
    }
    return CopyBytes(text.data(), text.size());
}
