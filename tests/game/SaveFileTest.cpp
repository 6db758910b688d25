// The game's save file "trv2.dat": 160 scrambled lines written from the
// globals and read back into them; a short or damaged file changes nothing
// and says so on the console, keeping the damaged file beside (or, when it
// cannot be copied aside, in place: nothing is saved over it). A link, a pipe
// or a folder in place of the file is neither read nor written.
#include "GameUnitFixture.h"
#include "support/MountedTmpfs.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace fwl;

// Writes the settings and score table to the save file, reads them back and checks what happens
// when the file is absent, damaged or not a plain file. Tests usually fill the globals, save,
// overwrite the globals with other values and load, so a load that did nothing would show.
// Snapshot turns the globals into one text for comparison, and the line helpers read or replace
// the file on disk. Load and Save are linked: after a damaged file that could not be copied aside,
// a later Save must leave it alone until a Load has managed the copy.
struct ScoreRow {
    const char* name;
    double score;
};

class SaveFileTest : public GameUnitTest {
protected:
    void SetSettings(double flag, double music, double sound, double firstKey) {
        Global(global::idioma) = flag;
        Global(global::switchControles) = flag;
        // Kept opposite to the other two flags, so a mix-up between them on loading changes the
        // snapshot.
        Global(global::controles) = 1 - flag;
        Global(global::volMusica) = music;
        Global(global::volSonido) = sound;
        // The thirteen key slots follow one another, and consecutive values make a shifted or
        // swapped key visible.
        for (int k = 0; k < 13; ++k) Global(global::teclaPausa + k) = firstKey + k;
    }
    void SetTable(const std::vector<ScoreRow>& rows) {
        for (int i = 0; i < 10; ++i) {
            // The given rows repeat until all ten places are filled: with three rows, place 3
            // takes row 0 again. The list must not be empty, since its size is the divisor.
            const ScoreRow& row = rows[static_cast<size_t>(i) % rows.size()];
            Global(global::puntuaciones).Element(i, 0) = row.name;
            Global(global::puntuaciones).Element(i, 1) = row.score;
        }
    }
    void Save() { RunScript(fwl_Script_PlindoEncrypt_save, Spawn()); }
    // The calling instance is handed back because the script also writes to it: the last filler
    // read stays in its nada slot.
    CLiveInstance* Load() {
        CLiveInstance* loader = Spawn();
        RunScript(fwl_Script_PlindoEncrypt_load, loader);
        return loader;
    }

