// The store with the stand-in client library: start-up, statistics and
// achievements, leaderboards delivered through request records, the user,
// the overlay and screenshots, cloud files.
#include "StoreTestSupport.h"

#include <cstdint>

namespace {

using DedovLocal = StoreTest;

// The library loads and has its entry points here, but its own start call refuses, and the log
// gives that reason.
TEST_F(DedovLocal, AClientThatRefusesTheStartLeavesDedovOff) {
    setenv("DEDOV_LOCAL_FAIL", "init", 1);
    InstallLibrary();
    Start();
    EXPECT_FALSE(Dedov_IsInitialised());
    EXPECT_NE(normal->text.find("DedovAPI_Init() failed\n"
                                "DedovInit failed: Dedov must be running to play this game (DedovAPI_Init() failed)\n"),
              std::string::npos)
        << normal->text;
    // With the store off, this built-in answers 0 and the next one answers -1, so a script can
    // tell "not running" from a default.
    EXPECT_EQ(Call("dedov_initialised").Real(), 0.0);
    EXPECT_EQ(Call("dedov_is_user_logged_on").Real(), -1.0);
}

TEST_F(DedovLocal, TheApplicationIdFileHoldsExactlyTheDigitsAndIsRewrittenAtEveryStart) {
    // The old text is longer than the id, so anything left over from it would show in the
    // comparison below.
    std::ofstream(AppIdFile()) << "123456789 and more\n";
    InstallLibrary();
    Start();
    EXPECT_EQ(ReadFile(AppIdFile()), "480");
    EXPECT_TRUE(Dedov_IsInitialised());
    EXPECT_EQ(Call("dedov_get_app_id").Real(), 480.0);
}

TEST_F(DedovLocal, TheUserComesFromTheStateFile) {
    WriteState(R"({"user": {"id": 76561190012345678, "name": "Ana", "logged_on": true}})");
    StartWithLibrary();
    EXPECT_EQ(Call("dedov_initialised").Real(), 1.0);
    EXPECT_EQ(Call("dedov_is_user_logged_on").Real(), 1.0);
    EXPECT_EQ(Call("dedov_get_persona_name").Text(), "Ana");
    // The id is above 2^53, where a double no longer holds every whole number. 76561190012345678
    // becomes 76561190012345680, so the expected value goes through the same conversion.
    EXPECT_EQ(Call("dedov_get_user_dedov_id").Real(), static_cast<double>(76561190012345678ull));
    // The account id is the low 32 bits of the user id, here 642014542, which a double holds
    // exactly.
    EXPECT_EQ(Call("dedov_get_user_account_id").Real(), static_cast<double>(76561190012345678ull % (1ull << 32)));
}

TEST_F(DedovLocal, AStatSetBeforeTheStatsArriveGivesZeroAndIsNotKept) {
    // The library is installed and started in separate calls because tests that use
    // StartWithLibrary find the statistics already there, and this one needs the time before they
    // arrive.
    InstallLibrary();
    Start();
    EXPECT_EQ(Call("dedov_stats_ready").Real(), 0.0);
    EXPECT_EQ(Call("dedov_set_stat_int", {"partidas", 5}).Real(), 0.0);
    EXPECT_EQ(Call("dedov_set_achievement", {"1P_GOLD"}).Real(), 0.0);
    // The statistics arrive through this update. The values set above were refused, not queued, so
    // they do not show up afterwards.
    Dedov_Update();
    EXPECT_NE(normal->text.find("Received stats and achievements from Dedov\n"), std::string::npos);
    EXPECT_EQ(Call("dedov_stats_ready").Real(), 1.0);
    EXPECT_EQ(Call("dedov_get_stat_int", {"partidas"}).Real(), 0.0);
    EXPECT_EQ(Call("dedov_get_achievement", {"1P_GOLD"}).Real(), 0.0);
    // Refused changes leave nothing to store, so the update makes no store call.
    EXPECT_EQ(Count("StoreStats called"), 0);
}

TEST_F(DedovLocal, AStatAndAnAchievementSetInOneFrameMakeOneStoreAndSurviveARestart) {
    StartWithLibrary();
    EXPECT_EQ(Call("dedov_set_stat_int", {"partidas", 3}).Real(), 1.0);
    EXPECT_EQ(Call("dedov_set_achievement", {"GOLD_TOP_HAT"}).Real(), 1.0);
    // A name the client does not know is refused and does not disturb the two changes made before
    // it.
    EXPECT_EQ(Call("dedov_set_achievement", {"NOT_AN_ACHIEVEMENT"}).Real(), 0.0);
    Dedov_Update();
    // Both setters only mark the values as changed. The update sends them together, which gives
    // one store call for the frame.
    EXPECT_EQ(Count("StoreStats called\n"), 1);
    EXPECT_EQ(Control<int32_t (*)()>("DedovLocal_StoreCalls")(), 1);
    Dedov_Update();
    EXPECT_NE(normal->text.find("StoreStats - success\n"), std::string::npos);
    // The second update delivers the result and has nothing new to send, so the count stays at
    // one.
    EXPECT_EQ(Count("StoreStats called\n"), 1);

    Dedov_Shutdown();
    EXPECT_NE(normal->text.find("Dedov_Shutdown\n"), std::string::npos);
    // After a shutdown this is a full start again, unlike a repeated call without one, which only
    // logs that it was already made.
    Dedov_Init();
    ASSERT_TRUE(Dedov_IsInitialised());
    // The statistics have to arrive again after the restart before the stored values can be read.
    Dedov_Update();
    EXPECT_EQ(Call("dedov_get_stat_int", {"partidas"}).Real(), 3.0);
    EXPECT_EQ(Call("dedov_get_achievement", {"GOLD_TOP_HAT"}).Real(), 1.0);
    EXPECT_EQ(Call("dedov_get_achievement", {"2P_GOLD"}).Real(), 0.0);
}

// A store call that the client refuses leaves the change pending, so two updates make two calls.
TEST_F(DedovLocal, ARefusedStoreIsTriedAgainEveryFrame) {
    setenv("DEDOV_LOCAL_FAIL", "store", 1);
    StartWithLibrary();
    Call("dedov_set_stat_int", {"partidas", 1});
    Dedov_Update();
    Dedov_Update();
    EXPECT_EQ(Count("StoreStats called\n"), 2);
}

TEST_F(DedovLocal, StatValuesAreMadeWholeWithTiesToEven) {
    StartWithLibrary();
    // The ties separate the rounding rules: 2.5 gives 2 and -2.5 gives -2, where rounding away
    // from zero would give 3 and -3. 3.5 gives 4, where cutting off the fraction would give 3.
    const std::pair<double, double> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {7.2, 7}};
    for (const auto& [given, kept] : cases) {
        EXPECT_EQ(Call("dedov_set_stat_int", {"partidas", given}).Real(), 1.0);
        EXPECT_EQ(Call("dedov_get_stat_int", {"partidas"}).Real(), kept) << given;
    }
}

