// Whole runs of the fixture game with an extension package whose library lies
// beside the game: preparation defines its functions, the game's start runs the
// file's initialisation function and its end the finalisation function; a
// missing initialisation function stops the start.
#include "RunnerRunSupport.h"
#include "packer/GameDescription.h"

#include <dlfcn.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

class ExtensionRunTest : public RunnerRunTest {
protected:
    // The fixture game with one package of one library file whose functions
    // "count" (ext_constant) and "calls" (ext_calls) it names.
    std::string WriteGame(const char* init, const char* final) {
        std::vector<uint8_t> container = PackFixtureGameWith([&](packer::GameDescription& game) {
            packer::ExtensionFunctionRecord count;
            count.name = "count";
            count.id = 0;
            count.externalName = "ext_constant";
            packer::ExtensionFileRecord file;
            file.fileName = "exttest.dll";
            file.kind = 1;
            file.initFunction = init;
            file.finalFunction = final;
            file.functions = {count};
            packer::ExtensionPackageRecord package;
            package.files = {file};
            game.extensions = {{package}};
        });
        std::filesystem::copy_file(TRV2_EXTTEST_LIBRARY, games.Path() + "/exttest.so",
                                   std::filesystem::copy_options::overwrite_existing);
        return games.Write("data.win", container);
    }

    // How often the library's counting functions ran, read from the library
    // the run loaded (the same file, so the same loaded module).
    double LibraryCalls() const {
        void* module = dlopen((games.Path() + "/exttest.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
        if (module == nullptr) return -1;
        const auto calls = reinterpret_cast<double (*)()>(dlsym(module, "ext_calls"));
        const double result = calls != nullptr ? calls() : -1;
        dlclose(module);
        return result;
    }

    static std::vector<uint8_t> PackFixtureGameWith(const std::function<void(packer::GameDescription&)>& change) {
        packer::Manifest manifest;
        std::string error;
        EXPECT_TRUE(packer::Manifest_Load(std::string(TRV2_FIXTURE_GAME_DIR) + "/manifest.json", "", &manifest, &error))
            << error;
        change(manifest.game);
        std::vector<uint8_t> container;
        EXPECT_TRUE(packer::Packer_Build(manifest.game, &container, &error)) << error;
        return container;
    }
};

TEST_F(ExtensionRunTest, TheGameStartAndEndRunTheFilesFunctions) {
    const std::string path = WriteGame("count", "count");
    EXPECT_EQ(Run({"-game", path}, &FixtureGame_FillCompiledGameInfo), 0);
    EXPECT_TRUE(normal.Says("Extension_Prepare() ")) << normal.Text();
    EXPECT_EQ(errors.Text(), "");
    EXPECT_EQ(LibraryCalls(), 2.0) << "once at the start, once at the end";
    ExpectMemoryBackToStart();
}

TEST_F(ExtensionRunTest, AMissingInitialisationFunctionStopsTheStart) {
    const std::string path = WriteGame("not_there", "");
    Run({"-game", path}, &FixtureGame_FillCompiledGameInfo);
    EXPECT_TRUE(Says("Could not locate initialization function not_there")) << errors.Text();
    EXPECT_FALSE(normal.Says("StartGame() - DONE")) << "no room was entered";
}

}  // namespace
