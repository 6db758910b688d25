// The interface objects of the stand-in client over one session state.
#pragma once

#include "LocalState.h"
#include "store/DedovApi.h"

#include <string>
#include <vector>

namespace dedov_local {

// Failures the tests can switch on ($DEDOV_LOCAL_FAIL, a comma list):
// "init" DedovAPI_Init answers false; "stats" the statistics request fails;
// "boards" every leaderboard lookup reports the board missing; "store" every
// StoreStats is refused; "shares" every cloud file share fails. $DEDOV_LOCAL_DELAY: results wait that many more frames.
struct Switches {
    bool failInit = false;
    bool failStats = false;
    bool boardsMissing = false;
    bool refuseStore = false;
    bool failShares = false;
    int32_t delayFrames = 0;
};

// A workshop item made or changed in this session.
struct WorkshopItem {
    std::string title, description, content, preview;
    int32_t visibility = 0;
    std::vector<std::string> tags;
};

struct ItemUpdate {
    uint64_t item = 0;
    WorkshopItem changes;
    bool submitted = false;
};

struct ItemQuery {
    std::vector<std::string> requiredTags, excludedTags;
    std::string searchText;
    bool totalOnly = false;
    std::vector<uint64_t> results;
};

struct Session {
    State state;
    std::string path;
    uint32_t appId = 0;
    Switches switches;
    bool overlayEnabled = true;
    DedovScreenshotHandle nextScreenshot = 1;
    std::vector<std::vector<LeaderboardEntry_t>> downloads;  // entries handle = index + 1
    std::vector<std::vector<std::vector<int32_t>>> downloadDetails;
    int32_t storeCalls = 0;
    int32_t findCalls = 0;
    int32_t publishCalls = 0;
    bool screenshotsHooked = false;
    std::map<uint64_t, WorkshopItem> items;
    std::map<uint64_t, ItemUpdate> updates;  // by update handle
    uint64_t nextItem = 1000;
    std::map<uint64_t, ItemQuery> queries;
    uint64_t nextQuery = 1;
    int32_t failQueryResult = -1;  // the result index GetQueryUGCResult refuses
};

Session& CurrentSession();
Switches ReadSwitches();
void Save();

// The content handle a share of the cloud file gives.
uint64_t ShareHandleOf(const char* name);

IDedovClient* ClientInterface();
IDedovUser* UserInterface();
IDedovFriends* FriendsInterface();
IDedovUtils* UtilsInterface();
IDedovUserStats* UserStatsInterface();
IDedovRemoteStorage* RemoteStorageInterface();
IDedovScreenshots* ScreenshotsInterface();
IDedovUGC* UGCInterface();

}  // namespace dedov_local