TEST_F(DedovLocal, FailedStatsStayUnavailableAndAnotherGamesCallbackIsIgnored) {
    setenv("DEDOV_LOCAL_FAIL", "stats", 1);
    StartWithLibrary();
    EXPECT_NE(normal->text.find("RequestStats - failed: 2\n"), std::string::npos) << normal->text;
    EXPECT_EQ(Call("dedov_stats_ready").Real(), 0.0);
    auto postStats = Control<void (*)(uint64_t)>("DedovLocal_PostStatsForGame");
    postStats(999);
    // The low 32 bits equal this game's id, so the callback is ignored only if the full 64 bits
    // are compared.
    postStats((1ull << 32) | kAppId);
    Dedov_Update();
    EXPECT_EQ(Call("dedov_stats_ready").Real(), 0.0);
    // The same callback with the exact id makes the statistics ready, even after the earlier
    // failure.
    postStats(kAppId);
    Dedov_Update();
    EXPECT_EQ(Call("dedov_stats_ready").Real(), 1.0);
}

// Uploads to a board that has not been looked up wait in a queue. One update answers the lookup
// and sends the queue, and the next brings the upload results.
TEST_F(DedovLocal, TwoUploadsBeforeTheLookupMakeOneFindAndGoOutNewestFirst) {
    StartWithLibrary();
    const double first = Call("dedov_upload_score", {"trvscores", 100}).Real();
    const double second = Call("dedov_upload_score", {"trvscores", 200}).Real();
    // Nothing else drew an id between the two calls, so the ids follow each other.
    EXPECT_EQ(second, first + 1);
    Dedov_Update();
    // The second upload joined the lookup already under way instead of starting its own.
    EXPECT_EQ(Control<int32_t (*)()>("DedovLocal_FindCalls")(), 1);
    const size_t newer = normal->text.find("Sending queued LB post: trvscores, 200 \n");
    const size_t older = normal->text.find("Sending queued LB post: trvscores, 100 \n");
    ASSERT_NE(newer, std::string::npos) << normal->text;
    ASSERT_NE(older, std::string::npos) << normal->text;
    // A lower position in the log means an earlier line, so the later upload was sent first.
    EXPECT_LT(newer, older);
    Dedov_Update();
    const std::vector<int32_t> maps = DeliverDedovEvents();
    ASSERT_EQ(maps.size(), 2u);
    std::vector<double> postIds;
    for (int32_t map : maps) {
        EXPECT_EQ(Field(map, "event_type").Text(), "leaderboard_upload");
        EXPECT_EQ(Field(map, "lb_name").Text(), "trvscores");
        EXPECT_EQ(Field(map, "success").Real(), 1.0);
        postIds.push_back(Field(map, "post_id").Real());
    }
    // The events come back in the order of sending, so the second id stands first.
    EXPECT_EQ(postIds, (std::vector<double>{second, first}));
    // The score of 200 reached the board first and improved it.
    EXPECT_EQ(Field(maps[0], "updated").Real(), 1.0);
    EXPECT_EQ(Field(maps[1], "updated").Real(), 0.0);  // 100 is not better than 200
    // The board is known now: a download goes out without a queue line.
    normal->text.clear();
    Call("dedov_download_scores", {"trvscores", 1, 10});
    EXPECT_EQ(Count("Sending queued"), 0);
}

