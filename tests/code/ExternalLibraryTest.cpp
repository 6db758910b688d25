// External library calls against a small library in a game folder of its own:
// every argument and result kind, the sharing and freeing of libraries, the
// refusals, the "-ext" switch, the runner callbacks, and the external_
// built-ins over the layer.
#include "code/ExternalLibrary.h"

#include "BuiltinCallTestSupport.h"
#include "core/GameFiles.h"
#include "ds/DsMap.h"
#include "ds/DsResultMaps.h"
#include "world/internal/ExternalCallFunctions.h"

#include <array>
#include <string>
#include <variant>
#include <vector>

namespace {

constexpr char kFolder[] = TRV2_EXTTEST_FOLDER;
// Resolves to "exttest.so" in the folder above; the ending is swapped by the library layer.
constexpr char kLibrary[] = "exttest.dll";

// R and T are the real and text kinds in the argument lists and result kinds below.
constexpr int32_t R = kExternalKindReal;
constexpr int32_t T = kExternalKindText;

class ExternalLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameFiles_SetFolders(kFolder, "");
        // The switch is global to the library layer, so it is cleared both here and in TearDown;
        // one test turns it on.
        DLL_SetExternalCallsOff(false);
    }

    // Frees the library and forgets the definitions, so that each test starts with no functions
    // defined; one test below expects a count of 0.
    void TearDown() override {
        DLL_FreeLibrary(kLibrary);
        DLL_ForgetAll();
        DLL_SetExternalCallsOff(false);
        GameFiles_Reset();
    }

    // Takes the argument count from the list, so the two cannot disagree. A definition for any
    // count (-1) has to call `DLL_DefineFunction` directly.
    static int32_t Define(const char* function, std::vector<int32_t> kinds, int32_t resultKind,
                          const char* library = kLibrary) {
        return DLL_DefineFunction(library, function, 0, static_cast<int32_t>(kinds.size()), kinds.data(), resultKind);
    }

    static CallResult Call(int32_t id, ArgList& args) {
        CallResult result;
        DLL_CallFunction(id, args.count(), args.data(), &result.v);
        return result;
    }

    // How often the library's counting functions ran so far.
    static double LibraryCalls() {
        // Needs external calls switched on, since a switched-off call yields 0 instead of the
        // count. Reading the counter does not raise it, so two readings can be compared directly.
        const int32_t id = Define("ext_calls", {}, R);
        ArgList none;
        return Call(id, none).Real();
    }
};

TEST_F(ExternalLibraryTest, LibraryNamesResolveInsideTheGameFolderOnly) {
    const std::string folder = kFolder;
    // Backslashes count as separators, "." and empty parts vanish, and a final ".dll" in any case
    // becomes ".so", but not one in the middle of a name. Absolute paths, drive letters and every
    // ".." part give an empty path, even "a/..\exttest.so", which would have stayed inside. A bare
    // "libm.so.6" means a file in the game folder, not the system's library.
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"exttest.dll", folder + "exttest.so"},
        {"sub\\Plugin.DLL", folder + "sub/Plugin.so"},
        {"./a//b.so", folder + "a/b.so"},
        {"name.dll.txt", folder + "name.dll.txt"},
        {"/usr/lib/x86_64-linux-gnu/libm.so.6", ""},
        {"\\windows\\x.dll", ""},
        {"C:\\x.dll", ""},
        {"../exttest.so", ""},
        {"a/../../exttest.so", ""},
        {"a/..\\exttest.so", ""},
        {"libm.so.6", folder + "libm.so.6"},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DLL_ResolveLibraryName(c.name), c.path) << (c.name != nullptr ? c.name : "(null)");
    }
    EXPECT_EQ(DLL_ResolveLibraryName(std::string(1100, 'a').c_str()), "") << "a path beyond 1023 bytes";
}

