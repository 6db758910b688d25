// The "EXTN" chunk: a list of package entries, each with a list of file
// entries, each with a list of function entries. Every entry and list must lie
// inside the chunk; a damaged chunk loads no package at all.
#include "code/ExtensionFunctions.h"

#include "core/Console.h"
#include "core/ContainerView.h"

namespace {

constexpr uint32_t kPackageFolderWord = 0;
constexpr uint32_t kPackageNameWord = 4;
constexpr uint32_t kPackageSecondaryWord = 8;
constexpr uint32_t kPackageFilesWord = 12;

constexpr uint32_t kFileNameWord = 0;
constexpr uint32_t kFileFinalWord = 4;
constexpr uint32_t kFileInitWord = 8;
constexpr uint32_t kFileKindWord = 12;
constexpr uint32_t kFileFunctionsWord = 16;

constexpr uint32_t kFunctionNameWord = 0;
constexpr uint32_t kFunctionIdWord = 4;
constexpr uint32_t kFunctionCallTypeWord = 8;
constexpr uint32_t kFunctionResultWord = 12;
constexpr uint32_t kFunctionExternalWord = 16;
constexpr uint32_t kFunctionArgCountWord = 20;
constexpr uint32_t kFunctionArgTypesWord = 24;

// Reads words and texts of one chunk; the first damage seen stops the load.
class ChunkReader {
public:
    ChunkReader(const ContainerView& view, const ContainerChunk& chunk)
        : m_view(view), m_begin(chunk.bodyOffset), m_end(chunk.EndOffset()) {}

    bool Damaged() const { return m_damaged; }
    uint32_t Begin() const { return m_begin; }

    // The word at `offset`, which must lie inside the chunk.
    uint32_t Word(uint64_t offset) {
        if (offset < m_begin || offset + kWordBytes > m_end) return Damage();
        return m_view.WordUnchecked(offset);
    }
    int32_t Int(uint64_t offset) { return static_cast<int32_t>(Word(offset)); }

    // The entry offset in the list slot; 0 means none, anything else must
    // leave room for the entry's fixed words inside the chunk.
    uint32_t Entry(uint64_t slotOffset, uint32_t fixedBytes) {
        const uint32_t entry = Word(slotOffset);
        if (entry == 0) return 0;
        if (entry < m_begin || uint64_t{entry} + fixedBytes > m_end) return Damage();
        return entry;
    }

    // A list count (not above what fits before the chunk end); a count of 0 or
    // less is an empty list.
    int32_t Count(uint64_t offset) {
        const int32_t count = Int(offset);
        if (count <= 0) return 0;
        if (offset + kWordBytes + uint64_t{static_cast<uint32_t>(count)} * kWordBytes > m_end) return Damage();
        return count;
    }

    // The text a string reference names; reference 0 is no text.
    const char* Text(uint64_t offset) {
        const uint32_t reference = Word(offset);
        if (reference == kNoReference) return nullptr;
        const char* text = m_view.String(reference);
        if (text == nullptr) Damage();
        return text;
    }

private:
    uint32_t Damage() {
        m_damaged = true;
        return 0;
    }

    const ContainerView& m_view;
    uint64_t m_begin;
    uint64_t m_end;
    bool m_damaged = false;
};

void ReadFunction(ChunkReader& in, uint32_t entry, CExtensionFunction* function) {
    function->name.Set(in.Text(entry + kFunctionNameWord));
    function->id = in.Int(entry + kFunctionIdWord);
    function->callType = in.Int(entry + kFunctionCallTypeWord);
    function->resultType = in.Int(entry + kFunctionResultWord);
    function->externalName.Set(in.Text(entry + kFunctionExternalWord));
    // Types beyond the sixteenth are dropped; the count stays as written.
    function->argCount = in.Int(entry + kFunctionArgCountWord);
    for (int32_t i = 0; i < function->argCount && !in.Damaged(); ++i) {
        function->SetArgType(i, in.Int(entry + kFunctionArgTypesWord + uint64_t{static_cast<uint32_t>(i)} * kWordBytes));
    }
}

void ReadFile(ChunkReader& in, uint32_t entry, CExtensionFile* file) {
    file->fileName.Set(in.Text(entry + kFileNameWord));
    file->finalFunction.Set(in.Text(entry + kFileFinalWord));
    file->initFunction.Set(in.Text(entry + kFileInitWord));
    file->kind = in.Int(entry + kFileKindWord);
    const int32_t count = in.Count(entry + kFileFunctionsWord);
    file->functions.Resize(count);
    for (int32_t k = 0; k < count && !in.Damaged(); ++k) {
        const uint64_t slot = entry + kFileFunctionsWord + kWordBytes + uint64_t{static_cast<uint32_t>(k)} * kWordBytes;
        const uint32_t function = in.Entry(slot, kFunctionArgTypesWord);
        if (function != 0) ReadFunction(in, function, file->functions.At(k));
    }
}

void ReadPackage(ChunkReader& in, uint32_t entry, CExtensionPackage* package) {
    package->folderName.Set(in.Text(entry + kPackageFolderWord));
    package->name.Set(in.Text(entry + kPackageNameWord));
    package->secondaryName.Set(in.Text(entry + kPackageSecondaryWord));
    const int32_t count = in.Count(entry + kPackageFilesWord);
    package->files.Resize(count);
    for (int32_t j = 0; j < count && !in.Damaged(); ++j) {
        const uint64_t slot = entry + kPackageFilesWord + kWordBytes + uint64_t{static_cast<uint32_t>(j)} * kWordBytes;
        const uint32_t file = in.Entry(slot, kFileFunctionsWord + kWordBytes);
        if (file != 0) ReadFile(in, file, package->files.At(j));
    }
}

}  // namespace

bool Extension_Load(const ContainerView& view, const ContainerChunk& chunk) {
    Extension_FreeAll();
    ChunkReader in(view, chunk);
    const int32_t count = in.Count(in.Begin());
    std::vector<std::unique_ptr<CExtensionPackage>>& packages = Extension_Packages();
    packages.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && !in.Damaged(); ++i) {
        const uint32_t entry = in.Entry(in.Begin() + kWordBytes + uint64_t{static_cast<uint32_t>(i)} * kWordBytes,
                                        kPackageFilesWord + kWordBytes);
        if (entry == 0) continue;
        packages[static_cast<size_t>(i)] = std::make_unique<CExtensionPackage>();
        ReadPackage(in, entry, packages[static_cast<size_t>(i)].get());
    }
    if (!in.Damaged()) return true;
    g_ErrorConsole->Output("The extension chunk is damaged: no extension package is loaded\n");
    Extension_FreeAll();
    return false;
}
