// A fixture for runs of the runner's main routine inside the test process: the
// run happens in a fresh working folder (the '@' move looks there), with both
// consoles captured, and the memory manager's totals are taken right before
// and right after it.
#pragma once

#include "StartupTestSupport.h"
#include "code/CompiledGameBinding.h"
#include "code/ErrorState.h"
#include "code/VariableNames.h"
#include "core/SaveArea.h"
#include "graphics/DrawSwitches.h"
#include "world/CommandLine.h"
#include "world/LiveInstance.h"
#include "app/internal/ProcessPaths.h"

#include <unistd.h>

// The working folder is `folder` until destroyed.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const std::string& folder) {
        char* old = getcwd(nullptr, 0);
        if (old != nullptr) {
            m_old = old;
            std::free(old);
        }
        EXPECT_EQ(chdir(folder.c_str()), 0);
    }
    ~ScopedWorkingFolder() {
        if (!m_old.empty() && chdir(m_old.c_str()) != 0) ADD_FAILURE() << "cannot return to " << m_old;
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    std::string m_old;
};

class RunnerRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // What earlier tests of this process left behind is not this run's.
        CompiledGame_FreeGlobals();
        Code_Variable_Free();
        Code_Error_ResetState();
        CommandLine_Free();
        SaveArea_Reset();
        ProcessPaths_Free();
        Runner_SetFrameRoutine(nullptr);
        // The vector drawing switches start as in a fresh process (a pass turns
        // the Draw events back on by itself).
        g_VectorAntiAliasing = false;
        g_VectorAntiAliasingLevel = 0.0f;
        // The instance map lives for the whole process; it is made before the
        // totals are taken, as it would be by any earlier pass.
        InstanceMap();
    }
    void TearDown() override {
        Runner_SetFrameRoutine(nullptr);
        Code_ShowErrorDialogs = true;
    }

    // Runs the runner; the totals are taken right around it.
    int Run(std::vector<std::string> arguments, FillCompiledGameInfoFn fill) {
        ScopedWorkingFolder inWork(work.Path());
        const RunnerArguments process(std::move(arguments));
        bytesBefore = MemoryManager_BytesInUse();
        blocksBefore = MemoryManager_LiveBlocks();
        const int status = Runner_Main(process.Count(), process.Argv(), fill);
        bytesAfter = MemoryManager_BytesInUse();
        blocksAfter = MemoryManager_LiveBlocks();
        return status;
    }

    void ExpectMemoryBackToStart() const {
        EXPECT_EQ(bytesAfter, bytesBefore);
        EXPECT_EQ(blocksAfter, blocksBefore);
    }

    bool Says(const std::string& part) const { return normal.Says(part) || errors.Says(part); }

    TempFolder work;
    TempFolder games;
    UnmanagedCapture normal{g_NormalConsole};
    UnmanagedCapture errors{g_ErrorConsole};
    int64_t bytesBefore = 0;
    int64_t blocksBefore = 0;
    int64_t bytesAfter = 0;
    int64_t blocksAfter = 0;
};