    std::string FilePath() const { return saves.PathOf("trv2.dat"); }
    std::vector<std::string> FileLines() const {
        std::ifstream in(FilePath(), std::ios::binary);
        std::vector<std::string> lines;
        // Only the newline is stripped, so each line keeps its carriage return, and the newline
        // that ends the file adds no empty line.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::vector<std::string> DamagedCopyLines() const { return LinesOf(FilePath() + ".damaged"); }
    static std::vector<std::string> LinesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static std::string BytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteLines(const std::vector<std::string>& lines) const {
        std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
        // Adds the newline alone. Lines read by FileLines still carry their carriage return, and
        // hand-made ones must bring their own.
        for (const std::string& line : lines) out << line << "\n";
    }
    // The settings as one comparable text.
    std::string Snapshot() {
        // The stream prints six significant digits, so 125000 and 999999 appear in full but
        // 123456789 would become 1.23457e+08. That is why the test of large scores compares the
        // values directly.
        std::ostringstream text;
        for (int slot : {global::idioma, global::switchControles, global::controles, global::volMusica,
                         global::volSonido}) {
            text << Global(slot).Real() << ' ';
        }
        for (int k = 0; k < 13; ++k) text << Global(global::teclaPausa + k).Real() << ' ';
        for (int i = 0; i < 10; ++i) {
            text << '[' << Global(global::puntuaciones).At(i, 0).Text() << ' '
                 << Global(global::puntuaciones).At(i, 1).Real() << ']';
        }
        return text.str();
    }
};

TEST_F(SaveFileTest, SavingAndLoadingGivesBackEverySetting) {
    SetSettings(1, 0.35, 0.9, 65);
    // Five rows fill the ten places twice. They cover an empty name, one of exactly twelve
    // characters, a dot and letters outside ASCII.
    SetTable({{"ALICE", 125000}, {"", 0}, {"abcdefghijkl", 999999}, {"mr.nobody", 40}, {"ñandú", 7}});
    Save();
    const std::string saved = Snapshot();
    // Every setting now differs from the saved one, so a value the load skipped would show in the
    // snapshot.
    SetSettings(0, 0.8, 0.5, 20);
    SetTable({{"someone else", 1}});
    CLiveInstance* loader = Load();
    EXPECT_EQ(Snapshot(), saved);
    EXPECT_GE(Slot(loader, slot::nada).Real(), 100) << "the last row's filler lands in nada";
    EXPECT_LE(Slot(loader, slot::nada).Real(), 999);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
    EXPECT_EQ(normal.text.find("damaged"), std::string::npos);
}

TEST_F(SaveFileTest, ScoresOfAMillionAndMoreKeepAllTheirDigits) {
    SetSettings(0, 0.8, 0.5, 20);
    // The values lie on both sides of a million, where printing with six significant digits would
    // begin to lose the end of the number.
    SetTable({{"big", 123456789}, {"edge", 999999}, {"million", 1000000}});
    Save();
    SetTable({{"x", 0}});
    Load();
    EXPECT_EQ(Global(global::puntuaciones).At(0, 1).Real(), 123456789);
    EXPECT_EQ(Global(global::puntuaciones).At(1, 1).Real(), 999999);
    EXPECT_EQ(Global(global::puntuaciones).At(2, 1).Real(), 1000000);
}

TEST_F(SaveFileTest, NamesAreCutToTwelveCharacters) {
    SetSettings(0, 0.8, 0.5, 20);
    SetTable({{"abcdefghijklmnop", 10}});
    Save();
    SetTable({{"x", 0}});
    Load();
    EXPECT_STREQ(Global(global::puntuaciones).At(0, 0).Text(), "abcdefghijkl");
}

TEST_F(SaveFileTest, TheFileIsAColumnOf160NumbersThatDiffersOnEverySave) {
    SetSettings(1, 0.8, 0.5, 37);
    SetTable({{"mr.nobody", 0}});
    Save();
    const std::vector<std::string> first = FileLines();
    // Twenty lines come before the table: three flags, the settings key, two volumes, thirteen key
    // codes and the table key. Ten rows of fourteen lines follow, twelve for the name and two for
    // the filler and the score, so 20 + 140 = 160.
    ASSERT_EQ(first.size(), 160u);
    for (const std::string& line : first) {
        EXPECT_EQ(line.back(), '\r') << "each number ends its line";
        EXPECT_NE(line.find_first_of("0123456789"), std::string::npos) << line;
        EXPECT_EQ(line.find_first_not_of("0123456789. \r"), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.size() - 2), " \r") << "as file_text_write_real writes a number";
    }
    Save();
    const std::vector<std::string> second = FileLines();
    EXPECT_EQ(second.size(), 160u);
    EXPECT_NE(first, second) << "keys and fillers are drawn anew";
    EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 3),
              std::vector<std::string>(second.begin(), second.begin() + 3))
        << "the flag lines carry no key";
}

TEST_F(SaveFileTest, AFlagLineOtherThanOnLoadsAsZero) {
    SetSettings(1, 0.8, 0.5, 20);
    Save();
    std::vector<std::string> lines = FileLines();
    // The written forms of on and off are taken from two real saves, so the test does not depend
    // on the numbers behind them. Swapping the line between files works because flag lines carry
    // no key.
    const std::string on = lines[0];
    SetSettings(0, 0.8, 0.5, 20);
    Save();
    const std::string off = FileLines()[0];
    ASSERT_NE(on, off);
    for (const std::string& flag : {off, std::string("5 \r"), std::string("0 \r")}) {
        lines[0] = flag;
        WriteLines(lines);
        // Set to on before each load, so the zero checked below must come from the file.
        Global(global::idioma) = 1;
        Load();
        EXPECT_EQ(Global(global::idioma).Real(), 0) << flag;
        EXPECT_EQ(Global(global::switchControles).Real(), 1) << "line 2 still says on";
    }
}

