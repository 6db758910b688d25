// The file family's last rows: HTTP, JSON and zip come right after the INI
// built-ins, in their fixed order, with their argument counts.
#include "StartupTestSupport.h"

#include "code/BuiltinFunctions.h"
#include "core/Console.h"
#include "app/Startup.h"

#include "gtest/gtest.h"

#include <string>

namespace {

// Looks up one name to get its id, then walks the table by consecutive ids from there, so a row
// inserted, dropped or moved within the run shows up as a mismatch.
TEST(FileFamilyOrder, HttpJsonAndZipFollowTheIniBuiltIns) {
    UnmanagedCapture normal(g_NormalConsole);
    Code_Function_FreeTable();
    InitFWLFunctions();
    struct Row {
        const char* name;
        int32_t argCount;
    };
    const Row expected[] = {{"http_post_string", 2}, {"http_get", 1},    {"http_get_file", 2}, {"http_request", 4},
                            {"json_encode", 1},      {"json_decode", 1}, {"zip_unzip", 2}};
    int32_t first = kNoCallableId;
    ASSERT_TRUE(Code_Function_Lookup("http_post_string", &first));
    // The next check reads row first - 1, so an id of 0 has to stop the test here.
    ASSERT_GT(first, 0);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(std::string(Code_Function_Row(first - 1)->name).rfind("ini_", 0), 0u) << Code_Function_Row(first - 1)->name;
    // Offset 0 is http_post_string itself and offset 6 is zip_unzip.
    for (int32_t offset = 0; offset < static_cast<int32_t>(std::size(expected)); ++offset) {
        const CBuiltinFunction* row = Code_Function_Row(first + offset);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->name, expected[offset].name);
        EXPECT_EQ(row->argCount, expected[offset].argCount) << row->name;
    }
    Code_Function_FreeTable();
}

}  // namespace
