// Runs of the game as trv2 runs it, steered for tests of its screens: the
// embedded container, the real frame loop (virtual clock, fixed random seed)
// and generated input playback. Each run starts in the start screen, which
// sets the globals, and is sent after its first frame to the room under test
// (with a score, for the score entry). The rooms entered, the save file's
// score table and a picture of one frame are kept.
#pragma once

#include "GameDescriptor.h"
#include "GameRunFixture.h"
#include "GameReferences.h"
#include "GameResourceIds.h"
#include "layer/GameLayer.h"
#include "code/BuiltinFunctions.h"
#include "core/MemoryManager.h"
#include "core/Random.h"
#include "ds/SurfaceReadback.h"
#include "graphics/PngDecode.h"
#include "graphics/PngEncode.h"
#include "graphics/Surfaces.h"
#include "scripts/SaveFileDecode.h"
#include "app/FrameLoop.h"
#include "world/GameGlobals.h"
#include "app/ProcessEntry.h"
#include "world/Room.h"
#include "world/RoomTransition.h"
#include "app/Startup.h"
#include "world/TestControls.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace front_end_run {

constexpr int32_t kEnter = 13;
constexpr int32_t kLeft = 37;
constexpr int32_t kUp = 38;
constexpr int32_t kRight = 39;
constexpr int32_t kLetterA = 65;
constexpr int32_t kFrames = 900;
constexpr const char* kGoldenFolder = TRV2_FRONT_END_GOLDEN_DIR;
constexpr int kChannelTolerance = 24;

// Where the run is sent after its first frame, and the score it carries.
inline int32_t s_startRoom = -1;
inline int32_t s_startScore = 0;
inline int32_t s_frame = 0;
inline std::vector<int32_t> s_roomsSeen;
// The playback file of the run, and how many frames it is written with before
// the run (0: as many as the run has frames); a pilot appends the rest.
inline std::string s_playbackPath;
inline int32_t s_playbackFrames = 0;

// A picture of the application surface taken after one frame: R, G, B, A.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};
inline int32_t s_pictureFrame = -1;
// The local score table after the first frame, when the start screen has
// loaded the save file: "name score" per row.
inline std::vector<std::string> s_tableAtStart;

inline void ReadTableAtStart() {
    const fwl::Cell table = fwl::Global(fwl::global::puntuaciones);
    for (int row = 0; row < 10; ++row) {
        s_tableAtStart.push_back(std::string(table.At(row, 0).Text()) + " " +
                                 std::to_string(static_cast<int64_t>(table.At(row, 1).Real())));
    }
}
inline Picture s_picture;
// Called when the picture has been taken, to note what else the test needs of that frame.
inline void (*s_onPicture)() = nullptr;
// Called before every frame of the run.
inline void (*s_beforeFrame)() = nullptr;

inline void TakePicture() {
    const int32_t surface = Surface_ApplicationSurface();
    const int32_t width = Surface_GetWidth(surface);
    const int32_t height = Surface_GetHeight(surface);
    if (width <= 0 || height <= 0) return;
    uint8_t* block = Surface_ReadPixels(surface, width, height);
    if (block == nullptr) return;
    s_picture.width = width;
    s_picture.height = height;
    s_picture.rgba.assign(block, block + static_cast<size_t>(width) * height * 4);
    MemoryManager_FreeBlock(block);
    for (size_t i = 0; i < s_picture.rgba.size(); i += 4) std::swap(s_picture.rgba[i], s_picture.rgba[i + 2]);
}

// The golden image at `path`, decoded (B, G, R, A); false when it cannot be read.
inline bool ReadGolden(const std::string& path, DecodedImage* golden) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Png_Decode(file.data(), static_cast<uint32_t>(file.size()), golden);
}

