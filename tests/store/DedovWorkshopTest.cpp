// Workshop items with the stand-in library: subscriptions and their install
// folders, which open to the save rules only when they are safe to open, and
// UGC downloads whose destination goes through the save rules.
#include "StoreTestSupport.h"

#include "store/internal/DedovWorkshop.h"

namespace {

using DedovWorkshop = StoreTest;

// Wraps an id as an int64 argument, the kind the workshop built-ins demand, since a plain number
// would arrive as a real and be refused. The tests also use it for update and query handles.
CallArg ItemId(int64_t id) { return CallArg::Raw(KIND_INT64, id); }

TEST_F(DedovWorkshop, ASubscribedItemIsInstalledItsFolderOpensToSavingAndBothEventsArrive) {
    StartWithLibrary();
    const std::string itemFolder = folder.Path() + "/workshop/42";
    const double request = Call("dedov_ugc_subscribe_item", {ItemId(42)}).Real();
    EXPECT_GE(request, 0.0);
    Dedov_Update();
    // The log writes the item id in hexadecimal: 42 is 2a.
    EXPECT_NE(normal->text.find("DedovUGC - an item was installed (2a)\n"), std::string::npos) << normal->text;
    EXPECT_NE(normal->text.find("Workshop Item path: " + itemFolder + "\n"), std::string::npos) << normal->text;
    // The folder is opened as a prefix, so a file inside it passes the save rules without being
    // listed itself.
    EXPECT_TRUE(AllowList_ContainsPrefix(SaveAllowList, (itemFolder + "/level.dat").c_str()));
    const std::vector<int32_t> maps = DeliverDedovEvents();
    ASSERT_EQ(maps.size(), 2u);
    // The install event comes before the answer to the subscription, although the script only
    // asked for the latter.
    EXPECT_EQ(Field(maps[0], "event_type").Text(), "ugc_item_installed");
    StoreResult installed = Field(maps[0], "published_file_id");
    EXPECT_EQ(installed.v.kind, KIND_INT64);
    EXPECT_EQ(installed.v.i64, 42);
    EXPECT_EQ(Field(maps[1], "event_type").Text(), "ugc_subscribe_item");
    EXPECT_EQ(Field(maps[1], "id").Real(), request);
    EXPECT_EQ(Field(maps[1], "result").Real(), 1.0);

    EXPECT_EQ(Call("dedov_ugc_num_subscribed_items").Real(), 1.0);
    const double list = Call("ds_list_create").Real();
    EXPECT_EQ(Call("dedov_ugc_get_subscribed_items", {list}).Real(), 1.0);
    StoreResult first = Call("ds_list_find_value", {list, 0});
    EXPECT_EQ(first.v.kind, KIND_INT64);
    EXPECT_EQ(first.v.i64, 42);
    // A list that does not exist gives 0, the same as no items written.
    EXPECT_EQ(Call("dedov_ugc_get_subscribed_items", {-1}).Real(), 0.0);
    const double info = Call("ds_map_create").Real();
    EXPECT_EQ(Call("dedov_ugc_get_item_install_info", {ItemId(42), info}).Real(), 1.0);
    EXPECT_EQ(Field(static_cast<int32_t>(info), "folder").Text(), itemFolder);
    EXPECT_EQ(Call("dedov_ugc_get_item_install_info", {ItemId(43), info}).Real(), 0.0);
    // The failed query empties the map, so the folder of item 42 from the call before cannot be
    // mistaken for that of item 43.
    EXPECT_EQ(Call("ds_map_size", {info}).Real(), 0.0);
}

// Items already subscribed get their folders opened during the start itself, so a game can read
// them without subscribing again.
TEST_F(DedovWorkshop, ItemsSubscribedBeforeTheStartOpenTheirFoldersAtStart) {
    WriteState(R"({"subscribed": [7, 8]})");
    StartWithLibrary();
    EXPECT_NE(normal->text.find("Found 2 subscribed items\n"), std::string::npos) << normal->text;
    EXPECT_TRUE(AllowList_ContainsPrefix(SaveAllowList, (folder.Path() + "/workshop/7/a").c_str()));
    EXPECT_TRUE(AllowList_ContainsPrefix(SaveAllowList, (folder.Path() + "/workshop/8/a").c_str()));
    const double request = Call("dedov_ugc_unsubscribe_item", {ItemId(8)}).Real();
    Dedov_Update();
    const std::vector<int32_t> maps = DeliverDedovEvents();
    // The one event is for the unsubscription. The two items found at start open their folders
    // without posting an install event.
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(Field(maps[0], "event_type").Text(), "ugc_unsubscribe_item");
    EXPECT_EQ(Field(maps[0], "id").Real(), request);
    EXPECT_EQ(Call("dedov_ugc_num_subscribed_items").Real(), 1.0);
}

// The allow list works by prefix, so opening a folder opens everything under it. That is why the
// root, the home folder and paths of one or two short parts are refused. The check needs no
// running store, hence a plain TEST.
TEST(DedovWorkshopFolders, TheRootTheHomeFolderAndVeryShortPathsAreNeverOpened) {
    const char* home = std::getenv("HOME");
    // HOME can be unset, for example in a bare container, and the case then uses a fixed folder.
    const std::string homeFolder = home != nullptr ? home : "/root";
    // A relative path is refused however deep it is, and a slash at the end does not disguise the
    // home folder. The last row shows that an ordinary install folder passes.
    const std::pair<std::string, bool> cases[] = {
        {"", false},           {"/", false},          {"//", false},
        {"/tmp", false},       {"/a/b", false},       {"workshop/items/1", false},
        {homeFolder, false},   {homeFolder + "/", false}, {"/srv/games/workshop/42", true},
    };
    for (const auto& [path, allowed] : cases) EXPECT_EQ(DedovUGC_FolderMayBeOpened(path.c_str()), allowed) << path;
}

// The destination is checked before the request goes out, so a bad one is answered at once with -1
// and a log line. A good one is resolved in the save area.
TEST_F(DedovWorkshop, ADownloadLandsInTheSaveAreaAndRefusesAnEmptyOrOverlongDestination) {
    TempFolder saveArea("store-save");
    SaveArea_UseFolder(saveArea.Path());
    StartWithLibrary();
    Call("dedov_file_write", {"level.dat", "level bytes", 11});
    // The library gives the handle as unsigned, but built-ins take it as a signed int64, so it is
    // converted here.
    const auto handle = static_cast<int64_t>(Control<uint64_t (*)(const char*)>("DedovLocal_ShareHandle")("level.dat"));
    EXPECT_EQ(Call("dedov_ugc_download", {ItemId(handle), ""}).Real(), -1.0);
    EXPECT_EQ(Call("dedov_ugc_download", {ItemId(handle), std::string(1024, 'x')}).Real(), -1.0);
    EXPECT_EQ(Count("dedov_ugc_download: destination refused: "), 2);
    const double request = Call("dedov_ugc_download", {ItemId(handle), "got.dat"}).Real();
    EXPECT_GE(request, 0.0);
    Dedov_Update();
    const std::vector<int32_t> maps = DeliverDedovEvents();
    // The two refused calls started nothing, so only the third one has an event.
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(Field(maps[0], "event_type").Text(), "ugc_download");
    EXPECT_EQ(Field(maps[0], "id").Real(), request);
    EXPECT_EQ(Field(maps[0], "result").Real(), 1.0);
    EXPECT_EQ(Field(maps[0], "original_filename").Text(), "level.dat");
    // The event gives back the name as the script passed it, not the full path in the save area.
    EXPECT_EQ(Field(maps[0], "dest_filename").Text(), "got.dat");
    EXPECT_EQ(ReadFile(saveArea.Path() + "/got.dat"), "level bytes");
}

// Workshop calls draw from the same id counter as HTTP requests, so an id made in between differs
// from both.
TEST_F(DedovWorkshop, WorkshopRequestIdsNeverEqualAnHttpIdMadeBetweenThem) {
    StartWithLibrary();
    const double first = Call("dedov_ugc_subscribe_item", {ItemId(1)}).Real();
    auto* http = new HTTP_REQ_CONTEXT("http://localhost/", 0, nullptr, nullptr, nullptr);
    const double second = Call("dedov_ugc_subscribe_item", {ItemId(2)}).Real();
    EXPECT_NE(first, second);
    EXPECT_NE(first, http->id);
    EXPECT_NE(second, http->id);
}

}  // namespace

