/*
 * Serialises extension packages as a three-level tree: the entry point lists packages, each
 * package lists its files and each file its functions. Every level hands its list to
 * WriteResourceList with a callback that writes one present entry, so the nesting of calls mirrors
 * the nesting of data. Within an entry, the order of the calls on `out` is the stored field order.
 */
#include "packer/ExtensionChunk.h"

#include "packer/ChunkLists.h"

namespace packer {

namespace {

void WriteFunction(ChunkOut& out, const ExtensionFunctionRecord& function) {
    out.OptionalStringRef(function.name);
    out.I32(function.id);
    out.I32(function.callType);
    out.I32(function.resultType);
    out.OptionalStringRef(function.externalName);
    // An explicit count wins over the number of types, so -1 with an empty `argTypes` writes -1
    // and no type words. The loop below follows the vector, not this count.
    out.I32(function.argCount.value_or(static_cast<int32_t>(function.argTypes.size())));
    for (int32_t type : function.argTypes) out.I32(type);
}

void WriteFile(ChunkOut& out, const ExtensionFileRecord& file) {
    out.OptionalStringRef(file.fileName);
    out.OptionalStringRef(file.finalFunction);
    out.OptionalStringRef(file.initFunction);
    out.I32(file.kind);
    WriteResourceList(out, file.functions, [&](const ExtensionFunctionRecord& function) { WriteFunction(out, function); });
}

void WritePackage(ChunkOut& out, const ExtensionPackageRecord& package) {
    out.OptionalStringRef(package.folderName);
    out.OptionalStringRef(package.name);
    out.OptionalStringRef(package.secondaryName);
    WriteResourceList(out, package.files, [&](const ExtensionFileRecord& file) { WriteFile(out, file); });
}

}  // namespace

void WriteExtensionChunk(ChunkOut& out, const std::vector<std::optional<ExtensionPackageRecord>>& packages) {
    WriteResourceList(out, packages, [&](const ExtensionPackageRecord& package) { WritePackage(out, package); });
}

}  // namespace packer