// `picture` against the golden image `name` in `folder`: every channel of at
// least 99.5 % of the pixels within 24 of it; a picture that differs more is
// written beside the temporary files for a look. TRV2_WRITE_GOLDEN=1 writes
// the golden image instead.
inline void ExpectLooksAsGolden(const Picture& picture, const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    const char* write = std::getenv("TRV2_WRITE_GOLDEN");
    if (write != nullptr && std::string(write) == "1") {
        ASSERT_TRUE(Png_WriteFile(path.c_str(), picture.rgba.data(), picture.width, picture.height));
        return;
    }
    DecodedImage golden;
    ASSERT_TRUE(ReadGolden(path, &golden)) << path;
    ASSERT_EQ(golden.width, picture.width);
    ASSERT_EQ(golden.height, picture.height);
    size_t off = 0;
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        const int dr = std::abs(int(picture.rgba[i]) - int(golden.pixels[i + 2]));
        const int dg = std::abs(int(picture.rgba[i + 1]) - int(golden.pixels[i + 1]));
        const int db = std::abs(int(picture.rgba[i + 2]) - int(golden.pixels[i]));
        if (std::max({dr, dg, db}) > kChannelTolerance) ++off;
    }
    const size_t pixels = picture.rgba.size() / 4;
    EXPECT_LE(off, pixels / 200) << off << " of " << pixels << " pixels differ from " << path;
    if (off > pixels / 200) {
        const std::string actual = (std::filesystem::temp_directory_path() / ("actual-" + name)).string();
        Png_WriteFile(actual.c_str(), picture.rgba.data(), picture.width, picture.height);
        ADD_FAILURE() << "the picture taken is " << actual;
    }
}

// Every frame starts from its own fixed seed: the title menu's save reseeds
// the generator from the clock, and its drawing is random.
inline int32_t SteeredFrame() {
    Random_SetSeed(static_cast<uint32_t>(31 + s_frame));
    if (s_beforeFrame != nullptr) s_beforeFrame();
    const int32_t speed = RunFrame();
    if (++s_frame == 1) {
        ReadTableAtStart();
        New_Room = s_startRoom;
        g_Score = s_startScore;
    }
    if (s_frame == s_pictureFrame) {
        TakePicture();
        if (s_onPicture != nullptr) s_onPicture();
    }
    const int32_t room = Room_CurrentIndex();
    if (s_roomsSeen.empty() || s_roomsSeen.back() != room) s_roomsSeen.push_back(room);
    return speed;
}

// Built-ins the game binds that no family of this runner registers yet (the
// shader built-ins, while shaders are not there). The screens under test never
// call them; each run gets stand-ins that answer -1 so that the game can bind.
inline void AnswerMinusOne(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    TaggedValue_SetReal(&result, -1);
}
inline std::vector<std::string> BuiltinsTheRunnerLacks() {
    Code_Function_FreeTable();
    InitFWLFunctions();
    std::vector<std::string> missing;
    for (size_t i = 0; g_GameFunctionReferences[i] != nullptr; ++i) {
        int32_t id = -1;
        const char* name = g_GameFunctionReferences[i]->name;
        if (!Code_Function_Lookup(name, &id)) missing.emplace_back(name);
    }
    Code_Function_FreeTable();
    return missing;
}

struct RunResult {
    int status = -1;
    std::vector<int32_t> rooms;
    std::vector<std::string> names;  // the save file's score table
    std::vector<double> scores;
    bool saved = false;
};

