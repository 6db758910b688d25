// Extension packages: the "EXTN" chunk as the packer writes it and the reader
// loads it, the lookups by name and id, the refusal of damaged chunks, the
// preparation of each file kind, and calls from game code: both interpreters,
// compiled units, and the files' initialisation and finalisation functions.
#include "code/ExtensionFunctions.h"

#include "ScriptTestSupport.h"
#include "code/BuiltinFunctions.h"
#include "code/ExternalLibrary.h"
#include "core/ContainerView.h"
#include "core/GameFiles.h"
#include "core/Random.h"
#include "packer/ContainerBytes.h"
#include "packer/ContainerPacker.h"
#include "world/CommandLine.h"
#include "world/CompiledCodeBridge.h"
#include "load/ExtensionLifecycle.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using packer::ExtensionFileRecord;
using packer::ExtensionFunctionRecord;
using packer::ExtensionPackageRecord;
using Packages = std::vector<std::optional<ExtensionPackageRecord>>;

// The macro has to expand to a string literal, because it initialises a char array.
constexpr char kFolder[] = TRV2_EXTTEST_FOLDER;

// `argCount` is not set here, so a test that wants a function of any argument count writes -1 into
// the record itself. With a null `external` the record keeps its default external name.
ExtensionFunctionRecord Function(const char* name, int32_t id, std::vector<int32_t> types = {},
                                 int32_t resultType = kExtensionTypeReal, const char* external = nullptr,
                                 int32_t callType = 0) {
    ExtensionFunctionRecord function;
    function.name = name;
    function.id = id;
    function.argTypes = std::move(types);
    function.resultType = resultType;
    if (external != nullptr) function.externalName = external;
    function.callType = callType;
    return function;
}

// The name ends in ".dll" on every platform; the library layer resolves it to "exttest.so" inside
// the game folder.
ExtensionFileRecord LibraryFile(std::vector<std::optional<ExtensionFunctionRecord>> functions) {
    ExtensionFileRecord file;
    file.fileName = "exttest.dll";
    file.kind = kExtensionFileLibrary;
    file.functions = std::move(functions);
    return file;
}

// The folder name starts out equal to the package name. Tests about the folder overwrite it
// afterwards.
ExtensionPackageRecord Package(const char* name, std::vector<std::optional<ExtensionFileRecord>> files) {
    ExtensionPackageRecord package;
    package.name = name;
    package.folderName = name;
    package.files = std::move(files);
    return package;
}

// The check is an EXPECT because ASSERT macros need a void function. A failed build therefore
// still returns its bytes, and the caller goes on to report its own failure.
std::vector<uint8_t> BuildContainer(const Packages& packages) {
    packer::GameDescription game;
    game.extensions = packages;
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(packer::Packer_Build(game, &bytes, &error)) << error;
    return bytes;
}

// Falls back to an empty chunk, so that a container without the tag fails the expectation instead
// of dereferencing an empty optional.
ContainerChunk ExtensionChunk(const std::vector<uint8_t>& bytes) {
    const std::optional<ContainerChunk> chunk = packer::FindChunk(bytes, kTagEXTN);
    EXPECT_TRUE(chunk.has_value());
    return chunk.value_or(ContainerChunk{});
}

// The view covers the whole container and not just the chunk, because entries and name references
// are offsets from the start of the container.
bool LoadBytes(std::vector<uint8_t>& bytes) {
    return Extension_Load(ContainerView(bytes.data(), static_cast<uint32_t>(bytes.size())), ExtensionChunk(bytes));
}

// The container bytes die when this returns, while the tests go on reading the packages. Nothing
// the loader keeps may point into them.
bool LoadPackages(const Packages& packages) {
    std::vector<uint8_t> bytes = BuildContainer(packages);
    return LoadBytes(bytes);
}

