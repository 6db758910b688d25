/*
 * Keeps the texts of the package records in managed blocks and searches the records in order, file
 * by file and function by function. The searches return pointers into the owning lists, which stay
 * good only until the list is resized or its package is freed.
 */
#include "code/ExtensionPackage.h"

#include "core/MemoryManager.h"
#include "core/Random.h"
#include "core/TaggedValue.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kFolderNumberRange = 999;

}  // namespace

ExtensionText::~ExtensionText() { MemoryManager_FreeBlock(m_text); }

void ExtensionText::Set(const char* text) {
    if (text == nullptr) {
        MemoryManager_FreeBlock(m_text);
        m_text = nullptr;
        return;
    }
    const size_t length = std::strlen(text);
    // A text inside this object's own block always fits that block, so it is never freed before it
    // is copied.
    if (m_text == nullptr || MemoryManager_BlockSize(m_text) < length + 1) {
        MemoryManager_FreeBlock(m_text);
        m_text = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(length + 1), false));
    }
    // Source and target may overlap when the text comes from this same block, which memcpy would
    // not allow.
    std::memmove(m_text, text, length + 1);
}

char* ExtensionText::Copy() const { return m_text != nullptr ? VM_CopyString(m_text) : nullptr; }

bool ExtensionText::Equals(const char* text) const {
    // A missing text equals nothing, not even null, so a function without a name is never found by
    // name.
    return m_text != nullptr && text != nullptr && std::strcmp(m_text, text) == 0;
}

int32_t CExtensionFunction::ArgType(int32_t index) const {
    return index >= 0 && index < kExtensionMaxArgumentTypes ? m_argTypes[index] : kExtensionTypeReal;
}

void CExtensionFunction::SetArgType(int32_t index, int32_t type) {
    if (index >= 0 && index < kExtensionMaxArgumentTypes) m_argTypes[index] = type;
}

CExtensionFunction* CExtensionFile::FindFunction(const char* name) const {
    for (int32_t i = 0; i < functions.Count(); ++i) {
        CExtensionFunction* function = functions.At(i);
        if (function->name.Equals(name)) return function;
    }
    return nullptr;
}

CExtensionPackage::CExtensionPackage() {
    // Sixteen bytes hold "temp", the longest int of 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "temp%d", Random_Int(kFolderNumberRange));
    folderName.Set(text);
}

CExtensionFunction* CExtensionPackage::FindFunction(const char* name) const {
    for (int32_t i = 0; i < files.Count(); ++i) {
        if (CExtensionFunction* function = files.At(i)->FindFunction(name)) return function;
    }
    return nullptr;
}

CExtensionFunction* CExtensionPackage::FindFunctionById(int32_t id) const {
    for (int32_t i = 0; i < files.Count(); ++i) {
        const CExtensionFile* file = files.At(i);
        for (int32_t k = 0; k < file->functions.Count(); ++k) {
            CExtensionFunction* function = file->functions.At(k);
            // Functions left at their defaults have id -1, so a search for -1 can find one.
            if (function->id == id) return function;
        }
    }
    return nullptr;
}