TEST_F(ExternalLibraryTest, EveryArgumentAndResultKindRoundTrips) {
    // The expected values show that each argument arrives in its own place. The weighted functions
    // multiply each by its position, so 1 to 5 give 1 + 4 + 9 + 16 + 25 = 55, and a swap or a loss
    // changes the sum. In 3452 the digits are 3, the length of "four", 5 and the length of "ab".
    // Texts appear only with up to four arguments; longer lists are all reals.
    const struct {
        const char* function;
        std::vector<int32_t> kinds;
        int32_t resultKind;
        std::vector<std::variant<double, const char*>> args;
        std::variant<double, std::string> expected;
    } cases[] = {
        {"ext_constant", {}, R, {}, 42.0},
        {"ext_subtract", {R, R}, R, {7.0, 2.0}, 5.0},
        {"ext_greet", {T}, T, {"bob"}, std::string("hello, bob")},
        {"ext_mixed", {R, T, R, T}, R, {3.0, "four", 5.0, "ab"}, 3452.0},
        {"ext_join", {T, R, T, R}, T, {"x", 1.5, "y", -2.0}, std::string("x|1.5|y|-2")},
        {"ext_weighted5", {R, R, R, R, R}, R, {1.0, 2.0, 3.0, 4.0, 5.0}, 55.0},
        {"ext_weighted9", {R, R, R, R, R, R, R, R, R}, R, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0}, 285.0},
        {"ext_weighted16",
         std::vector<int32_t>(16, R),
         R,
         {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0},
         1496.0},
        {"ext_describe8", std::vector<int32_t>(8, R), T, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.5},
         std::string("1 2 3 4 5 6 7 8.5")},
    };
    for (const auto& c : cases) {
        const int32_t id = Define(c.function, c.kinds, c.resultKind);
        ASSERT_GE(id, 0) << c.function;
        ArgList args;
        for (const auto& arg : c.args) {
            // The type held by the variant picks the builder call, so a row's values have to match
            // its kinds.
            if (std::holds_alternative<double>(arg)) args.Real(std::get<double>(arg));
            else args.Str(std::get<const char*>(arg));
        }
        const CallResult result = Call(id, args);
        if (std::holds_alternative<double>(c.expected)) {
            // Checks the kind before the number is read, so a text result fails here with the
            // function's name.
            ASSERT_TRUE(result.IsReal()) << c.function;
            EXPECT_EQ(result.Real(), std::get<double>(c.expected)) << c.function;
        } else {
            EXPECT_EQ(result.Text(), std::get<std::string>(c.expected)) << c.function;
        }
    }
}

TEST_F(ExternalLibraryTest, TextResultsAreCopiesAndANullTextStaysWithoutText) {
    const int32_t greet = Define("ext_greet", {T}, T);
    ArgList first, second;
    first.Str("ann");
    second.Str("ben");
    // Both calls run before either result is checked. If the first result pointed into the
    // library's buffer, it would now read "hello, ben".
    const CallResult a = Call(greet, first);
    const CallResult b = Call(greet, second);
    EXPECT_EQ(a.Text(), "hello, ann") << "the library's buffer was overwritten by the second call";
    EXPECT_EQ(b.Text(), "hello, ben");

    const int32_t none = Define("ext_no_text", {}, T);
    ArgList noArgs;
    // A null from the library stays a null text and is not turned into an empty one.
    EXPECT_TRUE(Call(none, noArgs).IsNullText());
}

TEST_F(ExternalLibraryTest, ArgumentsOfAnotherKindPassSafeValues) {
    const int32_t greet = Define("ext_greet", {T}, T);
    ArgList real;
    real.Real(5);
    EXPECT_EQ(Call(greet, real).Text(), "hello, ") << "a real for a text passes the empty text";
    ArgList nullText;
    nullText.Str(nullptr);
    EXPECT_EQ(Call(greet, nullText).Text(), "hello, ");

    const int32_t subtract = Define("ext_subtract", {R, R}, R);
    ArgList mixed;
    mixed.Int32(9).Str("7");
    // 9 - 0 = 9. Had the text "7" been converted to a number, the result would be 2.
    EXPECT_EQ(Call(subtract, mixed).Real(), 9.0) << "an integer counts as its number, a text as 0";
}

TEST_F(ExternalLibraryTest, DefinitionsThatCannotBeMadeGiveMinusOne) {
    // The same text among four arguments is accepted by the round-trip test; five is where all
    // arguments must be real.
    const std::vector<int32_t> fiveWithText = {R, R, T, R, R};
    // This names the very library that the other tests load, so the refusal comes from the form of
    // the path and not from an absent file.
    const std::string absolute = std::string(kFolder) + "exttest.so";
    const struct {
        const char* what;
        const char* library;
        const char* function;
        std::vector<int32_t> kinds;
    } cases[] = {
        {"missing library", "nothere.dll", "ext_constant", {}},
        {"missing function", kLibrary, "ext_not_exported", {}},
        {"17 arguments", kLibrary, "ext_weighted16", std::vector<int32_t>(17, R)},
        {"text among 5 arguments", kLibrary, "ext_weighted5", fiveWithText},
        {"library outside the folder", "../extlib/exttest.so", "ext_constant", {}},
        {"absolute library", absolute.c_str(), "ext_constant", {}},
        {"no function name", kLibrary, nullptr, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Define(c.function, c.kinds, R, c.library), -1) << c.what;
    }
    // A refused definition leaves no entry behind and uses up no id.
    EXPECT_EQ(DLL_FunctionCount(), 0);
    EXPECT_GE(Define("ext_constant", {}, R), 0) << "the library itself loads";
}