// The returned name is a block that the caller owns, so it is copied before it is freed. An id
// without a name gives "(null)".
std::string NameOf(int32_t id) {
    char* name = Extension_GetFunctionName(id);
    std::string text = name != nullptr ? name : "(null)";
    MemoryManager_FreeBlock(name);
    return text;
}

// Turns an unset text into "(null)", which keeps it apart from an empty one in comparisons.
std::string Text(const ExtensionText& text) { return text.Get() != nullptr ? text.Get() : "(null)"; }

class ExtensionPackagesTest : public ::testing::Test {
protected:
    void SetUp() override { GameFiles_SetFolders(kFolder, ""); }
    // The packages go first, then the library they call into, and the folders are reset last, so
    // they are still set while the library is freed by name.
    void TearDown() override {
        Extension_FreeAll();
        DLL_FreeLibrary("exttest.dll");
        DLL_ForgetAll();
        GameFiles_Reset();
    }
};

// Uses an absent entry at each level: the second package, the second file and the second function.
// The three are not treated alike: an absent package loads as a null pointer, while an absent file
// or function loads as an object with default values.
TEST_F(ExtensionPackagesTest, TheReaderLoadsWhatThePackerWrote) {
    ExtensionPackageRecord first = Package("Alpha", {});
    first.folderName = "alpha-folder";
    first.secondaryName = "second";
    ExtensionFileRecord file = LibraryFile({Function("one", 3, {1, 2, 0}, kExtensionTypeText, "ext_one", 12),
                                            std::nullopt});
    file.initFunction = "on_start";
    file.finalFunction = "on_end";
    first.files = {file, std::nullopt};
    ExtensionPackageRecord third = Package("Gamma", {});
    third.folderName = std::nullopt;

    // Two packages are constructed, since the empty middle slot draws nothing. With the same seed,
    // loading must use up the first two draws, so the next one afterwards equals the third draw
    // taken here. Loading thus shifts the random sequence that follows it.
    Random_SetSeed(77);
    Random_Int(999);
    Random_Int(999);
    const int32_t thirdDraw = Random_Int(999);
    Random_SetSeed(77);
    ASSERT_TRUE(LoadPackages({first, std::nullopt, third}));
    EXPECT_EQ(Random_Int(999), thirdDraw) << "one draw for each constructed package";

    const auto& packages = Extension_Packages();
    ASSERT_EQ(packages.size(), 3u);
    ASSERT_NE(packages[0], nullptr);
    EXPECT_EQ(packages[1], nullptr);
    ASSERT_NE(packages[2], nullptr);
    // Bound only after the null checks above, which stop the test before a null package could be
    // dereferenced.
    const CExtensionPackage& alpha = *packages[0];
    EXPECT_EQ(Text(alpha.name), "Alpha");
    EXPECT_EQ(Text(alpha.folderName), "alpha-folder");
    EXPECT_EQ(Text(alpha.secondaryName), "second");
    EXPECT_EQ(Text(packages[2]->folderName), "(null)") << "a folder reference of 0 replaces the temporary name";

    ASSERT_EQ(alpha.files.Count(), 2);
    // The list holds two files, so 2 is the first index past the end; it answers with null rather
    // than reading beyond the list.
    EXPECT_EQ(alpha.files.At(2), nullptr);
    const CExtensionFile& loaded = *alpha.files.At(0);
    EXPECT_EQ(Text(loaded.fileName), "exttest.dll");
    EXPECT_EQ(Text(loaded.initFunction), "on_start");
    EXPECT_EQ(Text(loaded.finalFunction), "on_end");
    EXPECT_EQ(loaded.kind, kExtensionFileLibrary);
    EXPECT_EQ(loaded.constants.Count(), 0);
    ASSERT_EQ(loaded.functions.Count(), 2);
    const CExtensionFunction& one = *loaded.functions.At(0);
    EXPECT_EQ(Text(one.name), "one");
    EXPECT_EQ(Text(one.externalName), "ext_one");
    EXPECT_EQ(one.id, 3);
    // The call type comes through as the plain number that was written, here 12.
    EXPECT_EQ(one.callType, 12);
    EXPECT_EQ(one.resultType, kExtensionTypeText);
    EXPECT_EQ(one.argCount, 3);
    // The types keep the order in which they were passed to the record: 1, 2, 0.
    EXPECT_EQ(one.ArgType(0), 1);
    EXPECT_EQ(one.ArgType(1), 2);
    EXPECT_EQ(one.ArgType(2), 0);
    // Loading leaves the source text unset. The script tests further down fill it in between
    // loading and preparation.
    EXPECT_EQ(Text(one.codeText), "(null)");
    // The default function has a negative id and accepts any argument count, so the lookups pass
    // over it.
    const CExtensionFunction& empty = *loaded.functions.At(1);
    EXPECT_EQ(Text(empty.name), "(null)") << "an offset of 0 keeps the default function";
    EXPECT_LT(empty.id, 0);
    EXPECT_EQ(empty.argCount, kExtensionAnyArgCount);

    // The absent file keeps its place in the list, so the files after it would keep their indices.
    const CExtensionFile& defaultFile = *alpha.files.At(1);
    EXPECT_EQ(defaultFile.kind, 0);
    EXPECT_EQ(defaultFile.functions.Count(), 0);
    EXPECT_EQ(Text(defaultFile.fileName), "(null)");
}

