/*
 * Passes media command strings to the installed sender, or to a default one that refuses them, and
 * hands back the reply cut to a fixed length.
 */
#include "audio/MciDevice.h"

#include "core/HookCensus.h"

namespace {

constexpr size_t kAnswerLimit = 255;

bool NoDevice(const std::string&, std::string* reply) {
    *reply = "no media device is available";
    return false;
}

MciSender g_Sender = nullptr;
HOOK_CENSUS_TABLE(g_Sender, "audio.MediaCommandSender", sender);

MciSender Sender() { return g_Sender != nullptr ? g_Sender : &NoDevice; }

}  // namespace

void Mci_SetSender(MciSender sender) { g_Sender = sender; }
bool Mci_HasDevice() { return g_Sender != nullptr; }

bool Mci_SendChecked(const std::string& command, std::string* reply) {
    // Emptied first, so a sender that writes nothing does not leave an old reply behind.
    reply->clear();
    const bool sent = Sender()(command, reply);
    if (reply->size() > kAnswerLimit) reply->resize(kAnswerLimit);
    return sent;
}

std::string Mci_Send(const std::string& command) {
    std::string reply;
    return Mci_SendChecked(command, &reply) ? reply : std::string();
}
