// The TMLN chunk the packer writes, read back by the runner's time-line
// reader, and time lines described in a manifest.
#include "LoadedContainer.h"
#include "ManifestTestSupport.h"
#include "code/Code.h"
#include "core/ContainerFormat.h"
#include "packer/ContainerBytes.h"
#include "packer/ContainerPacker.h"
#include "packer/FixtureGame.h"
#include "packer/Manifest.h"
#include "world/EventCode.h"
#include "world/TimeLine.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using packer::FixtureGame;
using packer::TimeLineMomentRecord;
using packer::TimeLineRecord;

// The time lines go with the container (Form_Free at teardown).
class TimeLineRoundTrip : public LoadedContainerTest {};

// Leaves the optional source text unset, so a moment made here runs a unit by its code id and
// carries no text of its own.
TimeLineMomentRecord Moment(int32_t step, int32_t codeId) { return {step, codeId, std::nullopt}; }

// What one loaded moment must show: its step, and the index of the code that its event points to.
struct ExpectedMoment {
    int32_t step;
    int32_t codeId;
};

// Compares a loaded time line with the expected moments, in order. The assertions here end only
// this helper, not the test that called it, so a caller goes on to its next line after a failure.
// The trace adds the time line's index to the message, since one test calls this several times.
void ExpectMoments(int32_t index, const std::vector<ExpectedMoment>& expected) {
    SCOPED_TRACE(index);
    const CTimeLine* line = TimeLine_Get(index);
    ASSERT_NE(line, nullptr);
    // Must hold before the loop, which uses the expected size to index the loaded moments.
    ASSERT_EQ(line->MomentCount(), static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const int32_t moment = static_cast<int32_t>(i);
        EXPECT_EQ(line->MomentTime(moment), expected[i].step);
        CEvent* event = line->MomentEvent(moment).Event();
        // Both pointers are asserted before the index is read, so a moment without an event or
        // code fails the test instead of crashing it.
        ASSERT_NE(event, nullptr);
        ASSERT_NE(event->code, nullptr);
        EXPECT_EQ(event->code->index, expected[i].codeId);
    }
}

TEST_F(TimeLineRoundTrip, EveryTimeLineAndMomentComesBackAsWritten) {
    // Sixteen units give code ids 0 to 15, so the largest id used below, 15, is the last one
    // available.
    UseCompiledGameOf(16);
    FixtureGame game;
    // The four entries cover an ordinary time line with neighbouring steps 30 and 31, a gap, one
    // without moments, and one with a negative and a very large step. The gap has to keep its
    // place: tl_empty stays at index 2 and tl_back at 3.
    game.game.timeLines = {
        TimeLineRecord{"tl_intro", {Moment(0, 3), Moment(30, 4), Moment(31, 15)}},
        std::nullopt,
        TimeLineRecord{"tl_empty", {}},
        TimeLineRecord{"tl_back", {Moment(-5, 0), Moment(2000000, 9)}},
    };
    ASSERT_TRUE(Load(game.Build())) << errors.text;

    // The gap counts as a slot, so three time lines and one gap make 4.
    ASSERT_EQ(TimeLine_Count(), 4);
    EXPECT_STREQ(TimeLine_GetName(0), "tl_intro");
    EXPECT_FALSE(TimeLine_IsValid(1));
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    EXPECT_STREQ(TimeLine_GetName(2), "tl_empty");
    EXPECT_STREQ(TimeLine_GetName(3), "tl_back");
    // The lookup by name returns the slot in the written order, with the gap counted, and so
    // agrees with the index used above.
    EXPECT_EQ(TimeLine_IndexOfName("tl_back"), 3);
    ExpectMoments(0, {{0, 3}, {30, 4}, {31, 15}});
    ExpectMoments(2, {});
    ExpectMoments(3, {{-5, 0}, {2000000, 9}});
    // The contents alone don't show how the loader reported the chunk, so its log must name TMLN
    // as processed and not as passed over.
    EXPECT_FALSE(NormalSays("TMLN passed over"));
    EXPECT_TRUE(NormalSays("Process Chunk: TMLN"));
}