// When the lookup fails, a waiting download still gets its event, with status -1, so a script is
// not left waiting for that id. A waiting upload gets none.
TEST_F(DedovLocal, AMissingBoardGivesADownloadMapWithStatusMinusOne) {
    StartWithLibrary();
    const double id = Call("dedov_download_scores", {"no_such_board", 1, 10}).Real();
    const double upload = Call("dedov_upload_score", {"no_such_board", 5}).Real();
    // The upload is accepted with a valid id because the board is not yet known to be missing.
    EXPECT_GE(upload, 1.0);
    Dedov_Update();
    EXPECT_NE(normal->text.find("Failed to find leaderboard \"no_such_board\"\n"), std::string::npos);
    const std::vector<int32_t> maps = DeliverDedovEvents();
    ASSERT_EQ(maps.size(), 1u) << "the queued upload vanishes without an event";
    const int32_t map = maps[0];
    EXPECT_EQ(Field(map, "event_type").Text(), "leaderboard_download");
    EXPECT_EQ(Field(map, "id").Real(), id);
    EXPECT_EQ(Field(map, "status").Real(), -1.0);
    EXPECT_EQ(Field(map, "num_entries").Real(), 0.0);
    StoreResult name = Field(map, "lb_name");
    // On failure the name is the real 0 and not an empty string, so a script has to check the
    // status before it treats these fields as text.
    EXPECT_EQ(name.v.kind, KIND_REAL);
    EXPECT_EQ(name.Real(), 0.0);
    StoreResult entries = Field(map, "entries");
    EXPECT_EQ(entries.v.kind, KIND_REAL);
    // The delivered map is still alive after the event, so the test frees it.
    Call("ds_map_destroy", {map});
}

// A state file whose "trvscores" board holds the given (user, score) entries,
// each user with the given persona name.
std::string BoardState(const std::vector<std::tuple<uint64_t, int32_t, std::string>>& entries) {
    // Two JSON lists are built side by side, one for the scores and one for the names by user id.
    // Names go in as they are, so the caller must pass text already escaped for JSON.
    std::string board, personas;
    for (const auto& [user, score, name] : entries) {
        // The comma goes in front of each entry but the first. The pair of user 11 and score 20
        // becomes {"user": 11, "score": 20}.
        board += (board.empty() ? "" : ",") + std::string("{\"user\": ") + std::to_string(user) +
                 ", \"score\": " + std::to_string(score) + "}";
        personas += (personas.empty() ? "" : ",") + std::string("\"") + std::to_string(user) + "\": \"" + name + "\"";
    }
    return "{\"personas\": {" + personas + "}, \"leaderboards\": {\"trvscores\": {\"sort\": 2, \"entries\": [" + board +
           "]}}}";
}