class FrontEndRun : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        Runner_SetFrameRoutine(&SteeredFrame);
        s_playbackFrames = 0;
        TestControls_Set(SteadyControls(kFrames));
        lacking = BuiltinsTheRunnerLacks();
    }
    void TearDown() override {
        TestControls_Forget();
        RunnerRunTest::TearDown();
    }

    // A run from a fresh home folder, or from `keptHome` (and the save file a
    // run before left there) when one is given.
    RunResult RunFrom(int32_t room, int32_t score, const PlaybackScript& script, const TempFolder* keptHome = nullptr) {
        s_startRoom = room;
        s_startScore = score;
        s_frame = 0;
        s_roomsSeen.clear();
        s_picture = Picture{};
        s_tableAtStart.clear();
        const TempFolder fresh;
        const TempFolder& home = keptHome != nullptr ? *keptHome : fresh;
        const HomeIn homeEnvironment(home.Path());
        const std::string saveFolder = home.Path() + "/data/trv2";
        std::filesystem::create_directories(saveFolder);
        const int32_t written = s_playbackFrames > 0
                                    ? s_playbackFrames
                                    : std::max<int32_t>(kFrames, static_cast<int32_t>(TestControls_Get().frameLimit));
        s_playbackPath = saveFolder + "/input.rec";
        WritePlayback(s_playbackPath, script, written);
        for (const std::string& name : lacking) Code_Function_Register(name.c_str(), &AnswerMinusOne, -1);
        RunResult result;
        std::vector<std::string> arguments = {"-playback", "input.rec"};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        result.status = Run(arguments, &FillCompiledGameInfo);
        result.rooms = s_roomsSeen;
        ReadSaveFile(saveFolder + "/trv2.dat", &result);
        return result;
    }

    static void ReadSaveFile(const std::string& path, RunResult* result) {
        std::ifstream in(path);
        std::array<double, fwl::save::kLineCount> lines{};
        std::string line;
        for (int i = 0; i < fwl::save::kLineCount; ++i) {
            if (!std::getline(in, line) || !fwl::save::ParseNumber(line, &lines[static_cast<size_t>(i)])) return;
        }
        fwl::save::SavedSettings settings{};
        if (!fwl::save::Decode(lines, &settings)) return;
        result->saved = true;
        for (const auto& row : settings.rows) {
            std::string name;
            for (double c : row.characters) {
                if (c == 0) break;
                name += static_cast<char>(c);
            }
            result->names.push_back(name);
            result->scores.push_back(row.score);
        }
    }

    // The rooms entered, the frames run and the error console, for a failure.
    std::string Describe(const RunResult& result) const {
        std::ostringstream text;
        text << "rooms:";
        for (int32_t room : result.rooms) text << ' ' << room;
        text << "; frames: " << s_frame << "; errors: " << errors.Text();
        return text.str();
    }

    // The picture taken at `frame` of a run from `room` against the golden image
    // `name`: every channel of at least 99.5 % of the pixels within 24 of it.
    // TRV2_WRITE_GOLDEN=1 writes the golden image instead.
    void ExpectGoldenPicture(int32_t room, int32_t score, int32_t frame, const std::string& name) {
        s_pictureFrame = frame;
        const RunResult result = RunFrom(room, score, PlaybackScript());
        s_pictureFrame = -1;
        if (SkippedForMissingBuiltins()) GTEST_SKIP() << "built-ins the game calls are not registered";
        ASSERT_GT(s_picture.width, 0) << "no picture was taken; " << Describe(result);
        ExpectGoldenImage(name);
    }

    // The picture the run took against the golden image `name`, as above.
    void ExpectGoldenImage(const std::string& name) { ExpectLooksAsGolden(s_picture, kGoldenFolder, name); }

    std::vector<std::string> lacking;
    // Command-line arguments a run takes after the playback's.
    std::vector<std::string> extraArguments;

    bool SkippedForMissingBuiltins() const { return Says("Compiled code calls the unknown function"); }

    // The error lines of the run, but for the start screen's note that no save file exists yet.
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> lines;
        std::istringstream text(normal.Text() + "\n" + errors.Text());
        for (std::string line; std::getline(text, line);) {
            // The store's library lies beside trv2, not beside the test program: its
            // absence is the store's quiet failure, not an error of the game.
            const bool storeAbsent = line.find("Failed to load dedov_api.so") != std::string::npos;
            if (line.find("ERROR") != std::string::npos && line.find("trv2.dat") == std::string::npos && !storeAbsent)
                lines.push_back(line);
        }
        return lines;
    }
};

// The rooms in the order the run first entered them, from the room it was sent to.
inline std::vector<int32_t> From(const std::vector<int32_t>& rooms, int32_t first) {
    std::vector<int32_t> path;
    bool started = false;
    for (int32_t room : rooms) {
        started = started || room == first;
        if (started) path.push_back(room);
    }
    return path;
}

}  // namespace front_end_run