// The counterpart of the draw check above: with no package constructed, the first draw after
// loading equals the first draw of a fresh seed 5.
TEST_F(ExtensionPackagesTest, AnEmptyChunkGivesNoPackagesAndDrawsNothing) {
    Random_SetSeed(5);
    const int32_t firstDraw = Random_Int(999);
    Random_SetSeed(5);
    ASSERT_TRUE(LoadPackages({}));
    EXPECT_EQ(Random_Int(999), firstDraw);
    EXPECT_TRUE(Extension_Packages().empty());
    // These lookups run without any preparation, so they must cope with an empty package list: -1
    // for a name, the unknown count for an id and null for a function name.
    EXPECT_EQ(Extension_FindFunctionByName("anything"), -1);
    EXPECT_EQ(Extension_GetArgCount(0), kExtensionArgCountUnknown);
    EXPECT_EQ(Extension_GetFunctionName(0), nullptr);
}

// Type 1 fills all twenty places so that the cut shows: index 15 still reads 1, while 16 and 19
// read as real, the answer for a type that is not stored. The count stays 20, so it may be larger
// than the number of stored types and must not be used to index them directly.
TEST_F(ExtensionPackagesTest, TypesBeyondTheSixteenthAreDroppedButCounted) {
    std::vector<int32_t> types(20, 1);
    ASSERT_TRUE(LoadPackages({Package("P", {LibraryFile({Function("wide", 0, types)})})}));
    const CExtensionFunction& wide = *Extension_Packages()[0]->files.At(0)->functions.At(0);
    EXPECT_EQ(wide.argCount, 20);
    EXPECT_EQ(wide.ArgType(15), 1);
    EXPECT_EQ(wide.ArgType(16), kExtensionTypeReal);
    EXPECT_EQ(wide.ArgType(19), kExtensionTypeReal);
    EXPECT_EQ(Extension_GetArgCount(0), 20);
}

