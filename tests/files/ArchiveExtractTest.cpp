// Archive extraction: entries written into the target folder of the save area,
// their paths recorded in the caller's name slots, folders recorded but not
// written, and entries whose names would leave the folder skipped.
#include "FilesTestSupport.h"

#include "files/ArchiveExtract.h"

#include <map>

namespace {

// An archive held in memory: (name, bytes) in order.
class MemoryArchive final : public IArchiveReader {
public:
    int32_t EntryCount() override { return static_cast<int32_t>(Entries().size()); }
    // The pointer leads into the shared list, so it holds as long as the entries are not changed.
    const char* EntryName(int32_t index) override { return Entries()[static_cast<size_t>(index)].first.c_str(); }
    bool ReadEntry(int32_t index, std::vector<uint8_t>* bytes, bool* underflow) override {
        const std::string& data = Entries()[static_cast<size_t>(index)].second;
        bytes->assign(data.begin(), data.end());
        *underflow = false;
        return true;
    }

    // The list is static because the opener is a plain function that makes a new reader on each
    // call; a test fills the list before unpacking and the reader finds it here.
    static std::vector<std::pair<std::string, std::string>>& Entries() {
        static std::vector<std::pair<std::string, std::string>> entries;
        return entries;
    }
};

std::unique_ptr<IArchiveReader> OpenMemoryArchive(const char*) { return std::make_unique<MemoryArchive>(); }

class ArchiveExtractTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        // The archive has to exist as a file in the game folder, although its entries come from
        // memory and not from these bytes.
        WriteFile(Game("pack.zip"), "stand-in");
        Archive_SetOpener(&OpenMemoryArchive);
    }
    void TearDown() override {
        Archive_SetOpener(nullptr);
        // The entries outlive the reader objects, so they are emptied here to keep them out of the
        // next test.
        MemoryArchive::Entries().clear();
        FilesTest::TearDown();
    }

    // Every regular file under the temporary root, by path below it.
    std::map<std::string, std::string> FilesUnderRoot() const {
        std::map<std::string, std::string> files;
        const std::filesystem::path base = root.PathOf("");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(base)) {
            // Folders are left out, so an empty folder would not show up in a comparison; a stray
            // file anywhere under the root would.
            if (!entry.is_regular_file()) continue;
            files[std::filesystem::relative(entry.path(), base).string()] = ReadFile(entry.path().string()).value_or("");
        }
        return files;
    }
};

TEST_F(ArchiveExtractTest, EntriesLandInTheFolderAndCraftedNamesWriteNothingOutside) {
    const std::string longName(1100, 'n');
    MemoryArchive::Entries() = {
        {"a.txt", "alpha"},         {"dir/", ""},           {"dir/b.txt", "beta"},     {"../escape.txt", "x"},
        {"dir/../../up.txt", "x"},  {"/etc/abs.txt", "x"},  {"C:/drive.txt", "x"},     {"..\\back.txt", "x"},
        {longName, "x"},            {"dots..name.txt", "ok"},
    };
    constexpr int32_t kSlotSize = 64;
    // Three slots for ten entries. The filler is not zero, so a path recorded without its
    // terminating zero would show in the comparisons below.
    std::vector<char> names(3 * kSlotSize, '?');
    // The result counts the archive's entries, including the skipped ones and those beyond the
    // last name slot.
    EXPECT_EQ(UnzipArchive("pack.zip", "out", 3, kSlotSize, names.data()), 10);

    // The whole tree is compared, so a file written outside save/out fails the test wherever it
    // lands. Two dots inside a name are no step upwards, and "dots..name.txt" is written.
    EXPECT_EQ(FilesUnderRoot(), (std::map<std::string, std::string>{{"game/pack.zip", "stand-in"},
                                                                    {"save/out/a.txt", "alpha"},
                                                                    {"save/out/dir/b.txt", "beta"},
                                                                    {"save/out/dots..name.txt", "ok"}}));
    // Slot i starts at i x 64, and the recorded paths begin with the target folder, relative to
    // the save area.
    EXPECT_STREQ(names.data(), "out/a.txt");
    EXPECT_STREQ(names.data() + kSlotSize, "out/dir/");  // a folder: recorded, nothing written
    EXPECT_STREQ(names.data() + 2 * kSlotSize, "out/dir/b.txt");
    for (const char* skipped : {"../escape.txt", "dir/../../up.txt", "/etc/abs.txt", "C:/drive.txt", "..\\back.txt"})
        EXPECT_NE(normal.text.find(std::string("UNZIP: skipped the entry \"") + skipped), std::string::npos) << skipped;
    EXPECT_NE(normal.text.find("its path is too long"), std::string::npos);
}

TEST_F(ArchiveExtractTest, AnArchiveThatCannotBeOpenedGivesNoEntries) {
    // The opener ignores its path and would accept this one too, so the refusal has to come from
    // UnzipArchive itself.
    EXPECT_EQ(UnzipArchive("missing.zip", "out", 0, 0, nullptr), 0);
    EXPECT_NE(normal.text.find("Unable to open missing.zip for decompression"), std::string::npos);
    Archive_SetOpener(nullptr);
    // The file exists this time; with no opener set the answer is 0 entries as well. A null names
    // pointer goes with a slot count of 0.
    EXPECT_EQ(UnzipArchive("pack.zip", "out", 0, 0, nullptr), 0);
}

TEST_F(ArchiveExtractTest, EntryNamesThatStayInsideAreSafe) {
    struct Case {
        const char* name;
        bool safe;
    };
    // A ".." is refused when it is a whole part of the path, even in "a/..", which would lead no
    // further than the folder itself. Both slashes separate parts, and a leading slash, a drive
    // letter or an empty name is refused.
    const Case cases[] = {{"a", true},        {"a/b/c", true},  {"a..b", true},  {"..", false},  {"a/..", false},
                          {"a\\..\\b", false}, {"/a", false},    {"\\a", false},  {"", false},    {"D:x", false}};
    for (const Case& c : cases) EXPECT_EQ(Archive_EntryNameIsSafe(c.name), c.safe) << c.name;
    EXPECT_FALSE(Archive_EntryNameIsSafe(nullptr));
}

}  // namespace
