// The registry built-ins: names ignore case, reals are stored as "%f" text,
// and the _ext forms do nothing.
#include "FilesTestSupport.h"

namespace {

using RegistryTest = FilesTest;

TEST_F(RegistryTest, RealsAreStoredAsSixDecimalTexts) {
    // 2.5 is stored as the text 2.500000, and registry_read_real turns that text back into a
    // number. Digits after the sixth decimal are lost on the way.
    Call("registry_write_real", {"volume_test", 2.5});
    EXPECT_EQ(Call("registry_read_string", {"volume_test"}).Text(), "2.500000");
    EXPECT_EQ(Call("registry_read_real", {"volume_test"}).Real(), 2.5);
    // Reading a real from any stored text takes the number at its start: "7 loud" gives 7.
    Call("registry_write_string", {"volume_test", "7 loud"});
    EXPECT_EQ(Call("registry_read_real", {"volume_test"}).Real(), 7.0) << "the leading number";
}

TEST_F(RegistryTest, NamesMatchIgnoringCase) {
    Call("registry_write_string", {"player_name_test", "Ana"});
    EXPECT_EQ(Call("registry_exists", {"PLAYER_NAME_TEST"}).Real(), 1.0);
    EXPECT_EQ(Call("registry_read_string", {"Player_Name_Test"}).Text(), "Ana");
    // Writing under another spelling must replace Ana instead of adding a second entry, and the
    // original spelling then finds Bea.
    Call("registry_write_string", {"PLAYER_name_test", "Bea"});
    EXPECT_EQ(Call("registry_read_string", {"player_name_test"}).Text(), "Bea") << "one entry, replaced";
}

TEST_F(RegistryTest, MissingNamesAndTheExtFormsGiveEmptyAnswers) {
    EXPECT_EQ(Call("registry_exists", {"never_written_test"}).Real(), 0.0);
    EXPECT_EQ(Call("registry_read_string", {"never_written_test"}).Text(), "");
    EXPECT_EQ(Call("registry_read_real", {"never_written_test"}).Real(), 0.0);
    // registry_write_string stores nothing when its value is a number, so the name still does not
    // exist afterwards.
    Call("registry_write_string", {"no_value_test", 3});
    EXPECT_EQ(Call("registry_exists", {"no_value_test"}).Real(), 0.0) << "a number is no text to store";
    Call("registry_write_string_ext", {"Software\\Game", "ext_test", "x"});
    EXPECT_EQ(Call("registry_exists_ext", {"Software\\Game", "ext_test"}).Real(), 0.0);
    EXPECT_EQ(Call("registry_read_string_ext", {"Software\\Game", "ext_test"}).Text(), "");
    // The plain lookup shows that the _ext write did not slip into the store without its key
    // either.
    EXPECT_EQ(Call("registry_exists", {"ext_test"}).Real(), 0.0);
}

}  // namespace
