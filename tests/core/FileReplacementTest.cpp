// Replacement writes: the new contents reach the final name whole or not at
// all. Failures are made at every step through the writer's seam and, for the
// write itself, by a real full tmpfs.
#include "core/FileReplacement.h"
#include "support/FullDisk.h"
#include "support/TempFolder.h"

#include "gtest/gtest.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

class FileReplacementTest : public ::testing::Test {
protected:
    // The fault hook is installed through a free function and outlives any one test object, so it
    // is cleared here even when a test ends early. Otherwise the next test's writes would fail for
    // no visible reason.
    void TearDown() override { FileReplacement_SetFault(nullptr); }

    std::string Put(const std::string& name, const std::string& bytes) { return folder.Write(name, bytes); }
    // lstat does not follow a link, so the mode is that of the name itself. The mask drops the
    // file type and keeps the permission bits. A file that cannot be examined gives 0, which does
    // not match the 0600 expected below.
    static mode_t ModeOf(const std::string& path) {
        struct stat info;
        return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    TempFolder folder{"replacement"};
};

TEST_F(FileReplacementTest, ANewFileIsCreatedAndAnOldOneReplacedKeepingItsMode) {
    const std::string created = folder.PathOf("new.dat");
    EXPECT_EQ(FileReplacement_WriteWhole(created.c_str(), "abc", 3), "");
    EXPECT_EQ(FullDisk_ReadFile(created), "abc");

    const std::string old = Put("old.dat", "the old contents, longer than the new");
    // 0600 differs from the 0644 a new file commonly gets, so a replacement that took default
    // permissions instead of the old file's would be caught.
    ASSERT_EQ(chmod(old.c_str(), 0600), 0);
    EXPECT_EQ(FileReplacement_WriteWhole(old.c_str(), "new", 3), "");
    EXPECT_EQ(FullDisk_ReadFile(old), "new") << "nothing of the longer old file is left";
    EXPECT_EQ(ModeOf(old), 0600u) << "the old file's mode is kept";
    // A null pointer is accepted together with size 0; the file is still replaced and ends up with
    // no bytes.
    EXPECT_EQ(FileReplacement_WriteWhole(old.c_str(), nullptr, 0), "");
    EXPECT_EQ(FullDisk_ReadFile(old), "") << "empty contents are contents too";
    EXPECT_EQ(FullDisk_Leftovers(folder.Path()), std::vector<std::string>{});
}

// One row of the fault table: the step that fails, the errno it fails with and the words the
// message must contain.
struct StepFault {
    FileReplacementStep step;
    int error;
    const char* told;  // the step's words in the message
};

// The hook is a plain function pointer and can carry no state of its own, so the step and error to
// inject travel through these two globals. Both are set before the hook is installed.
FileReplacementStep g_FailingStep;
int g_FailingError;
// A return of 0 lets the step go ahead; any other value is taken as the errno of its failure.
int FailAtStep(FileReplacementStep step, const char*) { return step == g_FailingStep ? g_FailingError : 0; }

TEST_F(FileReplacementTest, AFailureAtAnyStepKeepsTheOldFileAndRemovesTheTemporaryOne) {
    // Write is listed with three errors to show that the reason comes from the error and not from
    // fixed text. At the Rename row the temporary file is already complete, yet it must be removed
    // like the others.
    const StepFault faults[] = {
        {FileReplacementStep::Create, EACCES, "cannot create the temporary file"},
        {FileReplacementStep::Write, ENOSPC, "writing failed"},
        {FileReplacementStep::Write, EDQUOT, "writing failed"},
        {FileReplacementStep::Write, EIO, "writing failed"},
        {FileReplacementStep::Sync, EIO, "flushing to the disk failed"},
        {FileReplacementStep::Close, EIO, "closing failed"},
        {FileReplacementStep::Rename, EXDEV, "putting the new file in place failed"},
    };
    const std::string old = Put("save.dat", "1 2 3\r\nthe last good copy\r\n");
    for (const StepFault& fault : faults) {
        // The rows share the same checks, so this text tells which row a failed expectation
        // belongs to.
        const std::string context = std::string(fault.told) + " / " + std::strerror(fault.error);
        g_FailingStep = fault.step;
        g_FailingError = fault.error;
        FileReplacement_SetFault(&FailAtStep);
        const std::string failure = FileReplacement_WriteWhole(old.c_str(), "9 9 9\r\n", 7);
        // The hook is active for this one write only and is gone before the checks read the
        // folder.
        FileReplacement_SetFault(nullptr);
        // The message has three parts: file name, step and system reason. On Linux the ENOSPC row
        // ends in "save.dat: writing failed: No space left on device".
        EXPECT_EQ(failure, old + ": " + fault.told + ": " + std::strerror(fault.error)) << context;
        EXPECT_EQ(FullDisk_ReadFile(old), "1 2 3\r\nthe last good copy\r\n") << context;
        EXPECT_EQ(FullDisk_Leftovers(folder.Path()), std::vector<std::string>{}) << context;
    }
}

// Here the kernel itself refuses the bytes, which checks that a real short disk takes the same
// path as the injected ENOSPC.
TEST_F(FileReplacementTest, ARealFullDiskKeepsTheOldFileAndSaysWhy) {
    const std::string disk = folder.PathOf("disk");
    std::filesystem::create_directory(disk);
    MountedTmpfs small(disk, 64 * 1024);
    // Mounting commonly needs privileges that a test run may not have, so a refused mount skips
    // the test and does not fail it.
    if (!small.Mounted()) GTEST_SKIP() << "no tmpfs here (" << small.Refusal() << "); the injected steps cover it";
    const std::string file = disk + "/save.dat";
    ASSERT_EQ(FileReplacement_WriteWhole(file.c_str(), "good", 4), "");
    // The disk is filled only after the good copy is in place, so there is an old file to lose
    // when the next write runs out of room.
    small.Fill();
    // 16 KiB is a quarter of the 64 KiB mount: too much while the disk is full, but it fits once
    // the filler is gone.
    const std::string big(16 * 1024, 'x');
    const std::string failure = FileReplacement_WriteWhole(file.c_str(), big.data(), big.size());
    EXPECT_EQ(failure, file + ": writing failed: " + std::strerror(ENOSPC));
    EXPECT_EQ(FullDisk_ReadFile(file), "good");
    EXPECT_EQ(FullDisk_Leftovers(disk), std::vector<std::string>{});
    small.Empty();
    // The same write now succeeds, so the failed attempt left nothing behind that blocks a later
    // one.
    EXPECT_EQ(FileReplacement_WriteWhole(file.c_str(), big.data(), big.size()), "");
    EXPECT_EQ(FullDisk_ReadFile(file), big);
}

TEST_F(FileReplacementTest, ANameThatIsNotARegularFileIsRefusedAndLeftAlone) {
    const std::string outside = Put("outside.txt", "not the game's");
    const std::string link = folder.PathOf("link.dat");
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
    // Opening a pipe for writing normally blocks until a reader comes. A writer that opened the
    // name before looking at its kind would hang here.
    const std::string fifo = folder.PathOf("pipe.dat");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string inner = folder.PathOf("folder.dat");
    std::filesystem::create_directory(inner);
    const struct {
        std::string path;
        // The words for the kind as they must appear in the message, article included.
        const char* kind;
    } cases[] = {{link, "a symbolic link"}, {fifo, "a named pipe"}, {inner, "a folder"}, {"/dev/null", "a device"}};
    for (const auto& c : cases) {
        const std::string failure = FileReplacement_WriteWhole(c.path.c_str(), "x", 1);
        EXPECT_EQ(failure, c.path + ": refused, it is " + c.kind + " and not a regular file; nothing was written");
    }
    EXPECT_EQ(FullDisk_ReadFile(outside), "not the game's") << "the link's target is untouched";
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_empty(inner));
    EXPECT_EQ(FullDisk_Leftovers(folder.Path()), std::vector<std::string>{});
}

