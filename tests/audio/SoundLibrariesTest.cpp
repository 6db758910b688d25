// The sound libraries are opened at their first use: each loader names what
// is missing, and the installed libraries give every function they list.
#include "audio/AlutLibrary.h"
#include "audio/Mpg123Library.h"
#include "audio/OpenAlLibrary.h"
#include "audio/TremorLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The loader is a template argument, so one body checks the four libraries, each with its own
// table type.
template <class Table, bool (*Load)(const char*, Table*, std::string*)>
void ExpectReasons(const char* firstFunction) {
    struct Case {
        const char* file;
        std::string reason;  // a part of the reason given
    };
    // The first file cannot be opened. The second is zlib, which opens but has none of the
    // functions, so the loader must stop at the first name it looks up and report that one. This
    // needs libz.so.1 on the machine.
    const Case cases[] = {
        {"libtrv2-no-such-library.so.9", "libtrv2-no-such-library.so.9"},
        {"libz.so.1", std::string("libz.so.1 has no ") + firstFunction},
    };
    for (const Case& c : cases) {
        // Table and reason are new for each case, so a text left by the first cannot satisfy the
        // second.
        Table functions{};
        std::string why;
        EXPECT_FALSE(Load(c.file, &functions, &why)) << c.file;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(SoundLibraries, AFileThatIsMissingOrNotTheLibrarySaysWhy) {
    ExpectReasons<OpenAlLibrary, &OpenAlLibrary_Load>("alBufferData");
    ExpectReasons<AlutLibrary, &AlutLibrary_Load>("alutCreateBufferFromFileImage");
    ExpectReasons<TremorLibrary, &TremorLibrary_Load>("ov_clear");
    ExpectReasons<Mpg123Library, &Mpg123Library_Load>("mpg123_close");
}

TEST(SoundLibraries, TheInstalledLibrariesGiveEveryFunction) {
    std::string why;
    const OpenAlLibrary* al = OpenAlLibrary_Get(&why);
    ASSERT_NE(al, nullptr) << why;
    // Comparing addresses shows that the accessor hands out the very table that was loaded, not a
    // second one.
    EXPECT_EQ(&OpenAl(), al) << "the call sites use the loaded library";
    // Asking for a fixed text calls through the loaded pointer without any device being opened.
    EXPECT_STREQ(al->alcGetString(nullptr, ALC_NO_ERROR), "No Error");
    const AlutLibrary* alut = AlutLibrary_Get(&why);
    ASSERT_NE(alut, nullptr) << why;
    EXPECT_EQ(&Alut(), alut);
    EXPECT_STREQ(alut->alutGetErrorString(ALUT_ERROR_NO_ERROR), "No ALUT error found");
    const TremorLibrary* tremor = TremorLibrary_Get(&why);
    ASSERT_NE(tremor, nullptr) << why;
    EXPECT_EQ(&Tremor(), tremor);
    const Mpg123Library* mpg123 = Mpg123Library_Get(&why);
    ASSERT_NE(mpg123, nullptr) << why;
    EXPECT_EQ(&Mpg123(), mpg123);
    const long* rates = nullptr;
    size_t count = 0;
    // The library lends a pointer to its own list of rates, so there is nothing to free.
    mpg123->mpg123_rates(&rates, &count);
    EXPECT_GT(count, 0u);
}

}  // namespace
