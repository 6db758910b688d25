// An array index pair [row, column] whose row or column is NaN, infinite or
// beyond 32 bits, or whose flat index (row * 32000 + column) passes 32 bits,
// names no cell: reading or writing it is an error in the bytecode's fused
// runs, in its general handlers (the loop the debugger runs) and in the tree,
// for a local array, an instance's and a global one. A wrapped index would
// name another cell (a NaN row gave row 0).
#include "code/Bytecode.h"
#include "code/ScriptTestSupport.h"
#include "code/VMDebugHooks.h"
#include "code/internal/VMFastPaths.h"
#include "code/internal/VMInstructions.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

enum class Path { kFused, kGeneral, kTree };

const char* PathName(Path path) {
    switch (path) {
        case Path::kFused: return "fused";
        case Path::kGeneral: return "general";
        default: return "tree";
    }
}

// Where the array and its indices live; each shape reaches other handlers.
struct Shape {
    const char* name;
    const char* declarations;
    const char* array;
    const char* reported;  // the instance and name the bytecode's message gives
};

const Shape kShapes[] = {
    // Fused cell reads and writes of a local array by two locals.
    {"local_array", "var a, i, j, v;", "a", "- -7.a("},
    // The fused flat index of two locals, for an instance's array.
    {"instance_array_by_locals", "var i, j, v;", "a", "- -6.a("},
    // The conversions and the integer product and sum one by one.
    {"instance_array", "", "a", "- -6.a("},
    {"global_array", "", "global.g", "- -5.g("},
};

struct BadValue {
    const char* name;
    const char* expression;
    const char* treeMessage;
};

const BadValue kBadValues[] = {
    {"nan", "power(10, 400) - power(10, 400)", "Negative array index"},
    {"infinity", "power(10, 400)", "Array index >= 32000"},
    {"beyond_32_bits", "5000000000", "Array index >= 32000"},
};

struct PairCase {
    std::string name;
    std::string program;
    std::string bytecodeMessage;
    std::string treeMessage;
};

// The array holds rows 0 and 1 (cells [0, 1], [1, 1] and, on row 0, [0, 8705]
// where a wrapped index lands); the program reads or writes [i, j] with the
// bad value as the row or as the column, and returns what it found.
std::string Program(const Shape& shape, const std::string& row, const std::string& column, bool write) {
    const std::string a = shape.array;
    std::string text = std::string(shape.declarations) + a + "[0, 1] = 7; " + a + "[1, 1] = 8; " + a +
                       "[0, 8705] = 9; v = 5; i = " + row + "; j = " + column + "; ";
    if (write) return text + a + "[i, j] = v; return string(" + a + "[0, 1]) + string(" + a + "[1, 1]);";
    return text + "return " + a + "[i, j];";
}

std::vector<PairCase> Cases() {
    std::vector<PairCase> cases;
    for (const Shape& shape : kShapes) {
        for (const bool write : {false, true}) {
            const std::string access = write ? "write" : "read";
            const std::string message = std::string(write ? "Pop" : "Push") +
                                        " :: Execution Error - Variable Index [-67108,-27648] out of range [2,-1] " +
                                        shape.reported;
            for (const BadValue& bad : kBadValues) {
                cases.push_back({std::string(shape.name) + "_" + access + "_" + bad.name + "_row",
                                 Program(shape, bad.expression, "1", write), message, bad.treeMessage});
                cases.push_back({std::string(shape.name) + "_" + access + "_" + bad.name + "_column",
                                 Program(shape, "1", bad.expression, write), message, bad.treeMessage});
            }
            // A whole row whose flat index passes 32 bits (it wrapped to [0, 8705]).
            cases.push_back({std::string(shape.name) + "_" + access + "_row_past_32_bits",
                             Program(shape, "134218", "1", write), message, "Array index >= 32000"});
        }
    }
    return cases;
}

const std::vector<PairCase> kPairCases = Cases();

void PrintTo(const PairCase& pair, std::ostream* out) { *out << pair.name << ": " << pair.program; }

// Runs with the debugger's hooks installed: every instruction then goes
// through its general handler.
bool NeverStop(VM_Context*, int32_t, uint32_t) { return false; }
const VMDebugHooks kGeneralLoopHooks{&NeverStop, nullptr, nullptr};

class IndexPairTest : public ScriptRunTest {
protected:
    ScriptRun RunOn(Path path, const std::string& program) {
        if (path == Path::kTree) return Run(Interpreter::kTree, program);
        if (path == Path::kGeneral) VM_SetDebugHooks(&kGeneralLoopHooks);
        ScriptRun run = Run(Interpreter::kBytecode, program);
        VM_SetDebugHooks(nullptr);
        return run;
    }
};