TEST_F(ExternalLibraryTest, RefusedCallsYieldTheRealZeroWithoutCallingTheLibrary) {
    const int32_t subtract = Define("ext_subtract", {R, R}, R);
    const double before = LibraryCalls();
    ArgList three;
    three.Real(1).Real(2).Real(3);
    // Three arguments for a function of two: the count has to match exactly, and extra arguments
    // are not just dropped.
    CallResult result = Call(subtract, three);
    EXPECT_TRUE(result.IsReal());
    EXPECT_EQ(result.Real(), 0.0);
    ArgList two;
    two.Real(1).Real(2);
    // -1 is what a failed definition returns, so a caller may pass it on unchecked and gets 0.
    EXPECT_EQ(Call(-1, two).Real(), 0.0);
    EXPECT_EQ(Call(DLL_FunctionCount() + 3, two).Real(), 0.0);
    // Unlike the refusals in the test above, this definition succeeds and gives a valid id; only
    // its calls are refused.
    const int32_t any = DLL_DefineFunction(kLibrary, "ext_constant", 0, -1, nullptr, R);
    ASSERT_GE(any, 0);
    ArgList none;
    EXPECT_EQ(Call(any, none).Real(), 0.0) << "a function of any argument count is never called";
    // The zeros alone could have come from the library; the unchanged counter shows that it was
    // not entered.
    EXPECT_EQ(LibraryCalls(), before);
}

TEST_F(ExternalLibraryTest, FreeingMakesEveryFunctionOfTheLibraryInert) {
    const int32_t first = Define("ext_subtract", {R, R}, R);
    const int32_t second = Define("ext_constant", {}, R);
    ASSERT_NE(first, second);
    DLL_FreeLibrary("nothere.dll");
    ArgList two, none;
    two.Real(3).Real(1);
    EXPECT_EQ(Call(first, two).Real(), 2.0) << "freeing another name touches nothing";

    // Freeing goes by library name, so both functions become inert at once, although each has its
    // own id.
    DLL_FreeLibrary(kLibrary);
    EXPECT_EQ(Call(first, two).Real(), 0.0);
    EXPECT_EQ(Call(second, none).Real(), 0.0);

    // Defining again loads the library anew under a larger id. An id kept from before the free can
    // therefore never reach a later function.
    const int32_t again = Define("ext_subtract", {R, R}, R);
    EXPECT_GT(again, second) << "ids are never reused";
    EXPECT_EQ(Call(again, two).Real(), 2.0);
    EXPECT_EQ(Call(first, two).Real(), 0.0) << "the old ids stay freed";
}

TEST_F(ExternalLibraryTest, WithCallsSwitchedOffDefinitionsStillLoadAndRegister) {
    // Both counters are read before the switch is thrown, because reading them is itself an
    // external call.
    const double registrations = [] {
        const int32_t id = Define("ext_registrations", {}, R);
        ArgList none;
        return Call(id, none).Real();
    }();
    const double calls = LibraryCalls();
    DLL_SetExternalCallsOff(true);
    const int32_t constant = Define("ext_constant", {}, R);
    EXPECT_GE(constant, 0);
    // Defining this function is enough to make it run, with no call from the test. That happens
    // even with calls switched off, as the counter shows afterwards.
    EXPECT_GE(Define("ext_RegisterCallbacks", {T, T, T, T}, R), 0);
    ArgList none;
    const CallResult off = Call(constant, none);
    EXPECT_TRUE(off.IsReal());
    EXPECT_EQ(off.Real(), 0.0);
    // Has to come before the readings below, which would otherwise yield 0.
    DLL_SetExternalCallsOff(false);
    EXPECT_EQ(LibraryCalls(), calls) << "no call reached the library while switched off";
    const int32_t count = Define("ext_registrations", {}, R);
    EXPECT_EQ(Call(count, none).Real(), registrations + 1) << "the registration still ran";
    // The same id that gave 0 now gives 42: the switch is looked at on each call and is not fixed
    // when the function is defined.
    EXPECT_EQ(Call(constant, none).Real(), 42.0);
}

