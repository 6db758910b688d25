// INI files: the loose parser's edge cases, the written form, and the ini_
// built-ins over one open INI.
#include "FilesTestSupport.h"
#include "files/IniFile.h"

#include <vector>

namespace {

using IniFileTest = FilesTest;

// One expected lookup. A null value means the key must not be found, while an empty text means it
// must be found with an empty value.
struct Entry {
    const char* section;
    const char* key;
    const char* value;  // null: the key is absent
};

struct ParseCase {
    const char* what;
    const char* text;
    std::vector<Entry> entries;
};

// Two rules explain several rows. Lookups meet the newest entry first, so a=1 then a=2 reads 2,
// and a second [s] hides the first without merging with it. A name runs up to the next '=', line
// ends included, so "junk" and the "a" on the line below become one key. Note too that "a=" is
// dropped before a line end but kept as empty at the end of the text.
const ParseCase kParseCases[] = {
    {"a key line ending right after '=' drops the key", "[s]\r\na=\r\nb=1\r\n", {{"s", "a", nullptr}, {"s", "b", "1"}}},
    {"'=' as the last bytes gives an empty value", "[s]\nb=1\na=", {{"s", "a", ""}, {"s", "b", "1"}}},
    {"two double quotes give an empty value", "[s]\na=\"\"\n", {{"s", "a", ""}}},
    {"an unquoted value loses its blanks and comment", "[s]\na = v 1  ;note\n", {{"s", "a", "v 1"}}},
    {"a quoted value keeps leading blanks, loses trailing ones", "[s]\na=\"  v  \" rest\n", {{"s", "a", "  v"}}},
    {"single quotes quote too", "[s]\na='x\"y'\n", {{"s", "a", "x\"y"}}},
    {"a value part that starts a comment drops the key", "[s]\na= ;c\nb=#c\nc=2\n",
     {{"s", "a", nullptr}, {"s", "b", nullptr}, {"s", "c", "2"}}},
    {"blanks inside brackets are part of the name", "[ s ]\na=1\n", {{" s ", "a", "1"}, {"s", "a", nullptr}}},
    {"the same key twice reads the second", "[s]\na=1\na=2\n", {{"s", "a", "2"}}},
    {"a repeated section hides the earlier one", "[s]\na=1\n[s]\nb=2\n", {{"s", "b", "2"}, {"s", "a", nullptr}}},
    {"LF line ends and a comment before a header", "[s]\na=1\n; comment\n[next]\nb=2\n",
     {{"s", "a", "1"}, {"next", "b", "2"}}},
    {"a byte order mark is not part of the first name", "\xEF\xBB\xBF[s]\na=1\n", {{"s", "a", "1"}}},
    {"keys before the first section are passed over", "a=1\n[s]\nb=2\n", {{"s", "a", nullptr}, {"s", "b", "2"}}},
    {"a key may follow its header on the same line", "[s] k=v\n", {{"s", "k", "v"}}},
    {"a line without '=' becomes part of the next key", "[s]\njunk\na=1\n", {{"s", "junk\na", "1"}, {"s", "a", nullptr}}},
    {"an unterminated header ends the parse", "[s]\na=1\n[broken\nb=2\n", {{"s", "a", "1"}, {"broken", "b", nullptr}}},
    {"a key without '=' at the end is dropped", "[s]\na=1\nlonely", {{"s", "a", "1"}, {"s", "lonely", nullptr}}},
    {"names and values compare exactly", "[S]\nKey=1\n", {{"s", "Key", nullptr}, {"S", "key", nullptr}, {"S", "Key", "1"}}},
};

TEST_F(IniFileTest, TheParserFollowsTheLooseFormat) {
    for (const ParseCase& c : kParseCases) {
        // The case's description is added to the message of a check that fails inside this loop.
        SCOPED_TRACE(c.what);
        IniFile ini;
        ASSERT_TRUE(ini.OpenFromString(c.text));
        for (const Entry& e : c.entries) {
            const IniKey* key = ini.FindKey(e.section, e.key);
            if (e.value == nullptr) {
                EXPECT_EQ(key, nullptr) << e.section << "/" << e.key;
            } else {
                // This check must be an ASSERT, because the next line reads through the pointer. A
                // failure ends the whole test, including the cases after this one.
                ASSERT_NE(key, nullptr) << e.section << "/" << e.key;
                EXPECT_STREQ(key->value, e.value);
            }
        }
    }
}

TEST_F(IniFileTest, AWrittenTextReadsBackReversed) {
    IniFile ini;
    ini.OpenFromString("[a]\nx=1\ny=two words\n[b]\nz=\"q\"\n");
    char* text = ini.WriteText();
    // The written form starts from the newest section and key, so b comes before a and y before x.
    // Values gain double quotes and lines end in CR LF, whatever the source text used.
    EXPECT_STREQ(text, "[b]\r\nz=\"q\"\r\n[a]\r\ny=\"two words\"\r\nx=\"1\"\r\n");
    IniFile again;
    again.OpenFromString(text);
    char* second = again.WriteText();
    // Reading the reversed text and writing it again reverses it once more, which brings back the
    // order of the first text.
    EXPECT_STREQ(second, "[a]\r\nx=\"1\"\r\ny=\"two words\"\r\n[b]\r\nz=\"q\"\r\n") << "sections and keys reversed";
    EXPECT_STREQ(again.ReadString("a", "y", "-"), "two words");
    // WriteText hands its block to the caller, who frees it through the memory manager.
    MemoryManager_FreeBlock(text);
    MemoryManager_FreeBlock(second);
}

TEST_F(IniFileTest, AValueHoldingADoubleQuoteReadsBackWhole) {
    IniFile ini;
    // The parser accepts single or double quotes around a value. Only the value read back is
    // checked here, not which quotes the written text uses.
    ini.WriteString("s", "k", "say \"hi\"");
    char* text = ini.WriteText();
    IniFile again;
    again.OpenFromString(text);
    EXPECT_STREQ(again.ReadString("s", "k", ""), "say \"hi\"");
    MemoryManager_FreeBlock(text);
}

TEST_F(IniFileTest, IntegersAreTheLeadingDigits) {
    IniFile ini;
    // Reading skips the blank and stops at the x, so a gives -12. The text "x3" has no leading
    // digits and gives 0, not the default, and c is held at the largest 32-bit value. The default
    // is returned only for the missing key.
    ini.OpenFromString("[s]\na= -12x\nb=x3\nc=99999999999\n");
    EXPECT_EQ(ini.ReadInt("s", "a", 5), -12);
    EXPECT_EQ(ini.ReadInt("s", "b", 5), 0);
    EXPECT_EQ(ini.ReadInt("s", "c", 5), 2147483647);
    EXPECT_EQ(ini.ReadInt("s", "missing", 5), 5);
}

TEST_F(IniFileTest, DeletingMarksTheFileChangedOnlyWhenSomethingWent) {
    IniFile ini;
    ini.OpenFromString("[s]\na=1\n");
    // Deleting a key that isn't there returns false and must leave the file unchanged, or a later
    // close would write it without need.
    EXPECT_FALSE(ini.DeleteKey("s", "b"));
    EXPECT_FALSE(ini.IsDirty());
    EXPECT_TRUE(ini.DeleteKey("s", "a"));
    EXPECT_TRUE(ini.IsDirty());
    // Removing its last key left the section in place, so there is still a section to delete.
    EXPECT_TRUE(ini.DeleteSection("s"));
    EXPECT_EQ(ini.FirstSection(), nullptr);
}

TEST_F(IniFileTest, RealsAreWrittenWithSixDecimalsAndDefaultsTruncated) {
    Call("ini_open", {"settings.ini"});
    Call("ini_write_real", {"game", "volume", 3});
    EXPECT_EQ(Call("ini_read_string", {"game", "volume", ""}).Text(), "3.000000");
    EXPECT_EQ(Call("ini_read_real", {"game", "volume", 0}).Real(), 3.0);
    // A number given as the default for a text read loses its fraction, so 7.9 gives "7". The real
    // read below returns its default 1.5 unchanged.
    EXPECT_EQ(Call("ini_read_string", {"game", "missing", 7.9}).Text(), "7");
    EXPECT_EQ(Call("ini_read_real", {"game", "missing", 1.5}).Real(), 1.5);
    EXPECT_EQ(Call("ini_key_exists", {"game", "volume"}).Real(), 1.0);
    EXPECT_EQ(Call("ini_section_exists", {"nothing"}).Real(), 0.0);
    EXPECT_FALSE(std::filesystem::exists(Save("settings.ini"))) << "nothing written before the close";
    // Closing returns the written text and also stores it in the save area, so both checks expect
    // the same bytes.
    EXPECT_EQ(Call("ini_close", {}).Text(), "[game]\r\nvolume=\"3.000000\"\r\n");
    EXPECT_EQ(ReadFile(Save("settings.ini")), "[game]\r\nvolume=\"3.000000\"\r\n");
    EXPECT_EQ(Call("ini_close", {}).Text(), "") << "no INI open";
}

TEST_F(IniFileTest, OpeningAnotherWritesTheFirstOnlyWhenChanged) {
    // This file exists only in the game folder, so the open below has to find it there.
    WriteFile(Game("game.ini"), "[s]\na=1\n");
    Call("ini_open", {"game.ini"});
    EXPECT_EQ(Call("ini_read_real", {"s", "a", 0}).Real(), 1.0) << "found beside the game";
    Call("ini_open", {"other.ini"});
    EXPECT_FALSE(std::filesystem::exists(Save("game.ini"))) << "unchanged: not written";
    Call("ini_write_string", {"t", "b", "2"});
    // Opening another INI closes other.ini. Since that one was changed, it is written at this
    // point without an ini_close.
    Call("ini_open", {"game.ini"});
    EXPECT_EQ(ReadFile(Save("other.ini")), "[t]\r\nb=\"2\"\r\n");
    // The change goes to a copy in the save area. The game folder's own file must keep its bytes,
    // as the last check confirms.
    Call("ini_write_string", {"s", "a", "9"});
    Call("ini_close", {});
    Call("ini_open", {"game.ini"});
    EXPECT_EQ(Call("ini_read_string", {"s", "a", ""}).Text(), "9") << "the save area's copy comes first";
    EXPECT_EQ(ReadFile(Game("game.ini")), "[s]\na=1\n");
}

TEST_F(IniFileTest, TheFlushCommandWritesAtOnceAndStoresNothing) {
    Call("ini_open", {"flush.ini"});
    Call("ini_write_string", {"s", "k", "v"});
    // This section, key and value together act as a command: the open INI is written at once and
    // no such section is added to it.
    Call("ini_write_string", {"SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"});
    EXPECT_EQ(ReadFile(Save("flush.ini")), "[s]\r\nk=\"v\"\r\n");
    EXPECT_EQ(Call("ini_section_exists", {"SYSTEM_COMMAND"}).Real(), 0.0);
    // This change comes after the flush, and CloseAll discards it, so the file keeps the value
    // "v".
    Call("ini_write_string", {"s", "k", "lost"});
    FileFunctions_CloseAll();
    EXPECT_EQ(ReadFile(Save("flush.ini")), "[s]\r\nk=\"v\"\r\n") << "an INI open at the end is not written";
}

TEST_F(IniFileTest, UseWithoutAnOpenIniOrWithWrongArgumentsIsReported) {
    Call("ini_read_string", {"s", "k", ""});
    EXPECT_NE(TakeErrors().find("Trying to read from undefined INI file"), std::string::npos);
    // The error is reported, yet the caller still gets the default it passed.
    EXPECT_EQ(Call("ini_read_real", {"s", "k", 4}).Real(), 4.0);
    EXPECT_NE(TakeErrors().find("Trying to read from undefined INI file"), std::string::npos);
    Call("ini_key_delete", {"s", "k"});
    EXPECT_NE(TakeErrors().find("Trying to change undefined INI file"), std::string::npos);
    // An INI is now open, so the errors that follow can only concern the argument types.
    Call("ini_open_from_string", {"[s]\nk=1\n"});
    Call("ini_read_real", {"s", "k", "x"});
    EXPECT_NE(TakeErrors().find("ini_read_real wrong type of arguments"), std::string::npos);
    Call("ini_write_real", {"s", "k", "x"});
    EXPECT_NE(TakeErrors().find("Wrong argument types for ini_write_real"), std::string::npos);
    Call("ini_write_string", {"s", "k", 1});
    EXPECT_NE(TakeErrors().find("Wrong argument types for ini_write_string"), std::string::npos);
    // None of the errors so far asked the process to exit. The open with a number as its name
    // below is the first that does.
    EXPECT_FALSE(s_exitStatus.has_value());
    Call("ini_open", {1});
    EXPECT_TRUE(s_exitStatus.has_value()) << "a wrong name is fatal";
}

}  // namespace