// The packages overlap on purpose: "dup" has id 5 in the first and 6 in the second, id 7 belongs
// to "flexible" and to "counted", and "late" has a usable id only in the second.
TEST_F(ExtensionPackagesTest, LookupsFollowPackageOrderAndExactNames) {
    ExtensionFunctionRecord anyCount = Function("flexible", 7);
    // Overrides the count that would go with the empty type list; -1 stands for any number of
    // arguments.
    anyCount.argCount = -1;
    ASSERT_TRUE(LoadPackages({
        Package("First", {LibraryFile({Function("dup", 5, {2}), anyCount, Function("late", -3)})}),
        Package("Second", {LibraryFile({Function("dup", 6, {2, 2}), Function("counted", 7, {2, 2}),
                                         Function("late", 8, {2, 2, 2})})}),
    }));
    EXPECT_EQ(Extension_FindFunctionByName("dup"), 5) << "the first package wins";
    EXPECT_EQ(Extension_FindFunctionByName("Dup"), -1) << "names compare byte for byte";
    EXPECT_EQ(Extension_FindFunctionByName("late"), 8) << "a negative id goes on to the next package";
    // "flexible" is met first but accepts any count, so the search goes on to "counted" and its
    // two types.
    EXPECT_EQ(Extension_GetArgCount(7), 2) << "the first count that is not 'any'";
    EXPECT_EQ(Extension_GetArgCount(5), 1);
    EXPECT_EQ(Extension_GetArgCount(99), kExtensionArgCountUnknown);
    // The name lookup does stop at the first owner of the id. For id 7 the name therefore comes
    // from the first package and the argument count from the second.
    EXPECT_EQ(NameOf(7), "flexible");
    EXPECT_EQ(NameOf(6), "dup");
    EXPECT_EQ(NameOf(99), "(null)");

    // Game code does not use the bare id but a callable id, which is the base plus the id. The
    // count is then asked for with the callable id, and again 2 comes from "counted".
    int32_t callable = -1;
    ASSERT_TRUE(Code_Function_Lookup("counted", &callable));
    EXPECT_EQ(callable, kExtensionIdBase + 7);
    EXPECT_EQ(Code_Function_ArgCount(callable), 2);
}

// Word offsets inside a container of one package, one file, one function.
struct ChunkPlaces {
    // Offsets from the start of the container. `body` is where the package count stands; the
    // others are where each record begins.
    uint64_t body, package, file, function;
};

// Follows the first entry at each level. The count is the word just before that entry: packages at
// body + 0 and + 4, files at package + 12 and + 16, functions at file + 16 and + 20. The words are
// used as positions without a check, so this must run on an undamaged container.
ChunkPlaces PlacesOf(const std::vector<uint8_t>& bytes) {
    ChunkPlaces places{};
    places.body = ExtensionChunk(bytes).bodyOffset;
    places.package = packer::ReadWord(bytes, places.body + 4);
    places.file = packer::ReadWord(bytes, places.package + 16);
    places.function = packer::ReadWord(bytes, places.file + 20);
    return places;
}

// Covers counts, entries and references at every level. Some of the damage lies in the innermost
// function record, where the package and file around it are sound, and the load must still keep
// nothing of them.
TEST_F(ExtensionPackagesTest, DamagedChunksAreRefusedWhole) {
    const Packages packages = {Package("P", {LibraryFile({Function("f", 0, {2, 2}, 2, "ext_subtract")})})};
    // Each row overwrites one word at `place` + `add`. The row with 0xFFFFFFF0 tests the
    // arithmetic as well: adding 16 to it in 32 bits wraps round to 0, which would look like a
    // position inside the chunk.
    const struct {
        const char* what;
        uint64_t ChunkPlaces::*place;
        uint64_t add;
        uint32_t value;
    } damages[] = {
        {"package count past the chunk", &ChunkPlaces::body, 0, 0x40000000},
        {"package entry outside the chunk", &ChunkPlaces::body, 4, 8},
        {"package entry past the chunk end", &ChunkPlaces::body, 4, 0xFFFFFFF0},
        {"file count past the chunk", &ChunkPlaces::package, 12, 0x10000000},
        {"file entry outside the chunk", &ChunkPlaces::package, 16, 12},
        {"function count past the chunk", &ChunkPlaces::file, 16, 5000},
        {"function entry outside the chunk", &ChunkPlaces::file, 20, 4},
        {"argument types past the chunk", &ChunkPlaces::function, 20, 100000},
        {"name reference outside the container", &ChunkPlaces::function, 0, 0xFFFFFF00},
        {"name reference into a chunk header", &ChunkPlaces::package, 4, 2},
    };
    for (const auto& damage : damages) {
        // A new container for each row keeps the damages from adding up. The places are read
        // before the write, because a damaged entry could no longer be followed.
        std::vector<uint8_t> bytes = BuildContainer(packages);
        const ChunkPlaces places = PlacesOf(bytes);
        packer::WriteWord(bytes, places.*(damage.place) + damage.add, damage.value);
        EXPECT_FALSE(LoadBytes(bytes)) << damage.what;
        EXPECT_TRUE(Extension_Packages().empty()) << damage.what;
        EXPECT_EQ(Extension_FindFunctionByName("f"), -1) << damage.what;
    }

    std::vector<uint8_t> bytes = BuildContainer(packages);
    // Read as a signed word, 0xFFFFFFFB is -5. The sign decides the outcome: the positive
    // 0x10000000 in the table is refused as too large, but a negative count loads as no files.
    packer::WriteWord(bytes, PlacesOf(bytes).package + 12, 0xFFFFFFFB);
    EXPECT_TRUE(LoadBytes(bytes)) << "a negative file count is an empty list";
    ASSERT_EQ(Extension_Packages().size(), 1u);
    EXPECT_EQ(Extension_Packages()[0]->files.Count(), 0);
}