// The bytes themselves, word by word, as the stored layout describes them.
TEST_F(TimeLineRoundTrip, TheChunkIsLaidOutAsTheStoredFormatSays) {
    FixtureGame game;
    // One time line with one moment makes both the count of time lines and the count of moments 1,
    // and leaves a single path of offsets to follow.
    game.game.timeLines = {TimeLineRecord{"tl", {Moment(7, 12)}}};
    const std::vector<uint8_t> bytes = game.Build();
    const auto chunk = packer::FindChunk(bytes, kTagTMLN);
    ASSERT_TRUE(chunk.has_value());
    // The body starts with the number of time lines, followed by the offset of each entry. These
    // offsets count from the start of the container, not of the chunk, which is why the next reads
    // use them without adding bodyOffset.
    EXPECT_EQ(packer::ReadWord(bytes, chunk->bodyOffset), 1u);
    const uint32_t entry = packer::ReadWord(bytes, chunk->bodyOffset + 4);
    EXPECT_EQ(packer::ReadText(bytes, packer::ReadWord(bytes, entry + kTimeLineEntryWordName * 4)), "tl");
    EXPECT_EQ(packer::ReadWord(bytes, entry + kTimeLineEntryWordMomentCount * 4), 1u);
    // The moments start right behind the entry's fixed head. Each is a pair of words, the step and
    // the offset of its action list.
    const uint32_t pair = entry + kTimeLineEntryHeadBytes;
    EXPECT_EQ(packer::ReadWord(bytes, pair + kTimeLineMomentWordStep * 4), 7u);
    // The action list is one more indirection: first a count, then the offset of the action
    // record.
    const uint32_t actions = packer::ReadWord(bytes, pair + kTimeLineMomentWordActions * 4);
    EXPECT_EQ(packer::ReadWord(bytes, actions), 1u) << "one action";
    const uint32_t record = packer::ReadWord(bytes, actions + 4);
    // Only the code id word may be set, here to 12. All other words of the record must be zero,
    // including the one that would refer to source text.
    for (uint32_t word = 0; word < kActionRecordWords; ++word) {
        EXPECT_EQ(packer::ReadWord(bytes, record + word * 4), word == kActionRecordWordCodeId ? 12u : 0u) << word;
    }
    // The sum is made in 64 bits so that a bad offset near the 32-bit limit can't wrap round and
    // pass the comparison.
    EXPECT_LE(uint64_t{record} + kActionRecordBytes, chunk->EndOffset()) << "the records lie inside the chunk";
}

TEST_F(TimeLineRoundTrip, SourceTextMomentsKeepTheirText) {
    FixtureGame game;
    // Both moments use code id 0 and differ in their text, so a difference in the loaded events
    // can only come from the text reference.
    game.game.timeLines = {TimeLineRecord{"tl_text", {{1, 0, std::string("x = 1")}, {2, 0, std::nullopt}}}};
    ASSERT_TRUE(Load(game.Build())) << errors.text;
    const CTimeLine* line = TimeLine_Get(0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->MomentCount(), 2);
    EXPECT_STREQ(line->MomentEvent(0).Event()->text, "x = 1");
    EXPECT_EQ(line->MomentEvent(1).Event()->text, nullptr) << "reference 0: no text";
}

// With no time lines the packer leaves the chunk out instead of writing one with a count of 0, and
// the loader must accept a container without it.
TEST_F(TimeLineRoundTrip, AGameWithoutTimeLinesHasNoTmlnChunk) {
    FixtureGame game;
    const std::vector<uint8_t> bytes = game.Build();
    EXPECT_FALSE(packer::FindChunk(bytes, kTagTMLN).has_value());
    ASSERT_TRUE(Load(bytes)) << errors.text;
    EXPECT_EQ(TimeLine_Count(), 0);
    // Adding after such a load shows that the time line list is usable and that numbering starts
    // at 0, both in the returned index and in the generated name.
    EXPECT_EQ(TimeLine_Add(), 0) << "the first added time line";
    EXPECT_STREQ(TimeLine_GetName(0), "__newtimeline0");
}

// ---------------------------------------------------------------------------
// The manifest

packer::UnitList Units() {
    // The order fixes the code ids the tests expect: the script is 0, Other_10 is 1 and Other_11
    // is 2. The script is there so that a manifest can wrongly name it as a moment's unit.
    return ParsedUnits("fwl_Script_tween\nfwl_Object_Ctl_Other_10\nfwl_Object_Ctl_Other_11\n");
}

