// Cloud files, shares and workshop publishing with the stand-in library.
#include "StoreTestSupport.h"

#include "core/SaveArea.h"

namespace {

using DedovCloud = StoreTest;

TEST_F(DedovCloud, AReadOfAMissingFileSaysSoAndAnEmptyFileReadsAsNoText) {
    StartWithLibrary();
    // Clearing the log first lets the comparison below cover the read alone.
    normal->text.clear();
    EXPECT_EQ(Call("dedov_file_read", {"absent.txt"}).Text(), "");
    EXPECT_EQ(normal->text, "File read failed: file does not exist\n");
    EXPECT_EQ(Call("dedov_file_write", {"empty.txt", "", 0}).Real(), 1.0);
    normal->text.clear();
    StoreResult empty = Call("dedov_file_read", {"empty.txt"});
    EXPECT_EQ(empty.v.kind, KIND_STRING);
    EXPECT_EQ(empty.Text(), "");
    // Both reads answer an empty string. The log line is what tells a missing file from an empty
    // one.
    EXPECT_EQ(normal->text, "");
}

TEST_F(DedovCloud, ALocalFileIsWrittenFromTheSaveAreaAndAMissingOneIsNamed) {
    StartWithLibrary();
    EXPECT_EQ(Call("dedov_file_write_file", {"copy.txt", "/no/such/local.txt"}).Real(), 0.0);
    EXPECT_NE(normal->text.find("Failed to find local file /no/such/local.txt\n"), std::string::npos) << normal->text;
    TempFolder saveArea("store-save");
    // From here on the relative name "local.txt" is looked up in this folder.
    SaveArea_UseFolder(saveArea.Path());
    saveArea.Write("local.txt", std::string("local bytes"));
    EXPECT_EQ(Call("dedov_file_write_file", {"copy.txt", "local.txt"}).Real(), 1.0);
    EXPECT_EQ(Call("dedov_file_read", {"copy.txt"}).Text(), "local bytes");
}

TEST_F(DedovCloud, AShareNeedsTheFileAndReportsItsResult) {
    StartWithLibrary();
    EXPECT_EQ(Call("dedov_file_share", {"nothing.txt"}).Real(), 0.0);
    EXPECT_NE(normal->text.find("File share failed: \"nothing.txt\" does not exist, must write first\n"),
              std::string::npos);
    Call("dedov_file_write", {"a.txt", "abc", 3});
    EXPECT_EQ(Call("dedov_file_share", {"a.txt"}).Real(), 1.0);
    EXPECT_NE(normal->text.find("Uploading a.txt to cloud...\n"), std::string::npos);
    Dedov_Update();
    EXPECT_NE(normal->text.find("File share success\n"), std::string::npos);
    EXPECT_EQ(RequestList_Count(), 0) << "a share posts no event";
}

// Publishing runs in two steps, each finished by an update: first the file is shared, then the
// share's result sends the publish. The file must already be in cloud storage.
TEST_F(DedovCloud, APublishWithoutPreviewSharesOneFileThenPublishesAndRefusesASecondMeanwhile) {
    StartWithLibrary();
    EXPECT_EQ(Call("dedov_publish_workshop_file", {"level.dat", "", "Title", "Text"}).Real(), 0.0);
    EXPECT_NE(normal->text.find("Write file \"level.dat\" to remote storage first\n"), std::string::npos);
    Call("dedov_file_write", {"level.dat", "data", 4});
    EXPECT_EQ(Call("dedov_publish_workshop_file", {"level.dat", "", "Title", "Text"}).Real(), 1.0);
    // The first publish is still waiting for its share, so this one is refused and adds no second
    // share.
    EXPECT_EQ(Call("dedov_publish_workshop_file", {"level.dat", "", "Title", "Text"}).Real(), 0.0);
    EXPECT_NE(normal->text.find("Workshop publish already in progress...\n"), std::string::npos);
    Dedov_Update();
    EXPECT_EQ(Count("File share success\n"), 1);
    // The publish went out during the same update that delivered the share result.
    EXPECT_EQ(Control<int32_t (*)()>("DedovLocal_PublishCalls")(), 1);
    Dedov_Update();
    EXPECT_NE(normal->text.find("workshop publish success\n"), std::string::npos);
    // The success has ended the earlier publish, so a new one is accepted.
    EXPECT_EQ(Call("dedov_publish_workshop_file", {"level.dat", "", "Again", "Text"}).Real(), 1.0);
}

TEST_F(DedovCloud, AFailedShareEndsThePublishWithoutPublishing) {
    setenv("DEDOV_LOCAL_FAIL", "shares", 1);
    StartWithLibrary();
    Call("dedov_file_write", {"level.dat", "data", 4});
    Call("dedov_file_write", {"preview.png", "png", 3});
    EXPECT_EQ(Call("dedov_publish_workshop_file", {"level.dat", "preview.png", "T", "D"}).Real(), 1.0);
    Dedov_Update();
    Dedov_Update();
    // One line is for the level and one for the preview, as both are shared before a publish.
    EXPECT_EQ(Count("File share failed with error: 2\n"), 2);
    EXPECT_EQ(Control<int32_t (*)()>("DedovLocal_PublishCalls")(), 0);
    // A failed share also ends the publish in progress. Otherwise this call would be refused with
    // 0.
    EXPECT_EQ(Call("dedov_publish_workshop_file", {"level.dat", "preview.png", "T", "D"}).Real(), 1.0);
}

}  // namespace