TEST_F(ExternalLibraryTest, TheLibraryReachesTheRunnerThroughItsCallbacks) {
    // The definition alone hands the callbacks to the library, so it has to come before
    // `ext_make_map`, which builds its map through them.
    ASSERT_GE(Define("ext_RegisterCallbacks", {T, T, T, T}, R), 0);
    const int32_t make = Define("ext_make_map", {}, R);
    ArgList none;
    const CallResult map = Call(make, none);
    ASSERT_GE(map.Real(), 0.0);
    const int32_t handle = static_cast<int32_t>(map.Real());
    CDS_Dictionary* dictionary = DsMap_Get(handle);
    ASSERT_NE(dictionary, nullptr);
    // The key is a temporary text that is released after the search. The returned pair belongs to
    // the dictionary and stays valid until the map is destroyed.
    auto find = [&](const char* key) {
        CTaggedValue text{};
        TaggedValue_SetString(&text, key);
        KeyValuePair* pair = dictionary->Find(&text);
        TaggedValue_Release(&text);
        return pair;
    };
    const struct {
        const char* key;
        std::variant<double, std::string> value;
    } expected[] = {{"a", 1.5}, {"b", std::string("bee")}, {"c", 3.0}, {"d", std::string("dee")}};
    for (const auto& e : expected) {
        const KeyValuePair* pair = find(e.key);
        ASSERT_NE(pair, nullptr) << e.key;
        if (std::holds_alternative<double>(e.value)) {
            ASSERT_EQ(pair->value.Kind(), KIND_REAL) << e.key;
            EXPECT_EQ(pair->value.real, std::get<double>(e.value)) << e.key;
        } else {
            ASSERT_EQ(pair->value.Kind(), KIND_STRING) << e.key;
            EXPECT_STREQ(pair->value.str, std::get<std::string>(e.value).c_str()) << e.key;
        }
    }
    // The map lives in the runner and not in the library, so freeing the library in TearDown would
    // not remove it.
    DsMap_DestroyIndex(handle);
}

// The built-ins over the shared library layer.
TEST_F(ExternalLibraryTest, ExternalBuiltinsDefineCallAndFree) {
    RegisteredBuiltins builtins(&RegisterExternalCallFunctions);
    // Connects the built-ins to the same layer that the tests above call directly, so
    // `DLL_FreeLibrary` in TearDown also covers what is defined here.
    External_InstallLibraryLayer(External_SharedLibraryLayer());
    ArgList define;
    // The last three values are the argument count 2 and one kind for each argument. At this level
    // 0 is a real and 1 a text, unlike extension records, where the tests use 2 for a real.
    define.Str(kLibrary).Str("ext_subtract").Real(0).Real(0).Real(2).Real(0).Real(0);
    const CallResult id = RegisteredBuiltins::Call("external_define", define);
    ASSERT_GE(id.Real(), 0.0);

    ArgList call;
    call.Real(id.Real()).Real(9).Real(4);
    EXPECT_EQ(RegisteredBuiltins::Call("external_call", call).Real(), 5.0);
    EXPECT_EQ(RegisteredBuiltins::Call("external_call2", call).Real(), 5.0);

    ArgList defineGreet;
    // The numbered form takes no count: the two values are the result kind and the kind of the
    // single argument, both text.
    defineGreet.Str(kLibrary).Str("ext_greet").Real(1).Real(1);
    const CallResult greet = RegisteredBuiltins::Call("external_define1", defineGreet);
    ArgList callGreet;
    callGreet.Real(greet.Real()).Str("eve");
    EXPECT_EQ(RegisteredBuiltins::Call("external_call1", callGreet).Text(), "hello, eve");

    ArgList defineFive;
    // With five arguments only the result kind is given, since the arguments can only be reals.
    defineFive.Str(kLibrary).Str("ext_weighted5").Real(0);
    const CallResult five = RegisteredBuiltins::Call("external_define5", defineFive);
    ArgList callFive;
    // The id comes first, then the arguments: 1 + 2 + 3 + 4 + 5 * 2 = 20.
    callFive.Real(five.Real()).Real(1).Real(1).Real(1).Real(1).Real(2);
    EXPECT_EQ(RegisteredBuiltins::Call("external_call5", callFive).Real(), 20.0);

    ArgList free;
    free.Str(kLibrary);
    RegisteredBuiltins::Call("external_free", free);
    // Both ids are dead after one free. The second was defined with a text result, yet it too
    // yields the real 0.
    EXPECT_EQ(RegisteredBuiltins::Call("external_call", call).Real(), 0.0);
    EXPECT_EQ(RegisteredBuiltins::Call("external_call1", callGreet).Real(), 0.0);
}

}  // namespace