TEST_F(TimeLineRoundTrip, ManifestTimeLinesArePackedAndLoaded) {
    // The moments name their units in the reverse of the list's order, so ids handed out by
    // position in the manifest would be noticed. The null entry is a gap, and tl_quiet leaves out
    // its moments altogether.
    const char* json = R"({
        "time_lines": [
            null,
            { "name": "tl_boss", "moments": [ { "step": 0, "unit": "fwl_Object_Ctl_Other_11" },
                                              { "step": 60, "unit": "fwl_Object_Ctl_Other_10" } ] },
            { "name": "tl_quiet" }
        ]
    })";
    packer::UnitList units = Units();
    packer::Manifest manifest;
    std::string error;
    ASSERT_TRUE(packer::Manifest_Parse(json, ".", &units, &manifest, &error)) << error;
    // The null entry is kept as a record without a value, so the count is 3 and tl_boss has index
    // 1.
    ASSERT_EQ(manifest.game.timeLines.size(), 3u);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(packer::Packer_Build(manifest.game, &bytes, &error)) << error;

    // Sized from the same list that gave the names their ids, so that each id in the packed bytes
    // has a unit.
    UseCompiledGameOf(units.Count());
    ASSERT_TRUE(Load(bytes)) << errors.text;
    ASSERT_EQ(TimeLine_Count(), 3);
    EXPECT_FALSE(TimeLine_IsValid(0));
    EXPECT_STREQ(TimeLine_GetName(1), "tl_boss");
    // Other_11 at step 0 has become code id 2, and Other_10 at step 60 code id 1.
    ExpectMoments(1, {{0, 2}, {60, 1}});
    EXPECT_STREQ(TimeLine_GetName(2), "tl_quiet");
    ExpectMoments(2, {});
}

TEST(TimeLineManifest, RefusesTimeLinesItCannotPackAndNamesTheField) {
    // Steps must rise strictly, so 5 after 5 is refused just like 2 after 5. The step 3000000000
    // is above 2147483647, the largest value the 32-bit step can hold. An unknown key such as
    // speed is an error too, not ignored.
    const ManifestRefusal cases[] = {
        {R"({"time_lines": {}})", "time_lines: expected an array"},
        {R"({"time_lines": [ { "moments": [] } ]})", "time_lines[0].name: expected the time line's name"},
        {R"({"time_lines": [ { "name": "t", "speed": 1 } ]})", "speed"},
        {R"({"time_lines": [ { "name": "t", "moments": [ { "unit": "fwl_Object_Ctl_Other_10" } ] } ]})",
         "time_lines[0].moments[0].step: expected the moment's step"},
        {R"({"time_lines": [ { "name": "t", "moments": [ { "step": 1 } ] } ]})",
         "time_lines[0].moments[0].unit: expected the name of the moment's unit"},
        {R"({"time_lines": [ { "name": "t", "moments": [ { "step": 1, "unit": "fwl_Object_Nope_Step_0" } ] } ]})",
         "the unit list has no unit fwl_Object_Nope_Step_0"},
        {R"({"time_lines": [ { "name": "t", "moments": [ { "step": 1, "unit": "fwl_Script_tween" } ] } ]})",
         "fwl_Script_tween is a script"},
        {R"({"time_lines": [ { "name": "t", "moments": [ { "step": 5, "unit": "fwl_Object_Ctl_Other_10" },
                                                           { "step": 5, "unit": "fwl_Object_Ctl_Other_11" } ] } ]})",
         "time_lines[0].moments[1].step: expected a step above the previous moment's"},
        {R"({"time_lines": [ { "name": "t", "moments": [ { "step": 5, "unit": "fwl_Object_Ctl_Other_10" },
                                                           { "step": 2, "unit": "fwl_Object_Ctl_Other_11" } ] } ]})",
         "expected a step above the previous moment's"},
        {R"({"time_lines": [ { "name": "t",
                               "moments": [ { "step": 3000000000, "unit": "fwl_Object_Ctl_Other_10" } ] } ]})",
         "time_lines[0].moments[0].step"},
    };
    ExpectManifestsRefused(cases, Units());
}

}  // namespace
