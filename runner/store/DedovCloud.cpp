#include "store/DedovCloud.h"

#include "core/GameFiles.h"
#include "store/DedovClient.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int32_t Flag(bool value) { return value ? 1 : 0; }

}  // namespace

int32_t DedovCloud_IsEnabledForApp() {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    return storage != nullptr ? Flag(storage->IsCloudEnabledForApp()) : 0;
}

int32_t DedovCloud_IsEnabledForAccount() {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    return storage != nullptr ? Flag(storage->IsCloudEnabledForAccount()) : 0;
}

double DedovCloud_QuotaTotal() {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    uint64_t total = 0, available = 0;
    return storage != nullptr && storage->GetQuota(&total, &available) ? static_cast<double>(total) : 0.0;
}

double DedovCloud_QuotaFree() {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    uint64_t total = 0, available = 0;
    return storage != nullptr && storage->GetQuota(&total, &available) ? static_cast<double>(available) : 0.0;
}

int32_t DedovCloud_FilePersisted(const char* name) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    return storage != nullptr ? Flag(storage->FilePersisted(name)) : 0;
}

int32_t DedovCloud_FileWrite(const char* name, const char* data, int32_t size) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    if (storage == nullptr || size < 0) return 0;
    // Never past the end of the text.
    const auto length = static_cast<int32_t>(std::strlen(data));
    return Flag(storage->FileWrite(name, data, size < length ? size : length));
}

int32_t DedovCloud_FileWriteFile(const char* cloudName, const char* localFile) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    char path[1024];
    if (storage == nullptr || !ReadPathFileExists(localFile) || !ResolveReadPath(path, sizeof path, localFile)) return 0;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return 0;
    std::vector<char> bytes;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return Flag(storage->FileWrite(cloudName, bytes.data(), static_cast<int32_t>(bytes.size())));
}

std::string DedovCloud_FileRead(const char* name) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    if (storage == nullptr || !storage->FileExists(name)) return "";
    const int32_t size = storage->GetFileSize(name);
    if (size <= 0) return "";
    std::string text(static_cast<size_t>(size), '\0');
    const int32_t got = storage->FileRead(name, text.data(), size);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

int32_t DedovCloud_FileDelete(const char* name) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    return storage != nullptr ? Flag(storage->FileDelete(name)) : 0;
}

int32_t DedovCloud_FileExists(const char* name) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    return storage != nullptr ? Flag(storage->FileExists(name)) : 0;
}

double DedovCloud_FileSize(const char* name) {
    IDedovRemoteStorage* storage = Dedov_RemoteStorage();
    return storage != nullptr ? storage->GetFileSize(name) : 0.0;
}