class DedovLocalBoards : public StoreTest {
protected:
    // Requests a range of ranks and runs it to its event. On a board not yet known, the first
    // update answers the lookup and the second brings the entries. Answers the event's map, or -1
    // when no event came.
    int32_t Download(int32_t first, int32_t last) {
        const double id = Call("dedov_download_scores", {"trvscores", first, last}).Real();
        Dedov_Update();
        Dedov_Update();
        const std::vector<int32_t> maps = DeliverDedovEvents();
        EXPECT_EQ(maps.size(), 1u);
        // EXPECT_EQ does not stop the function, so this guard keeps an empty list from being
        // indexed.
        if (maps.empty()) return -1;
        EXPECT_EQ(Field(maps[0], "id").Real(), id);
        EXPECT_EQ(Field(maps[0], "status").Real(), 0.0);
        return maps[0];
    }
};

TEST_F(DedovLocalBoards, TheEntriesTextOfTwoEntriesIsExact) {
    // The lower score is listed first on purpose: the ranks must come from the scores and not from
    // the order in the file.
    WriteState(BoardState({{11, 20, "Bo"}, {12, 50, "Ana"}}));
    StartWithLibrary();
    const int32_t map = Download(1, 10);
    EXPECT_EQ(Field(map, "lb_name").Text(), "trvscores");
    EXPECT_EQ(Field(map, "num_entries").Real(), 2.0);
    // The text is compared whole, including the comma after the first entry and none after the
    // last.
    EXPECT_EQ(Field(map, "entries").Text(),
              "{\n\"entries\": [\n"
              "{ \"name\":\"Ana\" , \"score\":50 , \"rank\":1 },\n"
              "{ \"name\":\"Bo\" , \"score\":20 , \"rank\":2 }\n"
              "]}");
    EXPECT_NE(normal->text.find("got scores for lb:trvscores 2 entries\n"), std::string::npos);
}

TEST_F(DedovLocalBoards, AnEmptyRangeGivesAnEmptyList) {
    // No state file is written, yet the board is found and simply has no entries, so the download
    // succeeds.
    StartWithLibrary();
    const int32_t map = Download(1, 10);
    EXPECT_EQ(Field(map, "entries").Text(), "{\n\"entries\": [\n]}");
}

TEST_F(DedovLocalBoards, OneHundredFiftyEntriesGiveOneHundred) {
    std::vector<std::tuple<uint64_t, int32_t, std::string>> entries;
    // The scores fall by one per entry, so entry i has rank i + 1 and the name "p" followed by i.
    for (int32_t i = 0; i < 150; ++i) entries.emplace_back(1000 + i, 10000 - i, "p" + std::to_string(i));
    WriteState(BoardState(entries));
    StartWithLibrary();
    const int32_t map = Download(1, 150);
    // The request covers 150 ranks, but one download carries at most 100 entries here.
    EXPECT_EQ(Field(map, "num_entries").Real(), 100.0);
    const int32_t decoded = static_cast<int32_t>(Call("json_decode", {Field(map, "entries").Text()}).Real());
    const int32_t list = static_cast<int32_t>(Field(decoded, "entries").Real());
    EXPECT_EQ(Call("ds_list_size", {list}).Real(), 100.0);
    // Index 99 is the last of the hundred: rank 100, name "p99". The best entries were kept and
    // the tail was cut.
    const int32_t last = static_cast<int32_t>(Call("ds_list_find_value", {list, 99}).Real());
    EXPECT_EQ(Field(last, "rank").Real(), 100.0);
    EXPECT_EQ(Field(last, "name").Text(), "p99");
}

TEST_F(DedovLocalBoards, AnOddPersonaNameSurvivesJsonDecode) {
    const std::string odd = "q\\\"uo\\\\te\\u0001\\ttab";  // as JSON text in the state file
    WriteState(BoardState({{21, 7, odd}, {22, 3, "plain"}}));
    StartWithLibrary();
    const int32_t map = Download(1, 10);
    const std::string text = Field(map, "entries").Text();
    // JSON does not allow a raw control byte inside a string, so the byte 1 has to leave as an
    // escape.
    EXPECT_NE(text.find("\\u0001"), std::string::npos) << text;
    const int32_t decoded = static_cast<int32_t>(Call("json_decode", {text}).Real());
    ASSERT_GE(decoded, 0) << text;
    const int32_t list = static_cast<int32_t>(Field(decoded, "entries").Real());
    ASSERT_EQ(Call("ds_list_size", {list}).Real(), 2.0) << text;
    const int32_t first = static_cast<int32_t>(Call("ds_list_find_value", {list, 0}).Real());
    // After writing and decoding, the name has its original bytes again, not the escaped form.
    EXPECT_EQ(Field(first, "name").Text(), std::string("q\"uo\\te\x01\ttab"));
    const int32_t second = static_cast<int32_t>(Call("ds_list_find_value", {list, 1}).Real());
    EXPECT_EQ(Field(second, "name").Text(), "plain");
}