TEST_F(ExtensionPackagesTest, PreparationDefinesLibraryFunctionsAndDropsTheReservedFolder) {
    ExtensionFileRecord hiddenFile = LibraryFile({Function("hidden", 0, {}, 2, "ext_constant")});
    // No script or function has this name. If the package outlived preparation, calling the
    // initialisation functions would fail, which the check after the kinds relies on.
    hiddenFile.initFunction = "not_anywhere";
    ExtensionPackageRecord reserved = Package("Hidden", {hiddenFile});
    // Preparation recognises the reserved package by this folder name; the package's own name
    // plays no part.
    reserved.folderName = "QuiloGames";
    ExtensionFileRecord unsupported;
    unsupported.kind = kExtensionFileUnsupported;
    unsupported.functions = {Function("nothing", 5)};
    // The ids in use are 1, 2, 4 and 5, which leaves 3 as a gap and makes 5 the largest.
    ASSERT_TRUE(LoadPackages({
        reserved,
        Package("Lib", {LibraryFile({Function("sub", 1, {2, 2}, 2, "ext_subtract", 12),
                                     Function("greet", 2, {1}, 1, "ext_greet", 11),
                                     Function("missing", 4, {}, 2, "ext_not_exported")}),
                        unsupported}),
    }));
    ASSERT_TRUE(Extension_Prepare());
    // The dropped package leaves a null in its slot instead of being erased, so the indices of the
    // packages after it stay as they were. Code that walks the list has to skip nulls.
    EXPECT_EQ(Extension_Packages()[0], nullptr);
    EXPECT_EQ(Extension_FindFunctionByName("hidden"), -1);
    // An id within the range has a call kind, and a library id besides if its export was found. Id
    // 4 is in range but has no library function; id 6 is past the largest and has no kind either.
    EXPECT_EQ(Extension_CallKindOf(1), kExtensionCallLibrary);
    EXPECT_GE(Extension_LibraryIdOf(1), 0);
    EXPECT_EQ(Extension_LibraryIdOf(4), -1) << "an export that is not there";
    EXPECT_EQ(Extension_CallKindOf(5), kExtensionCallNothing);
    EXPECT_EQ(Extension_CallKindOf(6), -1);
    EXPECT_TRUE(Extension_CallInitFunctions()) << "the dropped package's initialisation is not looked for";

    // The result starts as 77 to show whether a call wrote to it. Ids 3 and 4 have no export
    // behind them and write 0. Id 5 counts as called but leaves the 77. Ids 6 and -1 are out of
    // range: the call returns false and also leaves the 77.
    const struct {
        const char* what;
        int32_t id;
        std::vector<CTaggedValue> args;
        bool called;
        std::string result;
    } cases[] = {
        {"library reals", 1, {TaggedValue_Real(9), TaggedValue_Real(4)}, true, "5"},
        {"library text", 2, {StringValue("zed")}, true, "hello, zed"},
        {"export not found", 4, {}, true, "0"},
        {"id without a function", 3, {}, true, "0"},
        {"no implementation", 5, {}, true, "77"},
        {"beyond the largest id", 6, {}, false, "77"},
        {"negative id", -1, {}, false, "77"},
    };
    for (const auto& c : cases) {
        CTaggedValue result = TaggedValue_Real(77);
        EXPECT_EQ(Extension_CallFunction(c.id, static_cast<int32_t>(c.args.size()), c.args.data(), &result), c.called)
            << c.what;
        EXPECT_EQ(DisplayText(result), c.result) << c.what;
        TaggedValue_Release(&result);
        // The results and the text arguments are released by the caller; the call does not take
        // them over.
        for (CTaggedValue value : c.args) TaggedValue_Release(&value);
    }
}

