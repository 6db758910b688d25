// An INI file in memory: sections of key and value texts in the loose classic
// format (section headers in square brackets, "key = value" lines, comments
// starting with '#' or ';'). Sections and keys are kept in the reverse of their
// file order, so a repeated section or key resolves to its last occurrence.
// Writing gives a normalised text: every value quoted, CR LF line ends.
#pragma once

#include <cstddef>
#include <cstdint>

// The echo shows at most this many characters of each line of the file.
inline constexpr size_t kEchoedLineCharacters = 200;

struct IniKey {
    IniKey* next;
    char* name;
    char* value;
};

struct IniSection {
    IniSection* next;
    IniKey* firstKey;
    char* name;
};

class IniFile {
public:
    IniFile();
    // Keeps the path; with `echo` the file is loaded at once and its text shown
    // on the normal console, each line cut after kEchoedLineCharacters
    // characters. Then parses (a missing file leaves it empty).
    IniFile(const char* path, bool echo);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Parses a copy of the text (the object has no name and is never written).
    bool OpenFromString(const char* text);
    // Parses the held text, or loads the file by its name first (save area, then
    // game folder). False when there was no text to parse.
    bool Load();

    IniSection* FindSection(const char* name) const;
    IniKey* FindKey(const char* section, const char* key) const;
    const char* ReadString(const char* section, const char* key, const char* fallback) const;
    int32_t ReadInt(const char* section, const char* key, int32_t fallback) const;
    // Sets a value, creating the section and key when needed. Section
    // "SYSTEM_COMMAND", key "INI_FILE_FLUSH", value "NOW" writes the file now.
    bool WriteString(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);
    // The file's text (a managed block the caller frees); written to the file
    // through the save rules when changed and named.
    char* WriteText();

    IniSection* FirstSection() const { return m_firstSection; }
    bool IsDirty() const { return m_dirty; }
    const char* Name() const { return m_name; }

private:
    void SkipComments();
    IniSection* ReadSection();
    IniKey* ReadKey();
    bool AtEnd() const { return m_position >= m_textSize; }
    char At(int32_t position) const { return m_text[position]; }
    void FreeText();

    char* m_name = nullptr;
    int32_t m_textSize = 0;
    IniSection* m_firstSection = nullptr;
    int32_t m_position = 0;
    char* m_text = nullptr;
    int32_t m_lineCounter = 0;
    bool m_dirty = false;
};

// The leading decimal integer of a text (blanks, sign, digits; 0 without any),
// clamped to the 32-bit range.
int32_t IniFile_LeadingInteger(const char* text);
