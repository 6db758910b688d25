// The PATH chunk the packer writes, read back by the runner's path table.
#include "LoadedContainer.h"
#include "ManifestTestSupport.h"
#include "packer/ContainerBytes.h"
#include "packer/FixtureGame.h"
#include "packer/Manifest.h"
#include "core/ContainerFormat.h"
#include "world/Path.h"

#include <optional>
#include <string>

namespace {

using packer::FixtureGame;
using packer::PathRecord;

class PathRoundTrip : public LoadedContainerTest {
protected:
    // The base set-up comes first; a compiled game of size 1 is enough, as paths refer to no code.
    void SetUp() override {
        LoadedContainerTest::SetUp();
        UseCompiledGameOf(1);
    }
};

TEST_F(PathRoundTrip, PathsComeBackWithTheirSettingsAndPoints) {
    FixtureGame game;
    // The fields are name, kind, closed, precision and points, each point being x, y and speed.
    // Kind 1 is smooth.
    PathRecord smooth{"pth_curve", 1, false, 4, {{0, 0, 100}, {100, 0, 100}, {100, 100, 50}}};
    PathRecord loop{"pth_loop", 0, true, 9, {{0, 0, 100}, {100, 0, 100}}};
    // This record takes the edge cases together: no name, a kind the loader does not know, and no
    // points.
    PathRecord odd{std::nullopt, 7, false, 0, {}};
    game.game.paths = {smooth, std::nullopt, loop, odd};
    ASSERT_TRUE(Load(game.Build())) << errors.text;

    ASSERT_EQ(Path_Count(), 4);
    const CMotionPath* curve = Path_Get(0);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(Path_GetName(0), "pth_curve");
    EXPECT_EQ(curve->GetKind(), kPathKindSmooth);
    EXPECT_FALSE(curve->GetClosed());
    // Only three points are stored, so the 17 computed ones must come from the loader.
    EXPECT_EQ(curve->Computed().size(), 17u) << "rebuilt when read";
    EXPECT_EQ(curve->GetPoint(2).speed, 50.0f);
    EXPECT_FALSE(Path_IsValid(1));
    // The loop is closed, so its length counts 100 out and 100 back to the start.
    EXPECT_EQ(Path_Get(2)->GetLength(), 200.0f);
    EXPECT_EQ(Path_Get(2)->GetPrecision(), 8) << "precision above 8 is clamped";
    EXPECT_EQ(Path_GetName(3), "") << "no name reference: an empty name";
    EXPECT_EQ(Path_Get(3)->GetKind(), kPathKindStraight) << "an unknown kind is straight";
    EXPECT_EQ(Path_IndexOfName("pth_loop"), 2);
}

// A valid container is built first and a single word is then overwritten, so the point count is
// the only thing that can cause the refusal.
TEST_F(PathRoundTrip, PointCountsPastTheContainerAreRefused) {
    FixtureGame game;
    game.game.paths = {PathRecord{"pth", 0, false, 4, {{1, 2, 100}}}};
    std::vector<uint8_t> bytes = game.Build();
    const auto chunk = packer::FindChunk(bytes, kTagPATH);
    ASSERT_TRUE(chunk.has_value());
    // The body's first word is the path count, so the reference to path 0 is one word further on.
    const uint32_t entry = packer::ReadWord(bytes, chunk->bodyOffset + kWordBytes);
    // 0x10000000 is 268435456 points, far more than this small container could hold even at one
    // byte each.
    packer::WriteWord(bytes, entry + uint64_t{kPathEntryWordPointCount} * kWordBytes, 0x10000000u);
    EXPECT_FALSE(Load(bytes));
    EXPECT_TRUE(ErrorSays("path 0 counts 268435456 points")) << errors.text;
    // The refused path must not stay behind in the table.
    EXPECT_EQ(Path_Count(), 0);
}

TEST_F(PathRoundTrip, ManifestPaths) {
    const std::string json = R"({"paths": [{"name": "pth_a", "smooth": true, "closed": true, "precision": 2,
                                           "points": [[0, 0, 100], [10, 0, 50]]}, null]})";
    // Paths need no code ids; the list is here because the refusal helper takes one.
    const packer::UnitList units = ParsedUnits("fwl_Script_Any\n");
    packer::Manifest manifest;
    std::string error;
    ASSERT_TRUE(packer::Manifest_Parse(json, ".", &units, &manifest, &error)) << error;
    ASSERT_EQ(manifest.game.paths.size(), 2u);
    const PathRecord& path = *manifest.game.paths[0];
    // The manifest's "smooth": true becomes kind 1 in the record.
    EXPECT_EQ(path.kind, 1u);
    EXPECT_TRUE(path.closed);
    EXPECT_EQ(path.precision, 2u);
    ASSERT_EQ(path.points.size(), 2u);
    EXPECT_EQ(path.points[1].speed, 50.0f);
    // A point must have all three numbers, and a name is required even when the points are empty.
    const ManifestRefusal refused[] = {
        {R"({"paths": [{"name": "p", "points": [[0, 0]]}]})", "paths[0].points[0]: expected [x, y, speed]"},
        {R"({"paths": [{"points": []}]})", "paths[0].name"},
    };
    ExpectManifestsRefused(refused, units);
}

}  // namespace
