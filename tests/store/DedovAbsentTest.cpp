// The store absent: no application id, no library, a library that lacks entry
// points. The game plays on and every dedov_* built-in answers its default.
#include "StoreTestSupport.h"

#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace {

using DedovAbsent = StoreTest;

// The library is in place here, so the zero id alone keeps the store off. The whole log has to be
// empty, not just free of errors.
TEST_F(DedovAbsent, ApplicationIdZeroLoadsNothingWritesNothingAndLogsNothing) {
    s_appId = 0;
    InstallLibrary();
    Start();
    EXPECT_FALSE(Dedov_IsInitialised());
    EXPECT_EQ(normal->text, "");
    EXPECT_FALSE(std::filesystem::exists(AppIdFile()));
    // This built-in answers 0 while the store is off, where most of the others answer -1.
    EXPECT_EQ(Call("dedov_initialised").Real(), 0.0);
}

TEST_F(DedovAbsent, AMissingLibraryLogsTheLoaderTextAndTheFailure) {
    Start();
    EXPECT_FALSE(Dedov_IsInitialised());
    const std::string& text = normal->text;
    // Both lines are searched as one string, which pins their order: the id file is logged
    // directly before the start line, with nothing in between.
    EXPECT_NE(text.find("dedovfile:" + folder.Path() + "/dedov_appid.txt\nDedov_Init\n"), std::string::npos) << text;
    // The search stops after the library path because the words that follow it come from the
    // system's loader.
    EXPECT_NE(text.find("ERROR: Failed to load dedov_api.so error " + folder.Path() + "/dedov_api.so"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("DedovInit failed: Error loading dedov_api.so\n"), std::string::npos) << text;
    // The id file is written even though the library then fails to load.
    EXPECT_EQ(ReadFile(AppIdFile()), "480");
    // A second start in the same process only says so.
    normal->text.clear();
    // The first start failed, yet this call does not try again. The message tells that a start was
    // made, not that it worked.
    Dedov_Init();
    EXPECT_EQ(normal->text, "Dedov already initialised\n");
}

TEST_F(DedovAbsent, ALibraryLackingTwoEntryPointsNamesBothAndIsUnloaded) {
    InstallLibrary(DEDOV_LOCAL_PARTIAL_LIBRARY);
    Start();
    EXPECT_FALSE(Dedov_IsInitialised());
    const std::string& text = normal->text;
    EXPECT_NE(text.find("ERROR: Failed to find function DedovUGC error "), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR: Failed to find function DedovAPI_RegisterCallback error "), std::string::npos) << text;
    // Exactly two lines show that the lookup goes on after the first missing name and finds the
    // rest.
    EXPECT_EQ(Count("ERROR: Failed to find function"), 2);
    EXPECT_NE(text.find("DedovInit failed: Failed to find Dedov api functions\n"), std::string::npos) << text;
    // The table of entry points is emptied on failure, so no pointer into the unloaded library
    // stays behind.
    EXPECT_EQ(Dedov_Api().init, nullptr);
    // With RTLD_NOLOAD, dlopen answers a handle only for a library that is already loaded and
    // loads nothing itself, so null proves the unload.
    void* still = dlopen((folder.Path() + "/dedov_api.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(still, nullptr) << "the library stayed loaded";
    // A handle from RTLD_NOLOAD still adds a reference, which has to be given back.
    if (still != nullptr) dlclose(still);
}

// Starts with the id file holding `before`: whether the start put a new file in
// its place (a replacement is a new file), and the digits it holds after.
class DedovAppIdFile : public StoreTest {
protected:
    // Compares the inode number of the id file before and after a start. Whatever the file held,
    // it must end as "480".
    bool StartReplaces(const std::string& before) {
        {
            // The inner scope closes the stream, so the bytes are in the file before it is
            // examined and the start reads it.
            std::ofstream file(AppIdFile(), std::ios::binary | std::ios::trunc);
            file << before;
        }
        struct stat old {};
        EXPECT_EQ(stat(AppIdFile().c_str(), &old), 0);
        Start();
        EXPECT_EQ(ReadFile(AppIdFile()), "480");
        EXPECT_NE(normal->text.find("dedovfile:" + folder.Path() + "/dedov_appid.txt\n"), std::string::npos);
        struct stat now {};
        EXPECT_EQ(stat(AppIdFile().c_str(), &now), 0);
        return now.st_ino != old.st_ino;
    }
};

TEST_F(DedovAppIdFile, AFileHoldingTheIdIsLeftAsItIs) { EXPECT_FALSE(StartReplaces("480")); }

// "4800" begins with the id, so comparing only the first three characters would take it for a
// match.
TEST_F(DedovAppIdFile, AFileHoldingMoreDigitsIsRewritten) { EXPECT_TRUE(StartReplaces("4800")); }

// "48" is the beginning of the id, so a comparison bounded by the file's length would take it for
// a match.
TEST_F(DedovAppIdFile, AFileHoldingFewerDigitsIsRewritten) { EXPECT_TRUE(StartReplaces("48")); }

TEST_F(DedovAbsent, AnUnwritableApplicationIdFileIsLoggedAndTheStartGoesOn) {
    // The folder does not exist, so the id file cannot be created in it.
    s_folder = folder.Path() + "/no-such-folder/";
    Start();
    EXPECT_NE(normal->text.find("Failed to open " + folder.Path() + "/no-such-folder/dedov_appid.txt\n"),
              std::string::npos)
        << normal->text;
    EXPECT_NE(normal->text.find("Dedov_Init\n"), std::string::npos);
}

// Every registered dedov_* built-in, called with arguments of the kinds it
// takes, answers its default; with a wrong count it reports and answers it too.
TEST_F(DedovAbsent, EveryBuiltinAnswersItsDefault) {
    Start();
    int dedovRows = 0;
    for (int32_t row = 0; row < Code_Function_Count(); ++row) {
        const CBuiltinFunction* function = Code_Function_Row(row);
        if (std::strncmp(function->name, "dedov_", 6) != 0) continue;
        ++dedovRows;
        const std::string name = function->name;
        // The same eight reals go to each built-in whatever it takes, so the default must come
        // back even when the arguments do not fit.
        StoreResult result = Call(name.c_str(), {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0});
        if (name == "dedov_initialised") {
            EXPECT_EQ(result.Real(), 0.0);
        } else if (name == "dedov_get_persona_name" || name == "dedov_file_read") {
            EXPECT_EQ(result.v.kind, KIND_STRING) << name;
            EXPECT_EQ(result.Text(), "") << name;
        } else if (name == "dedov_ugc_start_item_update" || name.starts_with("dedov_ugc_create_query")) {
            // Handles keep their int64 kind in the default too, so a script sees -1 in the same
            // kind as a real handle.
            EXPECT_EQ(result.v.kind, KIND_INT64) << name;
            EXPECT_EQ(result.v.i64, -1) << name;
        } else {
            EXPECT_EQ(result.v.kind, KIND_REAL) << name;
            EXPECT_EQ(result.Real(), -1.0) << name;
        }
    }
    // The fixed count fails the test when a built-in is added or dropped, and when the loop
    // matches nothing.
    EXPECT_EQ(dedovRows, 74);
}

struct DefaultCase {
    const char* name;
    std::vector<CallArg> arguments;
    double expected;
};

TEST_F(DedovAbsent, TheGamesCallsAnswerDefaultsWithTheirRightArguments) {
    Start();
    // The item id in the last row is an int64, because a real there would be reported as an
    // illegal argument type and break the empty error log below.
    const DefaultCase cases[] = {
        {"dedov_is_user_logged_on", {}, -1},
        {"dedov_get_user_dedov_id", {}, -1},
        {"dedov_download_scores", {"trvscores", 1, 10}, -1},
        {"dedov_upload_score", {"trvscores", 100}, -1},
        {"dedov_stats_ready", {}, -1},
        {"dedov_get_achievement", {"1P_GOLD"}, -1},
        {"dedov_set_achievement", {"1P_GOLD"}, -1},
        {"dedov_set_stat_int", {"partidas", 3}, -1},
        {"dedov_get_stat_int", {"partidas"}, -1},
        {"dedov_ugc_subscribe_item", {CallArg::Raw(KIND_INT64, 7)}, -1},
    };
    for (const DefaultCase& c : cases) {
        StoreResult result;
        CallBuiltinByName(c.name, std::span<const CallArg>(c.arguments), result.v);
        EXPECT_EQ(result.Real(), c.expected) << c.name;
    }
    EXPECT_EQ(Call("dedov_get_persona_name").Text(), "");
    EXPECT_EQ(errors->text, "");
}

TEST_F(DedovAbsent, AWorkshopItemIdGivenAsARealIsAnIllegalArgumentType) {
    Start();
    EXPECT_EQ(Call("dedov_ugc_subscribe_item", {7.0}).Real(), -1.0);
    // The answer is -1 with or without the right type while the store is off, so only the error
    // text shows that the argument was refused.
    EXPECT_NE(errors->text.find("Illegal argument type"), std::string::npos) << errors->text;
}

TEST_F(DedovAbsent, UpdateAndShutdownDoNothingWhenNotRunning) {
    Start();
    normal->text.clear();
    Dedov_Update();
    Dedov_Shutdown();
    // A second shutdown in a row has to be as silent as the first.
    Dedov_Shutdown();
    EXPECT_EQ(normal->text, "");
}

}  // namespace
