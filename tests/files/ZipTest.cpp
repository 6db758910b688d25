// zip_unzip: archives built here with libzip, extracted into a save area of
// the test's own.
#include "code/BuiltinFunctions.h"
#include "code/ErrorState.h"
#include "core/Console.h"
#include "core/ProcessExit.h"
#include "core/SaveArea.h"
#include "files/internal/ZipArchive.h"
#include "files/ZipFunctions.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "support/TempFolder.h"

#include "gtest/gtest.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A member: a name ending in '/' is a folder.
using Member = std::pair<std::string, std::string>;

// Each test runs on a fresh fixture: the temp folders exist before SetUp runs, so the save area
// can be pointed at one of them, and TearDown puts the global state back for the next test.
class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        Code_Function_FreeTable();
        RegisterZipFunctions();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        Process_SetExitHook([](int) {});
        SaveArea_UseFolder(saveArea.Path());
        // The captures sit in optionals so that they begin here and end at a chosen point in
        // TearDown, not with the fixture's own lifetime.
        console.emplace(g_NormalConsole);
        errors.emplace(g_ErrorConsole);
    }
    void TearDown() override {
        // Ends the captures in the reverse order of their start, before the other global state is
        // reset.
        errors.reset();
        console.reset();
        Builtin_SetBeingCalled(-1);
        Code_Function_FreeTable();
        Code_Error_ResetState();
        Process_SetExitHook(nullptr);
        SaveArea_Reset();
    }

    // Writes an archive with the members, in order, and answers its path.
    static std::string MakeArchive(const std::string& path, const std::vector<Member>& members) {
        int error = 0;
        // ZIP_CREATE makes the file when it is absent and ZIP_TRUNCATE drops what an existing one
        // holds, so the archive contains exactly the given members.
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const Member& member : members) {
            if (!member.first.empty() && member.first.back() == '/') {
                EXPECT_GE(zip_dir_add(archive, member.first.c_str(), ZIP_FL_ENC_UTF_8), 0);
                continue;
            }
            // The final 0 leaves ownership of the bytes with the caller. libzip keeps only a
            // pointer, so the members must stay alive and unchanged until zip_close.
            zip_source_t* source = zip_source_buffer(archive, member.second.data(), member.second.size(), 0);
            EXPECT_GE(zip_file_add(archive, member.first.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << member.first;
        }
        // libzip reads the sources and writes the file here; until this call nothing is on disk
        // for a test to extract.
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    // Gives the count zip_unzip returned, or -999 when the result is not a real. No test expects
    // that number, so a wrong kind of result fails the comparison. The real is read before the
    // value is released.
    double Unzip(const CallArg& archive, const CallArg& folder) {
        CTaggedValue result = TaggedValue_Undefined();
        CallBuiltinByName("zip_unzip", {archive, folder}, result);
        const double real = result.Kind() == KIND_REAL ? result.real : -999;
        TaggedValue_Release(&result);
        return real;
    }

    // Reads in binary so that bytes compare exactly, with no newline translation. The "<missing>"
    // marker tells an absent file from an empty one, which would give "".
    std::string Saved(const std::string& relative) const {
        std::ifstream in(saveArea.PathOf(relative), std::ios::binary);
        if (!in) return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TempFolder saveArea{"trv2-zipsave"};
    TempFolder elsewhere{"trv2-zipgame"};
    std::optional<CapturingConsole> console;
    std::optional<CapturingConsole> errors;
};

// The count is of archive entries: three files and the entry docs/ make 4. The folder docs/deep
// has no entry of its own, so it adds nothing, yet it must be created for b.bin.
TEST_F(ZipTest, ThreeFilesAndAFolderGiveThreeFilesAndTheCount4) {
    MakeArchive(saveArea.PathOf("pack.zip"),
                {{"docs/", ""}, {"readme.txt", "hello"}, {"docs/a.txt", std::string("a\0b", 3)}, {"docs/deep/b.bin", "bb"}});
    EXPECT_EQ(Unzip("pack.zip", "out"), 4);
    EXPECT_EQ(Saved("out/readme.txt"), "hello");
    EXPECT_EQ(Saved("out/docs/a.txt"), std::string("a\0b", 3));
    EXPECT_EQ(Saved("out/docs/deep/b.bin"), "bb");
    int files = 0;
    // The walk also yields the folders docs and docs/deep, hence the filter on regular files.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(saveArea.PathOf("out"))) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 3);
}

// Skipped entries still count, so the result is 4 with one file written. From safe/, both ../evil
// and ok/../../evil2 would land directly in the save area, which is where the test looks for them.
TEST_F(ZipTest, MembersThatLeaveTheTargetFolderAreSkipped) {
    MakeArchive(saveArea.PathOf("evil.zip"),
                {{"../evil", "x"}, {"ok/../../evil2", "x"}, {"good.txt", "fine"}, {"..\\evil3", "x"}});
    EXPECT_EQ(Unzip("evil.zip", "safe/"), 4);
    EXPECT_EQ(Saved("safe/good.txt"), "fine");
    EXPECT_FALSE(std::filesystem::exists(saveArea.PathOf("evil")));
    EXPECT_FALSE(std::filesystem::exists(saveArea.PathOf("evil2")));
    EXPECT_NE(console->text.find("UNZIP: Skipped the entry ../evil: its name leaves the target folder"),
              std::string::npos)
        << console->text;
}

TEST_F(ZipTest, MemberNamesAreCheckedForEveryWayOut) {
    // Two dots matter only as a whole path component: "a..b/c" and "..a" pass, while "a/../b" is
    // refused even though it would resolve inside the folder. A backslash separates components
    // just as a slash does.
    const std::pair<const char*, bool> cases[] = {
        {"a.txt", true},      {"a/b/c.txt", true},   {"a..b/c", true},     {"..a", true},  {"../a", false},
        {"a/../b", false},    {"a/..", false},       {"/etc/passwd", false}, {"\\x", false}, {"C:/x", false},
        {"a\\..\\b", false},  {"", false},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(Zip_IsSafeMemberName(name), safe) << name;
}

TEST_F(ZipTest, EmptyMembersAreNotWrittenButCounted) {
    MakeArchive(saveArea.PathOf("empty.zip"), {{"nothing.txt", ""}, {"some.txt", "s"}});
    // An empty folder name extracts straight into the save area, so some.txt is found at its root.
    // The count is 2 although only one file is written.
    EXPECT_EQ(Unzip("empty.zip", ""), 2);
    EXPECT_EQ(Saved("some.txt"), "s");
    EXPECT_EQ(Saved("nothing.txt"), "<missing>");
}

TEST_F(ZipTest, AMemberLargerThanTheBoundIsSkipped) {
    const std::string big(200000, 'z');
    MakeArchive(saveArea.PathOf("big.zip"), {{"big.bin", big}, {"small.bin", "tiny"}, {"edge.bin", std::string(1000, 'e')}});
    const std::string target = saveArea.PathOf("bounded");
    // Calls Zip_Extract directly because the bound is its third argument, which the script call
    // does not take. The bound is inclusive: edge.bin at exactly 1000 bytes is written, big.bin at
    // 200000 is not, and all three are counted.
    EXPECT_EQ(Zip_Extract(saveArea.PathOf("big.zip").c_str(), target.c_str(), 1000), 3);
    EXPECT_EQ(Saved("bounded/big.bin"), "<missing>");
    EXPECT_EQ(Saved("bounded/small.bin"), "tiny");
    EXPECT_EQ(Saved("bounded/edge.bin"), std::string(1000, 'e'));
    EXPECT_NE(console->text.find("UNZIP: Skipped the entry big.bin: it is larger than 1000 bytes"), std::string::npos)
        << console->text;
}

TEST_F(ZipTest, AMemberThatCannotBeReadIsSkippedNotWrittenEmpty) {
    const std::string path = saveArea.PathOf("locked.zip");
    // Both contents are named locals because libzip reads them only at zip_close; a temporary
    // would be gone by then.
    const std::string secret = "secret";
    const std::string open = "open";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    // The index returned by the add is what selects this one entry for encryption below, leaving
    // open.txt readable.
    const zip_int64_t locked =
        zip_file_add(archive, "locked.txt", zip_source_buffer(archive, secret.data(), secret.size(), 0), 0);
    zip_file_add(archive, "open.txt", zip_source_buffer(archive, open.data(), open.size(), 0), 0);
    // Fails when libzip was built without AES support. The archive is then discarded, which frees
    // it without writing a file, and the test is skipped instead of failed.
    if (zip_file_set_encryption(archive, static_cast<zip_uint64_t>(locked), ZIP_EM_AES_256, "pw") != 0) {
        zip_discard(archive);
        GTEST_SKIP() << "this libzip cannot encrypt";
    }
    ASSERT_EQ(zip_close(archive), 0);
    // No password is passed for the extraction, so the locked entry cannot be read; it still
    // counts towards the 2.
    EXPECT_EQ(Unzip("locked.zip", "out"), 2);
    EXPECT_EQ(Saved("out/open.txt"), "open");
    EXPECT_EQ(Saved("out/locked.txt"), "<missing>");
    EXPECT_NE(console->text.find("UNZIP: Skipped the entry locked.txt: it cannot be read"), std::string::npos)
        << console->text;
}

TEST_F(ZipTest, AnArchiveThatCannotBeOpenedGivesZeroAndALine) {
    EXPECT_EQ(Unzip("missing.zip", "out"), 0);
    EXPECT_NE(console->text.find("Unable to open " + saveArea.PathOf("missing.zip") + " for decompression"),
              std::string::npos)
        << console->text;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Unzip opens it.
    std::ofstream(saveArea.PathOf("junk.zip")) << "this is not an archive";
    EXPECT_EQ(Unzip("junk.zip", "out"), 0);
    // Covers both calls above: neither failed open may leave the target folder behind.
    EXPECT_FALSE(std::filesystem::exists(saveArea.PathOf("out")));
}

TEST_F(ZipTest, WrongArgumentsAreReported) {
    // A number stands where the archive name belongs. Getting 0 and not -999 also shows that the
    // result is a real.
    EXPECT_EQ(Unzip(1, "out"), 0);
    EXPECT_NE(errors->text.find("Wrong type of arguments to zip_unzip()"), std::string::npos) << errors->text;
    CTaggedValue result = TaggedValue_Undefined();
    // Goes round the Unzip helper, which always passes two arguments.
    CallBuiltinByName("zip_unzip", {"a.zip"}, result);
    EXPECT_EQ(result.real, 0);
    EXPECT_NE(errors->text.find("Wrong number of arguments to function or script."), std::string::npos);
}

}  // namespace
