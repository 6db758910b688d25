// Pushes of data type 7 read the debugger's watch strings: the checker takes
// them only while a table is set and the index lies in it, and the
// interpreter pushes a copy of the entry (the null text for a missing one).
#include "code/Bytecode.h"
#include "code/BytecodeChecker.h"
#include "code/Code.h"
#include "code/ScriptTestSupport.h"
#include "code/VMInterpreter.h"
#include "code/VMStrings.h"
#include "code/internal/VMWriteBuffer.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t kWatchPush = VM_Word(kOpPush, kTypeDebugString);
constexpr uint32_t kTextToValue = VM_Word(kOpConv, kTypeString, kTypeVariable);
constexpr uint32_t kAddValues = VM_Word(kOpAdd, kTypeVariable, kTypeVariable);

class WatchStringPushTest : public ScriptRunTest {
protected:
    void TearDown() override {
        VMStrings_SetWatchTable(nullptr, 0);
        ScriptRunTest::TearDown();
    }

    static BytecodeCheck Check(const std::vector<uint32_t>& words) {
        return Bytecode_Check(reinterpret_cast<const uint8_t*>(words.data()), static_cast<int32_t>(words.size() * 4));
    }

    // Runs the words unchecked; the result left by them.
    CTaggedValue Run(const std::vector<uint32_t>& words) {
        VMBuffer block(static_cast<int32_t>(words.size() * 4),
                       const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(words.data())), false);
        CTaggedValue result = TaggedValue_Real(-1);
        VM_ExecuteCode("watch_push", m_self, m_self, &block, &result, nullptr, nullptr);
        return result;
    }
};

TEST_F(WatchStringPushTest, TheCheckerTakesOnlyIndicesOfTheTableInForce) {
    const std::vector<uint32_t> second = {kWatchPush, 1, kTextToValue};
    EXPECT_NE(Check(second).reason.find("watch string 1 is not in the watch string table"), std::string::npos);
    static const char* const kTexts[] = {"first", "second"};
    VMStrings_SetWatchTable(kTexts, 2);
    EXPECT_TRUE(Check(second).accepted) << Check(second).reason;
    const BytecodeCheck third = Check({kWatchPush, 2, kTextToValue});
    EXPECT_FALSE(third.accepted);
    EXPECT_EQ(third.offset, 0);
    EXPECT_FALSE(Check({kWatchPush, static_cast<uint32_t>(-1), kTextToValue}).accepted);
    VMStrings_SetWatchTable(nullptr, 0);
    EXPECT_FALSE(Check(second).accepted);
    EXPECT_EQ(VMStrings_GetWatch(0), nullptr);
}

TEST_F(WatchStringPushTest, ThePushCopiesTheEntryAndAMissingOneIsTheNullText) {
    std::string first = "wat";
    std::string second = "ch";
    const char* texts[] = {first.c_str(), second.c_str()};
    VMStrings_SetWatchTable(texts, 2);
    CTaggedValue joined = Run({kWatchPush, 0, kTextToValue, kWatchPush, 1, kTextToValue, kAddValues});
    // The table's texts change afterwards; the result keeps its own copy.
    first[0] = 'X';
    ASSERT_EQ(joined.Kind(), KIND_STRING);
    EXPECT_STREQ(joined.str, "watch");
    TaggedValue_Release(&joined);
    // Unchecked code naming a missing entry still leaves one item: the null text.
    CTaggedValue missing = Run({kWatchPush, 7, kTextToValue});
    EXPECT_NE(missing.Kind(), KIND_REAL);
    TaggedValue_Release(&missing);
}

}  // namespace