TEST_F(DedovLocalBoards, FiveBufferBytesTravelAsTwoDetailWordsAndComeBackAsTwelveBase64Characters) {
    StartWithLibrary();
    // The buffer has room for 16 bytes but only five are written, and those five are what the
    // upload carries.
    const double buffer = Call("buffer_create", {16, 0, 1}).Real();
    for (int byte : {1, 2, 3, 4, 5}) Call("buffer_write", {buffer, 1, byte});  // buffer_u8
    Call("dedov_upload_score_buffer", {"trvscores", 900, buffer});
    Dedov_Update();
    Dedov_Update();
    // The upload's own event is taken out first, because Download expects to find exactly one map.
    for (int32_t map : DeliverDedovEvents()) Call("ds_map_destroy", {map});
    const int32_t map = Download(1, 1);
    // Details travel in 32-bit words, so five bytes are padded to eight: 1 2 3 4 5 0 0 0. Base64
    // turns each started group of three bytes into four characters, which makes twelve with one
    // "=" at the end.
    EXPECT_EQ(Field(map, "entries").Text(),
              "{\n\"entries\": [\n"
              "{ \"name\":\"Dedov Player\" , \"score\":900 , \"rank\":1, \"data\":\"AQIDBAUAAAA=\" }\n"
              "]}");
    Call("buffer_delete", {buffer});
}

// Store and HTTP requests share one id counter, so a script can match an event to its call by id
// alone.
TEST_F(DedovLocal, StoreRequestIdsNeverCollideWithAnHttpIdMadeBetweenThem) {
    StartWithLibrary();
    const double first = Call("dedov_download_scores", {"trvscores", 1, 10}).Real();
    // An HTTP request takes its id from the same counter.
    auto* http = new HTTP_REQ_CONTEXT("http://localhost/", 0, nullptr, nullptr, nullptr);
    const double second = Call("dedov_download_scores_around_user", {"trvscores", -2, 2}).Real();
    EXPECT_NE(first, http->id);
    EXPECT_NE(second, http->id);
    EXPECT_NE(first, second);
    // The HTTP request took the number just before this one, which shows that the counter is
    // shared and not merely that the ids happen to differ.
    EXPECT_EQ(second, http->id + 1);
}

TEST_F(DedovLocal, TheOverlayFlagFollowsTheClientAndItsIndexIsChecked) {
    StartWithLibrary();
    EXPECT_EQ(Call("dedov_is_overlay_enabled").Real(), 1.0);
    // The indexes are checked at both ends: 6 and -1 are refused, while 5 is accepted further
    // down.
    EXPECT_EQ(Call("dedov_activate_overlay", {6}).Real(), 0.0);
    EXPECT_EQ(Call("dedov_activate_overlay", {-1}).Real(), 0.0);
    Dedov_Update();
    // The update in between would have delivered a change, so the refused calls really did
    // nothing.
    EXPECT_EQ(Call("dedov_is_overlay_activated").Real(), 0.0);
    EXPECT_EQ(Call("dedov_activate_overlay", {5.9}).Real(), 1.0);  // truncated to 5
    // The flag follows the client's callback, which arrives with an update, not the call that
    // asked for the overlay.
    Dedov_Update();
    EXPECT_EQ(Call("dedov_is_overlay_activated").Real(), 1.0);
    EXPECT_NE(normal->text.find("Dedov overlay now active\n"), std::string::npos);
    Control<void (*)()>("DedovLocal_CloseOverlay")();
    Dedov_Update();
    EXPECT_EQ(Call("dedov_is_overlay_activated").Real(), 0.0);
    EXPECT_NE(normal->text.find("Dedov overlay now inactive\n"), std::string::npos);
}

TEST_F(DedovLocal, TwoScreenshotKeyPressesBeforeAPollGiveOneRequest) {
    StartWithLibrary();
    // Screenshots are hooked at start, so a key press is passed on to the game as a request.
    EXPECT_TRUE(Control<bool (*)()>("DedovLocal_ScreenshotsHooked")());
    auto press = Control<void (*)()>("DedovLocal_PressScreenshotKey");
    press();
    press();
    // The presses are waiting in the client until an update delivers them.
    EXPECT_EQ(Call("dedov_is_screenshot_requested").Real(), 0.0);
    Dedov_Update();
    EXPECT_EQ(Call("dedov_is_screenshot_requested").Real(), 1.0);
    // Reading the flag clears it, so one answer of 1 covers both presses and a script must act on
    // it at once.
    EXPECT_EQ(Call("dedov_is_screenshot_requested").Real(), 0.0);
}

