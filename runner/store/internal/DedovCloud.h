// Dedov cloud files of the user, sharing them, and publishing a cloud file to
// the workshop once its shares have succeeded.
#pragma once

#include <cstdint>
#include <string>

int32_t DedovCloud_IsEnabledForApp();
int32_t DedovCloud_IsEnabledForAccount();
int32_t DedovCloud_QuotaTotal();
int32_t DedovCloud_QuotaFree();
int32_t DedovCloud_FilePersisted(const char* name);
// Writes the first `size` bytes of the data, never more than `length` (the
// bytes the caller holds).
int32_t DedovCloud_FileWrite(const char* name, const char* data, int32_t size, int32_t length);
int32_t DedovCloud_FileWriteFile(const char* cloudName, const char* localFile);
// The file's text; false when it cannot be read.
bool DedovCloud_FileRead(const char* name, std::string* text);
int32_t DedovCloud_FileDelete(const char* name);
int32_t DedovCloud_FileExists(const char* name);
int32_t DedovCloud_FileSize(const char* name);
int32_t DedovCloud_FileShare(const char* name);
int32_t DedovWorkshop_PublishFile(const char* file, const char* preview, const char* title, const char* description);