TEST_F(ExtensionPackagesTest, TheExtSwitchTurnsLibraryCallsOffAtPreparation) {
    const Packages packages = {Package("Lib", {LibraryFile({Function("sub", 0, {2, 2}, 2, "ext_subtract")})})};
    // The switched-off pass runs first, so the second pass also shows that preparing again turns
    // the calls back on.
    for (const bool off : {true, false}) {
        ASSERT_TRUE(LoadPackages(packages));
        // The flag is set only while preparation runs and is cleared before the call below. That
        // call still yields 0, so the setting is taken over at preparation and later changes to
        // the flag have no effect on it.
        g_CommandLine.skipExternalCalls = off;
        ASSERT_TRUE(Extension_PrepareForGame());
        g_CommandLine.skipExternalCalls = false;
        EXPECT_GE(Extension_LibraryIdOf(0), 0) << "the library is still loaded";
        CTaggedValue args[] = {TaggedValue_Real(9), TaggedValue_Real(4)};
        // Starts as 77, so the 0 of the switched-off pass is a value that the call wrote, not one
        // left over.
        CTaggedValue result = TaggedValue_Real(77);
        EXPECT_TRUE(Extension_CallFunction(0, 2, args, &result));
        EXPECT_EQ(DisplayText(result), off ? "0" : "5") << (off ? "-ext" : "without -ext");
    }
}

// Id 0 is in range even though no function has it, and it behaves like the gap id 3 in the
// preparation test: library kind, no library id, and a call that overwrites the 3 with 0. Id 1 is
// already out of range.
TEST_F(ExtensionPackagesTest, WithoutPackagesTheTablesHoldOneInertId) {
    ASSERT_TRUE(LoadPackages({}));
    ASSERT_TRUE(Extension_Prepare());
    EXPECT_EQ(Extension_CallKindOf(0), kExtensionCallLibrary);
    EXPECT_EQ(Extension_LibraryIdOf(0), -1);
    EXPECT_EQ(Extension_CallKindOf(1), -1);
    CTaggedValue result = TaggedValue_Real(3);
    EXPECT_TRUE(Extension_CallFunction(0, 0, nullptr, &result));
    EXPECT_EQ(result.real, 0.0);
    EXPECT_TRUE(Extension_CallInitFunctions());
    EXPECT_TRUE(Extension_CallFinalFunctions());
}

// Game code calling extension functions, with a script runner around it.
class ExtensionCallTest : public ScriptRunTest {
protected:
    void SetUp() override {
        ScriptRunTest::SetUp();
        GameFiles_SetFolders(kFolder, "");
    }
    // Undoes the set-up in reverse: the extension state and the folders go while the script runner
    // still exists, and the runner comes down last.
    void TearDown() override {
        Extension_FreeAll();
        DLL_FreeLibrary("exttest.dll");
        DLL_ForgetAll();
        GameFiles_Reset();
        ScriptRunTest::TearDown();
    }