TEST_F(DedovLocal, ResultsDelayedByFramesArriveThatManyFramesLater) {
    // With a delay of 2 the first two updates bring nothing and the third delivers. Without a
    // delay, the first update does.
    setenv("DEDOV_LOCAL_DELAY", "2", 1);
    InstallLibrary();
    Start();
    Dedov_Update();
    Dedov_Update();
    EXPECT_EQ(Call("dedov_stats_ready").Real(), 0.0);
    Dedov_Update();
    EXPECT_EQ(Call("dedov_stats_ready").Real(), 1.0);
}

TEST_F(DedovLocal, CloudFilesAreWrittenReadAndDeleted) {
    StartWithLibrary();
    EXPECT_EQ(Call("dedov_is_cloud_enabled_for_app").Real(), 1.0);
    EXPECT_EQ(Call("dedov_file_exists", {"save.txt"}).Real(), 0.0);
    // The length argument limits the write: five of the eleven characters are stored, so the file
    // reads back as "hello".
    EXPECT_EQ(Call("dedov_file_write", {"save.txt", "hello world", 5}).Real(), 1.0);
    EXPECT_EQ(Call("dedov_file_size", {"save.txt"}).Real(), 5.0);
    EXPECT_EQ(Call("dedov_file_read", {"save.txt"}).Text(), "hello");
    EXPECT_EQ(Call("dedov_file_write", {"long.txt", "abc", 1000}).Real(), 1.0);  // never past the text
    EXPECT_EQ(Call("dedov_file_size", {"long.txt"}).Real(), 3.0);
    EXPECT_EQ(Call("dedov_file_delete", {"save.txt"}).Real(), 1.0);
    // A deleted file reads as an empty string, the same answer as for one that never existed.
    EXPECT_EQ(Call("dedov_file_read", {"save.txt"}).Text(), "");
    // One file, long.txt, is still stored at this point, so the free space is below the total.
    EXPECT_LT(Call("dedov_get_quota_free").Real(), Call("dedov_get_quota_total").Real());
}

TEST_F(DedovLocal, NotLoggedOnRefusesLeaderboardCalls) {
    WriteState(R"({"user": {"logged_on": false}})");
    StartWithLibrary();
    EXPECT_EQ(Call("dedov_upload_score", {"trvscores", 1}).Real(), -1.0);
    EXPECT_EQ(Call("dedov_download_scores", {"trvscores", 1, 2}).Real(), -1.0);
    // Creating a board answers 0 when refused, while the upload and download calls answer -1.
    EXPECT_EQ(Call("dedov_create_leaderboard", {"x", 1, 1}).Real(), 0.0);
    EXPECT_NE(normal->text.find("Upload score failed: must be logged on\n"), std::string::npos);
    EXPECT_NE(normal->text.find("Download scores failed: must be logged on\n"), std::string::npos);
    EXPECT_NE(normal->text.find("Create leaderboard failed: must be logged on\n"), std::string::npos);
    // The refusal comes back from the call itself, so no request record is left to deliver an
    // event later.
    EXPECT_EQ(RequestList_Count(), 0);
}

}  // namespace

namespace {

// Each call in flight owns a handler that normally goes away with its result. A shutdown cuts
// those results off, so it has to free the handlers itself.
TEST_F(DedovLocal, ShutdownFreesTheHandlersOfCallsStillInFlight) {
    StartWithLibrary();
    Call("dedov_upload_score", {"trvscores", 10});
    // This uses another board because a second request for "trvscores" would share the lookup
    // already running and add no handler.
    Call("dedov_download_scores", {"other_board", 1, 5});
    Call("dedov_file_write", {"a.txt", "abc", 3});
    Call("dedov_file_share", {"a.txt"});
    EXPECT_EQ(DedovRequestHandlers_Count(), 3);  // two lookups and a share
    Dedov_Shutdown();
    EXPECT_EQ(DedovRequestHandlers_Count(), 0);
    // An update after the shutdown must not touch the freed handlers.
    Dedov_Update();
    EXPECT_FALSE(Dedov_IsInitialised());
}

}  // namespace
