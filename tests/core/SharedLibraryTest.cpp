// Libraries opened at their first use: the loader's reasons and the
// functions it resolves.
#include "core/SharedLibrary.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

namespace {

#define TRV2_TEST_ZLIB_FUNCTIONS(X) X(zlibVersion) X(crc32)

struct TestZlib {
    TRV2_TEST_ZLIB_FUNCTIONS(TRV2_LIBRARY_FUNCTION)
};

bool LoadTestZlib(const char* file, TestZlib* out, std::string* why) {
    SharedLibraryLoader loader(file, why);
    TRV2_TEST_ZLIB_FUNCTIONS(TRV2_LIBRARY_RESOLVE)
    return loader.Done();
}

TEST(SharedLibrary, TheFunctionsOfALibraryAreResolvedAndWork) {
    TestZlib zlib{};
    std::string why;
    ASSERT_TRUE(LoadTestZlib("libz.so.1", &zlib, &why)) << why;
    EXPECT_TRUE(why.empty()) << why;
    EXPECT_STREQ(zlib.zlibVersion(), zlibVersion());
    const Bytef text[] = {'a', 'b', 'c'};
    EXPECT_EQ(zlib.crc32(0, text, 3), 0x352441C2u);
}

TEST(SharedLibrary, AMissingFileOrFunctionIsTheReason) {
    struct Case {
        const char* file;
        const char* reason;  // a part of the reason given
    };
    const Case cases[] = {
        {"libtrv2-no-such-library.so.9", "libtrv2-no-such-library.so.9"},
        {"libm.so.6", "libm.so.6 has no zlibVersion"},
    };
    for (const Case& c : cases) {
        TestZlib zlib{};
        std::string why;
        EXPECT_FALSE(LoadTestZlib(c.file, &zlib, &why)) << c.file;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

// A second table type, so that its one load is of a missing file.
struct MissingZlib : TestZlib {};

bool LoadMissingZlib(const char* file, MissingZlib* out, std::string* why) { return LoadTestZlib(file, out, why); }

// The table is made once; a later call gives the same table, and a library
// that cannot be loaded gives its reason to every caller.
TEST(SharedLibrary, TheTableIsLoadedOnce) {
    std::string why;
    const TestZlib* first = SharedLibrary_Once<TestZlib, &LoadTestZlib>("libz.so.1", "zlib", &why);
    ASSERT_NE(first, nullptr) << why;
    const TestZlib* again = SharedLibrary_Once<TestZlib, &LoadTestZlib>("libz.so.1", "zlib", nullptr);
    EXPECT_EQ(again, first);
    for (int call = 0; call < 2; ++call) {
        std::string reason;
        const MissingZlib* missing =
            SharedLibrary_Once<MissingZlib, &LoadMissingZlib>("libtrv2-no-such-library.so.9", "zlib", &reason);
        EXPECT_EQ(missing, nullptr);
        EXPECT_NE(reason.find("libtrv2-no-such-library.so.9"), std::string::npos) << reason;
    }
}

}  // namespace