namespace {

// An array value whose first row holds the given cells.
CallArg FirstRow(std::initializer_list<CallArg> cells) {
    // The value starts as undefined and becomes an array with the first cell written to it.
    CTaggedValue array = TaggedValue_Undefined();
    int32_t column = 0;
    for (const CallArg& cell : cells) TaggedValue_WriteIndexed(&array, &cell.value(), column++);
    CallArg argument = CallArg::Of(array);
    // The local hold on the array is given up only after the argument has been made from it.
    TaggedValue_Release(&array);
    return argument;
}

// Follows one item through its life: create, start an update, set its fields, submit. Create and
// submit answer a request id and report through an event, while the steps between them answer
// directly.
TEST_F(DedovWorkshop, AnItemIsCreatedUpdatedAndSubmitted) {
    StartWithLibrary();
    const double create = Call("dedov_ugc_create_item", {kAppId, 0}).Real();
    Dedov_Update();
    std::vector<int32_t> maps = DeliverDedovEvents();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(Field(maps[0], "event_type").Text(), "ugc_create_item");
    EXPECT_EQ(Field(maps[0], "id").Real(), create);
    EXPECT_EQ(Field(maps[0], "result").Real(), 1.0);
    EXPECT_EQ(Field(maps[0], "legal_agreement_required").Real(), 0.0);
    StoreResult item = Field(maps[0], "published_file_id");
    ASSERT_EQ(item.v.kind, KIND_INT64);

    // The new item's id comes from the create event, so an update cannot start before that event
    // is delivered.
    StoreResult update = Call("dedov_ugc_start_item_update", {kAppId, ItemId(item.v.i64)});
    ASSERT_EQ(update.v.kind, KIND_INT64);
    ASSERT_GT(update.v.i64, 0);
    const CallArg handle = ItemId(update.v.i64);
    EXPECT_EQ(Call("dedov_ugc_set_item_title", {handle, "Level"}).Real(), 1.0);
    EXPECT_EQ(Call("dedov_ugc_set_item_description", {handle, "A level"}).Real(), 1.0);
    EXPECT_EQ(Call("dedov_ugc_set_item_visibility", {handle, 1}).Real(), 1.0);
    // Cells that are not strings are skipped. With none left there is nothing to set, and the call
    // answers 0.
    EXPECT_EQ(Call("dedov_ugc_set_item_tags", {handle, FirstRow({1, 2})}).Real(), 0.0) << "no string cell";
    // The number 3 is dropped from the middle, so the submitted item ends up with "maps,hard".
    EXPECT_EQ(Call("dedov_ugc_set_item_tags", {handle, FirstRow({"maps", 3, "hard"})}).Real(), 1.0);
    // The folder is looked for before the client is asked, so a missing one is named in the log
    // and the update stays usable.
    EXPECT_EQ(Call("dedov_ugc_set_item_content", {handle, "no_such_folder"}).Real(), 0.0);
    EXPECT_NE(normal->text.find("ERROR:failed to find content directory no_such_folder\n"), std::string::npos);
    EXPECT_EQ(Call("dedov_ugc_set_item_preview", {handle, "no_such.png"}).Real(), 0.0);
    EXPECT_NE(normal->text.find("ERROR:failed to find preview file no_such.png\n"), std::string::npos);
    const double progress = Call("ds_map_create").Real();
    EXPECT_EQ(Call("dedov_ugc_get_item_update_progress", {handle, progress}).Real(), 1.0);
    EXPECT_EQ(Field(static_cast<int32_t>(progress), "status_string").Text(), "PreparingConfig");
    // Without a valid map the call still answers 1, so its answer does not prove that anything was
    // written for the script.
    EXPECT_EQ(Call("dedov_ugc_get_item_update_progress", {handle, -1}).Real(), 1.0);

    const double submit = Call("dedov_ugc_submit_item_update", {handle, "first"}).Real();
    EXPECT_NE(submit, create);
    Dedov_Update();
    maps = DeliverDedovEvents();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(Field(maps[0], "event_type").Text(), "ugc_update_item");
    EXPECT_EQ(Field(maps[0], "id").Real(), submit);
    EXPECT_EQ(Field(maps[0], "result").Real(), 1.0);
    EXPECT_STREQ(Control<const char* (*)(uint64_t)>("DedovLocal_ItemTags")(static_cast<uint64_t>(item.v.i64)),
                 "maps,hard");
    // The handle can still be asked for progress after the submission, and the status has moved
    // on.
    EXPECT_EQ(Call("dedov_ugc_get_item_update_progress", {handle, progress}).Real(), 1.0);
    EXPECT_EQ(Field(static_cast<int32_t>(progress), "status_string").Text(), "CommittingChanges");
}

TEST_F(DedovWorkshop, AContentFolderAndPreviewAreFoundInTheSaveArea) {
    TempFolder saveArea("store-save");
    SaveArea_UseFolder(saveArea.Path());
    // The content has to be a folder and the preview a file. Both are named relative to the save
    // area in the calls below.
    std::filesystem::create_directories(saveArea.Path() + "/content");
    saveArea.Write("preview.png", std::string("png"));
    StartWithLibrary();
    Call("dedov_ugc_create_item", {kAppId, 0});
    Dedov_Update();
    const std::vector<int32_t> maps = DeliverDedovEvents();
    ASSERT_EQ(maps.size(), 1u);
    StoreResult item = Field(maps[0], "published_file_id");
    StoreResult update = Call("dedov_ugc_start_item_update", {kAppId, ItemId(item.v.i64)});
    EXPECT_EQ(Call("dedov_ugc_set_item_content", {ItemId(update.v.i64), "content"}).Real(), 1.0);
    EXPECT_NE(normal->text.find("SetItemContent result=1\n"), std::string::npos) << normal->text;
    EXPECT_EQ(Call("dedov_ugc_set_item_preview", {ItemId(update.v.i64), "preview.png"}).Real(), 1.0);
    EXPECT_NE(normal->text.find("SetItemPreview result=1\n"), std::string::npos) << normal->text;
}

}  // namespace

