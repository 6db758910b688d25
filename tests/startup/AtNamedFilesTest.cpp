// Files named with '@' as a folder separator move into folders; unsafe names,
// hidden, read-only and special files stay where they are.
#include "StartupTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One file name and the path it should have after the move. The test walks the table three times:
// to write the files, to count the expected moves and to check the results.
struct MoveCase {
    const char* name;
    const char* endsAs;  // null: the file stays under its own name
};

// Only the first two rows move. "a@@b.txt" and "trailing@" would give an empty part, and the rows
// with "." or ".." as a part would name a place other than a plain subfolder.
const MoveCase kMoveCases[] = {
    {"levels@one@map.txt", "levels/one/map.txt"},
    {"a@b.txt", "a/b.txt"},
    {"plain.txt", nullptr},
    {"@leading.txt", nullptr},
    {"a@@b.txt", nullptr},
    {"trailing@", nullptr},
    {"..@escape.txt", nullptr},
    {"x@..@y.txt", nullptr},
    {"x@.@y.txt", nullptr},
    {".hidden@z.txt", nullptr},
};

// A file that can't be opened reads as the empty text. Since the tests write no empty file, a
// missing one shows up as a mismatch.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AtNamedFiles, MoveIntoFoldersOnlyWhenEveryPartIsSafe) {
    TempFolder work;
    TempFolder outside;  // a sibling folder: nothing may arrive in the parent
    for (const MoveCase& c : kMoveCases) work.Write(c.name, std::string("content of ") + c.name);

    int32_t expectedMoves = 0;
    for (const MoveCase& c : kMoveCases) expectedMoves += c.endsAs != nullptr ? 1 : 0;
    EXPECT_EQ(Runner_MoveAtNamedFiles(work.Path().c_str()), expectedMoves);

    for (const MoveCase& c : kMoveCases) {
        SCOPED_TRACE(c.name);
        if (c.endsAs != nullptr) {
            EXPECT_FALSE(fs::exists(work.PathOf(c.name)));
            EXPECT_EQ(ReadAll(work.PathOf(c.endsAs)), std::string("content of ") + c.name);
        } else {
            EXPECT_EQ(ReadAll(work.PathOf(c.name)), std::string("content of ") + c.name);
        }
    }
    const fs::path parent = fs::path(work.Path()).parent_path();
    EXPECT_FALSE(fs::exists(parent / "escape.txt"));
    EXPECT_FALSE(fs::exists(work.PathOf("y.txt")));
}

TEST(AtNamedFiles, ReadOnlyDirectoriesAndLinksStay) {
    TempFolder work;
    const std::string readOnly = work.Write("ro@file.txt", std::string("ro"));
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    ASSERT_TRUE(fs::create_directory(work.PathOf("dir@inner")));
    const std::string target = work.Write("target.txt", std::string("t"));
    // The link points at an ordinary writable file, so a check that followed links would take it
    // for one that may move.
    ASSERT_EQ(symlink(target.c_str(), work.PathOf("link@x.txt").c_str()), 0);

    EXPECT_EQ(Runner_MoveAtNamedFiles(work.Path().c_str()), 0);
    EXPECT_TRUE(fs::exists(readOnly));
    EXPECT_FALSE(fs::exists(work.PathOf("ro")));
    EXPECT_TRUE(fs::is_directory(work.PathOf("dir@inner")));
    EXPECT_TRUE(fs::is_symlink(work.PathOf("link@x.txt")));
    ASSERT_EQ(chmod(readOnly.c_str(), 0644), 0);
}

TEST(AtNamedFiles, AnExistingFileIsNeverReplaced) {
    TempFolder work;
    ASSERT_TRUE(fs::create_directory(work.PathOf("save")));
    work.Write("save/slot.dat", std::string("already there"));
    work.Write("save@slot.dat", std::string("newcomer"));

    // The result counts finished moves, so a file kept back by an occupied target adds nothing.
    EXPECT_EQ(Runner_MoveAtNamedFiles(work.Path().c_str()), 0);
    EXPECT_EQ(ReadAll(work.PathOf("save/slot.dat")), "already there");
    EXPECT_EQ(ReadAll(work.PathOf("save@slot.dat")), "newcomer");
}

TEST(AtNamedFiles, AMissingFolderMovesNothing) {
    EXPECT_EQ(Runner_MoveAtNamedFiles("/nonexistent/folder/for/the/test"), 0);
    // A null folder gives the same 0 as one that doesn't exist.
    EXPECT_EQ(Runner_MoveAtNamedFiles(nullptr), 0);
}

}  // namespace
