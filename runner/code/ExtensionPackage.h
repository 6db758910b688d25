// The records of a loaded extension package: a package holds files, a file
// holds the functions (and constants) that game code can call by name.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CCode;

// An owned NUL-terminated text in a managed block; empty means no text.
class ExtensionText {
public:
    ExtensionText() = default;
    ~ExtensionText();
    ExtensionText(const ExtensionText&) = delete;
    ExtensionText& operator=(const ExtensionText&) = delete;
    ExtensionText(ExtensionText&& other) noexcept : m_text(other.m_text) { other.m_text = nullptr; }
    ExtensionText& operator=(ExtensionText&& other) noexcept {
        std::swap(m_text, other.m_text);
        return *this;
    }

    // Copies the text, reusing the block when it is large enough; null frees it.
    void Set(const char* text);
    // The text itself, or null when there is none.
    const char* Get() const { return m_text; }
    // A new managed copy for the caller to free, or null.
    char* Copy() const;
    bool IsEmpty() const { return m_text == nullptr || m_text[0] == '\0'; }
    // True when the text is there and equal byte for byte.
    bool Equals(const char* text) const;

private:
    char* m_text = nullptr;
};

// A list that owns its items and grows only by explicit resizing; new slots
// hold default items.
template <typename T>
class OwningList {
public:
    // Items at n or beyond are deleted; new indices get default items. A
    // negative n counts as 0.
    void Resize(int32_t n) {
        const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
        const size_t old = m_items.size();
        m_items.resize(count);
        for (size_t i = old; i < count; ++i) m_items[i] = std::make_unique<T>();
    }
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    // Null outside 0..count-1.
    T* At(int32_t index) const {
        return index >= 0 && index < Count() ? m_items[static_cast<size_t>(index)].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

inline constexpr int32_t kExtensionTypeText = 1;
inline constexpr int32_t kExtensionTypeReal = 2;
inline constexpr int32_t kExtensionMaxArgumentTypes = 16;
inline constexpr int32_t kExtensionAnyArgCount = -1;

class CExtensionConstant {
public:
    ExtensionText name;
    ExtensionText value;
};

class CExtensionFunction {
public:
    ExtensionText name;          // what game code calls it by
    ExtensionText externalName;  // its name inside an external library
    int32_t callType = 0;
    int32_t id = -1;  // the callable id is 500000 + id; a function left at its defaults has none
    int32_t argCount = kExtensionAnyArgCount;
    int32_t resultType = kExtensionTypeReal;
    ExtensionText codeText;  // script source, when the function has one

    // Types of indices outside 0..15 read as real; setting them is ignored.
    int32_t ArgType(int32_t index) const;
    void SetArgType(int32_t index, int32_t type);

private:
    int32_t m_argTypes[kExtensionMaxArgumentTypes] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
};

enum ExtensionFileKind : int32_t {
    kExtensionFileLibrary = 1,
    kExtensionFileScript = 2,
    kExtensionFileUnsupported = 4,
};

class CExtensionFile {
public:
    ExtensionText fileName;  // for a library: its name in the game folder
    int32_t kind = 0;
    ExtensionText initFunction;
    ExtensionText finalFunction;
    OwningList<CExtensionFunction> functions;
    OwningList<CExtensionConstant> constants;

    // The first function of that name (byte for byte), or null.
    CExtensionFunction* FindFunction(const char* name) const;
};

class CExtensionPackage {
public:
    // The folder name starts as "temp" and a number drawn from the runner's
    // random generator.
    CExtensionPackage();

    ExtensionText name;
    ExtensionText folderName;
    ExtensionText secondaryName;
    OwningList<CExtensionFile> files;

    // The first function of that name in file order, or null.
    CExtensionFunction* FindFunction(const char* name) const;
    // The first function with that id in file order, or null.
    CExtensionFunction* FindFunctionById(int32_t id) const;
};