namespace {

class DedovWorkshopQueries : public StoreTest {
protected:
    // A new item with its title and one tag, submitted; answers its id.
    int64_t MakeItem(const char* title, const char* tag) {
        // Creates the item, takes its id from the event, then sets and submits an update. It runs
        // its own updates and deliveries, so call it before making the requests a test wants to
        // observe.
        Call("dedov_ugc_create_item", {kAppId, 0});
        Dedov_Update();
        const std::vector<int32_t> created = DeliverDedovEvents();
        EXPECT_EQ(created.size(), 1u);
        // The check above does not stop the function, so this return keeps an empty list from
        // being indexed.
        if (created.empty()) return -1;
        StoreResult item = Field(created[0], "published_file_id");
        StoreResult update = Call("dedov_ugc_start_item_update", {kAppId, ItemId(item.v.i64)});
        Call("dedov_ugc_set_item_title", {ItemId(update.v.i64), title});
        Call("dedov_ugc_set_item_tags", {ItemId(update.v.i64), FirstRow({tag})});
        Call("dedov_ugc_submit_item_update", {ItemId(update.v.i64), "made"});
        Dedov_Update();
        // The submission's event is taken out here, so the next delivery holds only what the test
        // itself requested.
        DeliverDedovEvents();
        return item.v.i64;
    }
};

TEST_F(DedovWorkshopQueries, AQueryOfThreeWhoseSecondResultFailsListsTwoItems) {
    StartWithLibrary();
    MakeItem("Alpha", "maps");
    MakeItem("Beta", "maps");
    MakeItem("Gamma", "maps");
    // This item has another tag, so the query must leave it out of both the results and the total.
    MakeItem("Delta", "skins");
    StoreResult query = Call("dedov_ugc_create_query_all", {0, 0, 1});
    ASSERT_EQ(query.v.kind, KIND_INT64);
    EXPECT_EQ(Call("dedov_ugc_query_add_required_tag", {ItemId(query.v.i64), "maps"}).Real(), 1.0);
    // Results are counted from 0, so index 1 makes Beta the one that cannot be read.
    Control<void (*)(int32_t)>("DedovLocal_FailQueryResult")(1);
    const double request = Call("dedov_ugc_send_query", {ItemId(query.v.i64)}).Real();
    Dedov_Update();
    const std::vector<int32_t> maps = DeliverDedovEvents();
    ASSERT_EQ(maps.size(), 1u);
    const int32_t map = maps[0];
    EXPECT_EQ(Field(map, "event_type").Text(), "ugc_query");
    EXPECT_EQ(Field(map, "id").Real(), request);
    EXPECT_EQ(Field(map, "result").Real(), 1.0);
    // The count is what the client reported, and the list holds what could be read: three against
    // two. A script should take its loop bound from the list's size.
    EXPECT_EQ(Field(map, "num_results").Real(), 3.0);
    EXPECT_EQ(Field(map, "total_matching").Real(), 3.0);
    const double list = Field(map, "results_list").Real();
    ASSERT_EQ(Call("ds_list_size", {list}).Real(), 2.0);
    const int32_t first = static_cast<int32_t>(Call("ds_list_find_value", {list, 0}).Real());
    const int32_t second = static_cast<int32_t>(Call("ds_list_find_value", {list, 1}).Real());
    EXPECT_EQ(Field(first, "title").Text(), "Alpha");
    EXPECT_EQ(Field(second, "title").Text(), "Gamma");
    EXPECT_EQ(Field(first, "tags").Text(), "maps");
    // The query was released once its results were read.
    EXPECT_EQ(Call("dedov_ugc_query_set_search_text", {ItemId(query.v.i64), "x"}).Real(), 0.0);
}

TEST_F(DedovWorkshopQueries, ItemDetailsCarryTheDetailKeysOnlyWhenFound) {
    WriteState(R"({"user": {"id": 76561190012345678}})");
    StartWithLibrary();
    const int64_t item = MakeItem("Alpha", "maps");
    const double found = Call("dedov_ugc_request_item_details", {ItemId(item), 60}).Real();
    // No item has this id, so the request is accepted but its result reports a failure.
    const double missing = Call("dedov_ugc_request_item_details", {ItemId(item + 1000), 60}).Real();
    Dedov_Update();
    const std::vector<int32_t> maps = DeliverDedovEvents();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(Field(maps[0], "event_type").Text(), "ugc_item_details");
    EXPECT_EQ(Field(maps[0], "id").Real(), found);
    EXPECT_EQ(Field(maps[0], "result").Real(), 1.0);
    EXPECT_EQ(Field(maps[0], "title").Text(), "Alpha");
    EXPECT_EQ(Field(maps[0], "account_id_owner").Real(), static_cast<double>(76561190012345678ull % (1ull << 32)));
    // One half has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(Field(maps[0], "score").Real(), 0.5);
    EXPECT_EQ(Field(maps[1], "id").Real(), missing);
    EXPECT_EQ(Field(maps[1], "result").Real(), 2.0);
    // On failure the detail keys are missing altogether, not present with empty values, so a
    // script has to check the result first.
    EXPECT_EQ(Call("ds_map_exists", {maps[1], "title"}).Real(), 0.0);
}

TEST_F(DedovWorkshopQueries, TotalOnlyQueriesListNothing) {
    StartWithLibrary();
    MakeItem("Alpha", "maps");
    StoreResult query = Call("dedov_ugc_create_query_user", {0, 0, 0, 1});
    EXPECT_EQ(Call("dedov_ugc_query_set_return_total_only", {ItemId(query.v.i64), 1}).Real(), 1.0);
    Call("dedov_ugc_send_query", {ItemId(query.v.i64)});
    Dedov_Update();
    const std::vector<int32_t> maps = DeliverDedovEvents();
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(Field(maps[0], "num_results").Real(), 0.0);
    EXPECT_EQ(Field(maps[0], "total_matching").Real(), 1.0);
    // A query for the total alone has no list key at all, so a script must test for the key before
    // reading it.
    EXPECT_EQ(Call("ds_map_exists", {maps[0], "results_list"}).Real(), 0.0);
}

}  // namespace
