// Dedov cloud files of the user.
#pragma once

#include <cstdint>
#include <string>

int32_t DedovCloud_IsEnabledForApp();
int32_t DedovCloud_IsEnabledForAccount();
double DedovCloud_QuotaTotal();
double DedovCloud_QuotaFree();
int32_t DedovCloud_FilePersisted(const char* name);
// Writes the first `size` bytes of the text (at most its length).
int32_t DedovCloud_FileWrite(const char* name, const char* data, int32_t size);
int32_t DedovCloud_FileWriteFile(const char* cloudName, const char* localFile);
std::string DedovCloud_FileRead(const char* name);
int32_t DedovCloud_FileDelete(const char* name);
int32_t DedovCloud_FileExists(const char* name);
double DedovCloud_FileSize(const char* name);