    // One library file (subtract, greet, constant) and one script file whose
    // function "addup" gets `code` as its source.
    bool Prepare(const char* code, const char* init = nullptr, const char* final = nullptr) {
        // The ids 1, 2 and 4 leave 3 to the script function, so the ids of the two files
        // interleave and the tables are filled from both.
        ExtensionFileRecord library = LibraryFile({Function("subtract", 1, {2, 2}, 2, "ext_subtract"),
                                                   Function("greet", 2, {1}, 1, "ext_greet"),
                                                   Function("constant", 4, {}, 2, "ext_constant")});
        if (init != nullptr) library.initFunction = init;
        if (final != nullptr) library.finalFunction = final;
        ExtensionFileRecord script;
        script.kind = kExtensionFileScript;
        script.functions = {Function("addup", 3, {2, 2})};
        if (!LoadPackages({Package("Lib", {library, script})})) return false;
        // Must stand between loading and preparation: loading leaves the text unset, and
        // preparation compiles it. Index 1 is the script file, since the library file comes first
        // in the package.
        Extension_Packages()[0]->files.At(1)->functions.At(0)->codeText.Set(code);
        return Extension_Prepare();
    }
};

TEST_F(ExtensionCallTest, BothInterpretersCallLibraryAndScriptFunctions) {
    // The body writes to an argument slot beyond the two it is given, to check that the caller's
    // arguments are restored after the call.
    ASSERT_TRUE(Prepare("argument2 = 99; return argument0 + argument1;"));
    for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
        ScriptRun run = Run(interpreter, "return subtract(10, 4);");
        EXPECT_EQ(run.output, "6\n") << InterpreterName(interpreter) << run.error;
        run = Run(interpreter, "return greet(\"ann\");");
        EXPECT_EQ(run.output, "hello, ann\n") << InterpreterName(interpreter) << run.error;
        // The caller runs with 7, 8 and 9. `addup(1, 2)` prints 3 and sets its own `argument2` to
        // 99; the caller must still return its 9. A 99 in the output would mean that both share
        // their argument slots.
        run = Run(interpreter, "show_debug_message(addup(1, 2)); return argument2;",
                  {TaggedValue_Real(7), TaggedValue_Real(8), TaggedValue_Real(9)});
        EXPECT_EQ(run.output, "3\n9\n") << InterpreterName(interpreter) << run.error;
    }
}

// The bytecode interpreter reports a run error where it happens, naming the
// unit; the tree interpreter hands it back up with the function's name.
TEST_F(ExtensionCallTest, AFailingScriptFunctionNamesItself) {
    // The source compiles, since an unknown variable only fails when it is read. Preparation
    // succeeds and the error comes from the call.
    ASSERT_TRUE(Prepare("return undefined_thing_xyz + 1;"));
    const struct {
        Interpreter interpreter;
        const char* named;
    } cases[] = {
        {Interpreter::kBytecode, "at Extension.Lib.addup"},
        {Interpreter::kTree, "In extension function addup"},
    };
    for (const auto& c : cases) {
        const ScriptRun run = Run(c.interpreter, "return addup(1, 2);");
        // Either sign of failure is accepted, because the two interpreters report the error along
        // different paths.
        EXPECT_TRUE(!run.ran || run.exits > 0) << InterpreterName(c.interpreter);
        EXPECT_NE(run.error.find(c.named), std::string::npos) << InterpreterName(c.interpreter) << ": " << run.error;
        EXPECT_NE(run.error.find("undefined_thing_xyz"), std::string::npos) << InterpreterName(c.interpreter);
    }
}

