/*
 * Sets up and resets the file built-ins as one group. InitFileFunctions initialises both slot
 * tables and resets the search state before it registers the names; FileFunctions_CloseAll makes
 * the same three calls and also discards the ini state. The save and load wrappers serve the
 * secure map table.
 */
#include "files/FileFunctions.h"

#include "core/GameFiles.h"
#include "ds/DsMap.h"
#include "files/internal/FileSlots.h"
#include "files/JsonFunctions.h"

#include <cstdint>

namespace {

bool SaveSecureMapFile(const char* name, const void* data, int32_t size) { return SavePathWriteFile(name, data, size); }

uint8_t* LoadSecureMapFile(const char* name, int32_t* size) { return SavePathLoadFile(name, size); }

}  // namespace

// The secure map files: JSON text through the save rules.
const DsSecureMapServices g_SecureMapFileServices{&Json_SecureMapEncode, &Json_SecureMapDecode, &SaveSecureMapFile,
                                                  &LoadSecureMapFile};

void FileFunctions_CloseAll() {
    FileSlots_InitBinary();
    FileSlots_InitText();
    FileFind_Reset();
    IniFunctions_Discard();
}

void InitFileFunctions() {
    FileSlots_InitBinary();
    FileSlots_InitText();
    FileFind_Reset();
    RegisterFileBinaryFunctions();
    RegisterFileTextFunctions();
    RegisterFileLegacyFunctions();
    RegisterFileManagementFunctions();
    RegisterLaunchFunctions();
    RegisterRegistryFunctions();
    RegisterIniFunctions();
}