TEST_F(FileReplacementTest, AMissingFolderOrNameIsAFailureNamingTheFile) {
    // None of the folders in between exist, and the writer must not make them: the temporary file
    // cannot be created and the reason is ENOENT.
    const std::string missing = folder.PathOf("no/such/folder/x.dat");
    EXPECT_EQ(FileReplacement_WriteWhole(missing.c_str(), "x", 1),
              missing + ": cannot create the temporary file: " + std::strerror(ENOENT));
    // The message starts with the file name, which is empty here, so it begins with the colon.
    EXPECT_EQ(FileReplacement_WriteWhole("", "x", 1), ": no file name: " + std::string(std::strerror(EINVAL)));
}

TEST_F(FileReplacementTest, AStreamFillsTheNewFileWhichAppearsOnlyAtTheCommit) {
    const std::string file = Put("log.txt", "old");
    {
        FileReplacement replacement(file.c_str());
        std::FILE* stream = FileReplacement_OpenStream(replacement);
        ASSERT_NE(stream, nullptr);
        // 2.5 printed with %10.4f is "2.5000", six characters, padded on the left with four spaces
        // to a width of ten. That gives the "    2.5000|text" expected after the commit.
        std::fprintf(stream, "%10.4f|%s", 2.5, "text");
        // The text may still sit in the stream's buffer until fclose hands it on, so the stream is
        // closed before the commit.
        ASSERT_EQ(std::fclose(stream), 0);
        EXPECT_EQ(FullDisk_ReadFile(file), "old") << "nothing reaches the name before the commit";
        EXPECT_TRUE(replacement.Commit()) << replacement.Failure();
    }
    EXPECT_EQ(FullDisk_ReadFile(file), "    2.5000|text");
    {
        // This replacement leaves its scope without Commit, so its destruction has to discard the
        // finished temporary file.
        FileReplacement abandoned(file.c_str());
        std::FILE* stream = FileReplacement_OpenStream(abandoned);
        std::fputs("never committed", stream);
        std::fclose(stream);
    }
    EXPECT_EQ(FullDisk_ReadFile(file), "    2.5000|text") << "a replacement dropped without its commit changes nothing";
    EXPECT_EQ(FullDisk_Leftovers(folder.Path()), std::vector<std::string>{});
}

TEST_F(FileReplacementTest, AStreamWhoseWritesFailMakesTheCloseFailAndKeepsTheOldFile) {
    const std::string file = Put("log.txt", "old");
    FileReplacement replacement(file.c_str());
    std::FILE* stream = FileReplacement_OpenStream(replacement);
    ASSERT_NE(stream, nullptr);
    // Four bytes fit in the stream's buffer, so no write is attempted yet; the failure first shows
    // when fclose flushes them.
    std::fputs("lost", stream);
    {
        // The full disk lasts only for the close. The commit below runs after it has ended and
        // must still fail, so the replacement has to remember the earlier write error.
        InjectedFullDisk full;
        EXPECT_NE(std::fclose(stream), 0);
    }
    EXPECT_FALSE(replacement.Commit());
    EXPECT_EQ(replacement.Failure(), file + ": writing failed: " + std::strerror(ENOSPC));
    EXPECT_EQ(FullDisk_ReadFile(file), "old");
    EXPECT_EQ(FullDisk_Leftovers(folder.Path()), std::vector<std::string>{});
}

}  // namespace