TEST_F(SaveFileTest, WithoutAFileEverySettingStays) {
    SetSettings(0, 0.8, 0.5, 20);
    SetTable({{"mr.nobody", 0}});
    const std::string before = Snapshot();
    Load();
    EXPECT_EQ(Snapshot(), before);
    // The first start has no file and says nothing about it (the save area's
    // own start-up lines aside).
    EXPECT_EQ(normal.text.find("Failed to open file"), std::string::npos) << normal.text;
    EXPECT_EQ(normal.text.find("trv2.dat"), std::string::npos) << normal.text;
    EXPECT_EQ(normal.text.find('\\'), std::string::npos) << normal.text;
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
    EXPECT_FALSE(std::filesystem::exists(FilePath() + ".damaged"));
}

TEST_F(SaveFileTest, ADamagedOrShortFileKeepsTheDefaultsAndSaysSo) {
    SetSettings(1, 0.35, 0.9, 65);
    SetTable({{"ALICE", 125000}});
    Save();
    const std::vector<std::string> good = FileLines();
    ASSERT_EQ(good.size(), 160u);
    // The fourth line holds the settings key, and stod stops at the blank and carriage return
    // after the number. The volume and key code damages are built on this key, so the decoded
    // value is out of range while the key itself stays valid.
    const double settingsKey = std::stod(good[3]);

    struct Damage {
        const char* what;
        std::function<void(std::vector<std::string>&)> apply;
    };
    const Damage damages[] = {
        {"empty", [](auto& lines) { lines.clear(); }},
        {"cut after 100 lines", [](auto& lines) { lines.resize(100); }},
        {"cut by one line", [](auto& lines) { lines.pop_back(); }},
        {"a word for a number", [](auto& lines) { lines[50] = "abc\r"; }},
        {"a number with a tail", [](auto& lines) { lines[8] += "x"; }},
        {"an empty line", [](auto& lines) { lines[30] = "\r"; }},
        {"a huge number", [](auto& lines) { lines[40] = "1e999\r"; }},
        {"a key out of its range", [](auto& lines) { lines[3] = "5000\r"; }},
        {"a volume above 1", [&](auto& lines) { lines[4] = std::to_string(2713 + settingsKey + 1500) + "\r"; }},
        {"a negative key code", [&](auto& lines) { lines[7] = std::to_string(577 + settingsKey - 20) + "\r"; }},
        {"a table key out of range", [](auto& lines) { lines[19] = "3\r"; }},
        {"a character below zero", [](auto& lines) { lines[20] = "1\r"; }},
        {"a filler out of range", [](auto& lines) { lines[32] = "5\r"; }},
        {"binary noise", [](auto& lines) { lines[60] = std::string("\x01\xff\x7f", 3); }},
    };
    for (const Damage& damage : damages) {
        // Each damage starts from the good file, so faults do not add up.
        std::vector<std::string> lines = good;
        damage.apply(lines);
        WriteLines(lines);
        SetSettings(0, 0.8, 0.5, 20);
        SetTable({{"mr.nobody", 0}});
        const std::string defaults = Snapshot();
        normal.text.clear();
        // Frees the plain name for the next copy. Otherwise the second damage would be kept as
        // .damaged.1 and the check of the message would fail.
        std::filesystem::remove(FilePath() + ".damaged");
        Load();
        EXPECT_EQ(Snapshot(), defaults) << damage.what;
        EXPECT_NE(normal.text.find("trv2.dat is damaged or incomplete"), std::string::npos) << damage.what;
        EXPECT_NE(normal.text.find("kept as trv2.dat.damaged"), std::string::npos) << damage.what << normal.text;
        EXPECT_EQ(DamagedCopyLines(), lines) << damage.what << ": the damaged file is kept beside, as it was";
    }
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

// The save after a damaged file writes a good one; the damaged copy stays for
// the player, and a later damaged file gets a copy of its own beside it.
TEST_F(SaveFileTest, TheDamagedCopyOutlivesTheNextSaveAndALaterOneTakesTheNextName) {
    SetSettings(1, 0.35, 0.9, 65);
    SetTable({{"ALICE", 125000}});
    Save();
    std::vector<std::string> lines = FileLines();
    lines.resize(100);
    WriteLines(lines);
    Load();
    Save();
    EXPECT_EQ(FileLines().size(), 160u);
    EXPECT_EQ(DamagedCopyLines(), lines);
    const std::vector<std::string> first = lines;
    for (const char* copy : {".damaged.1", ".damaged.2"}) {
        // Halving gives 50 and then 25 lines, so each copy can be told from the others by its
        // content.
        lines.resize(lines.size() / 2);
        WriteLines(lines);
        normal.text.clear();
        Load();
        EXPECT_EQ(LinesOf(FilePath() + copy), lines) << copy;
        EXPECT_NE(normal.text.find(std::string("kept as trv2.dat") + copy + "\n"), std::string::npos) << normal.text;
        Save();
    }
    EXPECT_EQ(DamagedCopyLines(), first) << "the first copy is never written over";
}

TEST_F(SaveFileTest, ADamagedFileThatCannotBeCopiedAsideOnAFullDiskStaysByteForByte) {
    SetSettings(1, 0.35, 0.9, 65);
    SetTable({{"ALICE", 125000}});
    // Mounted before the first save, because a mount hides whatever the folder held before. The
    // small size, 262144 bytes, lets the disk be filled quickly.
    MountedTmpfs disk(saves.Path(), 256 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    Save();
    std::vector<std::string> lines = FileLines();
    ASSERT_EQ(lines.size(), 160u);
    lines.resize(100);
    WriteLines(lines);
    const std::string damaged = BytesOf(FilePath());
    // The damaged file is written first and the room taken afterwards, so the copy is what fails
    // and not the test's own writing.
    ASSERT_TRUE(disk.Fill());
    normal.text.clear();
    Load();
    EXPECT_NE(normal.text.find("it cannot be copied aside, so it is left as it is"), std::string::npos) << normal.text;
    // Opening the file for writing could empty it before the full disk refused the new data, so
    // the save has to be held back entirely.
    Save();  // the title menu's save of the same start
    EXPECT_EQ(BytesOf(FilePath()), damaged) << "neither the copy nor the save wrote over it";

    // The next start, with room again, keeps it aside and saves as usual.
    disk.Empty();
    // The earlier message is dropped, so the one found below belongs to this load. Its successful
    // copy is what lets the following save write again.
    normal.text.clear();
    Load();
    EXPECT_NE(normal.text.find("kept as trv2.dat.damaged"), std::string::npos) << normal.text;
    Save();
    EXPECT_EQ(FileLines().size(), 160u);
}

TEST_F(SaveFileTest, ALinkAPipeOrAFolderInPlaceOfTheFileIsLeftAloneAndNamed) {
    TempFolder outside{"outside"};
    // The link's target lies outside the save folder and has known content. It is compared after
    // every case, so a read that changes settings and a write through the link are both noticed.
    const std::string outsideFile = outside.Write("elsewhere.txt", std::string("the player's other file\n"));
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* says;
    };
    const Case cases[] = {
        {"a link", [&](const std::string& at) { ASSERT_EQ(symlink(outsideFile.c_str(), at.c_str()), 0); },
         "' is a symbolic link: it is not followed"},
        {"a named pipe", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
         "' is a named pipe, not a file: it is not opened"},
        {"a folder", [](const std::string& at) { std::filesystem::create_directory(at); },
         "' is a folder, not a file: it is not opened"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        // Clears what the last case left, folders included. A link is removed itself and its
        // target is kept.
        std::filesystem::remove_all(FilePath());
        entry.make(FilePath());
        // The type is read without following links; a plain status call would report the link as
        // the regular file behind it.
        const auto kind = std::filesystem::symlink_status(FilePath()).type();
        SetSettings(0, 0.8, 0.5, 20);
        SetTable({{"mr.nobody", 0}});
        const std::string defaults = Snapshot();
        normal.text.clear();
        // A start that waited on the pipe would end the test process here.
        alarm(20);
        Load();
        Save();
        // Cancels the timer, which would otherwise end the process during a later case or test.
        alarm(0);
        EXPECT_EQ(Snapshot(), defaults);
        EXPECT_NE(normal.text.find("'" + FilePath() + entry.says), std::string::npos) << normal.text;
        EXPECT_EQ(std::filesystem::symlink_status(FilePath()).type(), kind) << "left in place";
        EXPECT_EQ(BytesOf(outsideFile), "the player's other file\n");
        EXPECT_FALSE(std::filesystem::exists(FilePath() + ".damaged"));
    }
}

}  // namespace
