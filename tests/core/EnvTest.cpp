/*
 * Sets, reads and unsets one environment variable to check that its value comes back as a managed
 * copy, which the caller must free. An empty value still gives a block; only an unset variable or
 * a null name gives null.
 */
#include "core/Env.h"
#include "core/MemoryManager.h"

#include "gtest/gtest.h"

#include <cstdlib>

namespace {

constexpr const char* kVariable = "TRV2_ENV_TEST_VARIABLE";

TEST(EnvTest, ReturnsAManagedCopyOfTheValue) {
    ASSERT_EQ(setenv(kVariable, "C:\\Spiele \xC3\xBC", 1), 0);
    char* value = Env_GetUtf8(kVariable);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "C:\\Spiele \xC3\xBC");
    // A different address from the environment's own string shows that it was copied.
    EXPECT_NE(value, std::getenv(kVariable));
    EXPECT_TRUE(MemoryManager_IsManaged(value));
    MemoryManager_FreeBlock(value);
    unsetenv(kVariable);
}

TEST(EnvTest, EmptyValueIsNotNull) {
    ASSERT_EQ(setenv(kVariable, "", 1), 0);
    char* value = Env_GetUtf8(kVariable);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "");
    MemoryManager_FreeBlock(value);
    unsetenv(kVariable);
}

TEST(EnvTest, UnsetVariableOrNullNameGivesNull) {
    unsetenv(kVariable);
    EXPECT_EQ(Env_GetUtf8(kVariable), nullptr);
    EXPECT_EQ(Env_GetUtf8(nullptr), nullptr);
}

}  // namespace