// A syntax error, unlike the unknown variable in the test above, is found while preparing, so no
// call is needed to see it.
TEST_F(ExtensionCallTest, ACompileErrorStopsPreparation) {
    EXPECT_FALSE(Prepare("return (;"));
    // An ASSERT, because constructing a std::string from a null pointer is undefined.
    ASSERT_NE(Code_Error_LastText(), nullptr);
    EXPECT_NE(std::string(Code_Error_LastText()).find("COMPILATION ERROR in extension package Lib"),
              std::string::npos);
    EXPECT_TRUE(Code_Aborting) << "reported as fatal";
}

TEST_F(ExtensionCallTest, CompiledUnitsCallThroughTheCallableId) {
    ASSERT_TRUE(Prepare("return argument0 * argument1;"));
    CTaggedValue a = TaggedValue_Real(9), b = TaggedValue_Real(2);
    // Compiled units pass an array of pointers to values, while `Extension_CallFunction` takes the
    // values themselves in one array.
    CTaggedValue* argv[] = {&a, &b};
    CTaggedValue result = TaggedValue_Undefined();
    // Base + 1 reaches the library's subtract, 9 - 2 = 7. Base + 3 reaches the script function,
    // whose body multiplies in this test despite its name: 9 * 2 = 18. Both kinds go through the
    // same entry.
    Builtin_CallByIndex(m_self, m_self, &result, 2, kExtensionIdBase + 1, argv);
    EXPECT_EQ(DisplayText(result), "7");
    Builtin_CallByIndex(m_self, m_self, &result, 2, kExtensionIdBase + 3, argv);
    EXPECT_EQ(DisplayText(result), "18");
    TaggedValue_Release(&result);
}

TEST_F(ExtensionCallTest, InitialisationAndFinalisationRunScriptsFirstThenFunctions) {
    // Reads the library's own call counter. Reading does not raise it, as the equality check below
    // needs. The result starts as -1, which no count can be.
    const auto libraryCalls = [] {
        const int32_t id = DLL_DefineFunction("exttest.dll", "ext_calls", 0, 0, nullptr, kExternalKindReal);
        CTaggedValue result = TaggedValue_Real(-1);
        DLL_CallFunction(id, 0, nullptr, &result);
        return result.real;
    };
    ASSERT_TRUE(Prepare("return 1;", "constant", "constant"));
    // Clears the script list, so that "constant" is the only script and the name can mean either
    // it or the library function.
    Script_DeleteAll();
    const int32_t index = Script_AddFromText("constant", "show_debug_message(\"script ran\");");
    ASSERT_TRUE(Script_GetByIndex(index)->Compile());
    // Drops any earlier output, so the comparison below sees only what the initialisation printed.
    g_ScriptOutput.clear();
    const double before = libraryCalls();
    EXPECT_TRUE(Extension_CallInitFunctions());
    EXPECT_EQ(g_ScriptOutput, "script ran\n");
    EXPECT_EQ(libraryCalls(), before) << "a script of the name wins over the function";

    // With the script gone the same name falls through to the library function, and the counter
    // goes up by exactly one.
    Script_DeleteAll();
    EXPECT_TRUE(Extension_CallFinalFunctions());
    EXPECT_EQ(libraryCalls(), before + 1) << "without the script the package's function runs";
}

TEST_F(ExtensionCallTest, AMissingInitialisationFunctionIsFatal) {
    ASSERT_TRUE(Prepare("return 1;", "nope", "gone"));
    EXPECT_FALSE(Extension_CallInitFunctions());
    ASSERT_NE(Code_Error_LastText(), nullptr);
    EXPECT_NE(std::string(Code_Error_LastText()).find("Could not locate initialization function nope"),
              std::string::npos);
    EXPECT_TRUE(Code_Aborting) << "reported as fatal";
    // Clears the text and the abort state of the first failure, so that the checks below can only
    // be met by the finalisation's own error.
    Code_Error_ResetState();
    EXPECT_FALSE(Extension_CallFinalFunctions());
    ASSERT_NE(Code_Error_LastText(), nullptr);
    EXPECT_NE(std::string(Code_Error_LastText()).find("Could not locate finalization function gone"),
              std::string::npos);
}

}  // namespace