class BadIndexPairTest : public IndexPairTest,
                         public ::testing::WithParamInterface<std::tuple<PairCase, Path>> {};

TEST_P(BadIndexPairTest, NamesNoCellAndIsAnError) {
    const auto& [pair, path] = GetParam();
    const ScriptRun run = RunOn(path, pair.program);
    ASSERT_TRUE(run.compiled) << run.error;
    if (path == Path::kTree) {
        EXPECT_FALSE(run.ran) << run.output;
        EXPECT_NE(run.error.find(pair.treeMessage), std::string::npos) << run.error;
        return;
    }
    EXPECT_EQ(run.exits, 1) << "a bytecode error is fatal; the run gave " << run.output;
    EXPECT_NE(run.error.find(pair.bytecodeMessage), std::string::npos) << run.error;
    // The index the message names is the no-index mark.
    EXPECT_NE(run.error.find(",-2147483648)"), std::string::npos) << run.error;
}

INSTANTIATE_TEST_SUITE_P(Pairs, BadIndexPairTest,
                         ::testing::Combine(::testing::ValuesIn(kPairCases),
                                            ::testing::Values(Path::kFused, Path::kGeneral, Path::kTree)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name + "_" + PathName(std::get<1>(info.param));
                         });

// Pairs that fit 32 bits name the cells they named before on every path of
// the bytecode, a negative column and a column of 32000 and more reaching into
// the rows beside (the tree refuses those two).
class GoodIndexPairTest : public IndexPairTest, public ::testing::WithParamInterface<Path> {};

TEST_P(GoodIndexPairTest, NameTheCellsOfTheirFlatIndex) {
    for (const Shape& shape : kShapes) {
        const std::string a = shape.array;
        const std::string program =
            std::string(shape.declarations) + a + "[0, 31999] = 4; " + a + "[2, 0] = 6; i = 1; j = 2; v = 3;" + a +
            "[i, j] = v; s = string(" + a + "[i, j]) + string(" + a + "[1, 2]); i = 1; j = -1; s += string(" + a +
            "[i, j]); i = 1; j = 32000; s += string(" + a + "[i, j]); i = 1.9; j = 2.9; return s + string(" + a +
            "[i, j]);";
        const ScriptRun run = RunOn(GetParam(), program);
        EXPECT_EQ(run.exits, 0) << shape.name << ": " << run.error;
        EXPECT_EQ(run.output, "33463\n") << shape.name << ": " << run.error;
    }
}

INSTANTIATE_TEST_SUITE_P(BytecodePaths, GoodIndexPairTest, ::testing::Values(Path::kFused, Path::kGeneral),
                         [](const auto& info) { return std::string(PathName(info.param)); });

// The instructions' general arithmetic handler and the fast loop's give the
// same 32-bit sums and products, the index arithmetic that keeps the no-index
// mark (the programs above reach only the fast one: the generated code's
// operands are 32-bit integers). A difference still wraps.
TEST(IndexArithmeticTest, BothHandlersKeepTheNoIndexMark) {
    struct Case {
        uint8_t opcode;
        int32_t a, b, result;
    } cases[] = {{kOpMul, kNoIndex, 32000, kNoIndex}, {kOpMul, 67109, 32000, kNoIndex}, {kOpMul, -2, 32000, -64000},
                 {kOpMul, kNoIndex, 1, kNoIndex},     {kOpAdd, 32000, kNoIndex, kNoIndex}, {kOpAdd, INT32_MAX, 1, kNoIndex},
                 {kOpAdd, 64000, -1, 63999},          {kOpSub, INT32_MIN + 1, 2, INT32_MAX}};
    for (const Case& c : cases) {
        for (const bool general : {true, false}) {
            alignas(16) uint8_t stack[32] = {};
            uint8_t* sp = stack + 16;
            VM_Store(sp, c.b);
            VM_Store(sp + 4, c.a);
            const uint32_t word = VM_Word(c.opcode, kTypeInt, kTypeInt);
            if (general)
                sp = VM_Arithmetic(word, sp, nullptr);
            else
                ASSERT_TRUE(vm_fast::Arithmetic(word, sp));
            ASSERT_EQ(sp, stack + 20);
            EXPECT_EQ(VM_Load<int32_t>(sp), c.result)
                << (general ? "general: " : "fast: ") << c.a << " op " << int{c.opcode} << " " << c.b;
        }
    }
}

}  // namespace
