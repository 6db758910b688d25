// Code units: one unit of executable game code (an object event, a script, a
// time-line moment, a room's or an instance's creation code, or text compiled at
// run time), backed by a compiled native function, a block of bytecode from the
// container, or source text compiled into a tree (and bytecode).
#pragma once

#include <cstdint>

#include "core/TaggedValue.h"

struct ScriptTableEntry;
class VMDecodedCode;

// One node of a parsed code tree. Children arrays, and nodes freed together with
// their tree, are memory-manager blocks.
struct CodeNode {
    int32_t kind;
    int32_t operand;  // function id, variable id, operator code or assignment operator
    int32_t target;   // the instance target of a variable node with a constant instance
    CTaggedValue constant;
    int32_t childCount;
    CodeNode* children;
    int32_t sourcePosition;  // character offset into the unit's text
};

// Node kinds that the code units themselves look at.
inline constexpr int32_t kCodeNodeReset = -1;
inline constexpr int32_t kCodeNodeConstant = 5;

// A block of bytecode or of a debug line table. A buffer either owns its data
// (bytecode the compiler generated) or views the container (never freed here).
class VMBuffer {
public:
    VMBuffer(int32_t byteSize, uint8_t* bytes, bool ownsBytes) : size(byteSize), data(bytes), owned(ownsBytes) {}
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    // Drops the decoded form, after the bytes were written to.
    void ForgetDecoded();

    int32_t size;
    uint8_t* data;
    bool owned;
    // The interpreter's decoded form of the bytes, built at their first run.
    VMDecodedCode* decoded = nullptr;
};

enum CodeKind : int32_t {
    kCodeProgram = 1,
    kCodeExpression = 2,
    kCodeConstant = 3,
};

class CCode {
public:
    // A text unit: an expression when `expression` is 1, else a program. The text
    // is not copied and must outlive the unit. Not ready until Compile.
    CCode(const char* text, uint8_t expression);
    // A unit for code id `codeIndex`, ready to run: bound to the compiled game's
    // unit of that id, or to the container's bytecode entry of that id, or (when
    // neither exists) a unit with nothing to run. Units with an index of 0 or more
    // join the process-wide list of units.
    CCode(int32_t codeIndex, uint8_t expression);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    // Compiles the source text under `name` (white space in it becomes '_'). The
    // error text is left in Code_ErrorText on failure.
    bool Compile(const char* name);

    bool HasCompiledFunction() const { return compiledEntry != nullptr; }
    bool HasBytecode() const { return bytecode != nullptr && bytecode->size > 0; }

    CCode* next = nullptr;  // in the list of units made from code indices
    int32_t kind = kCodeProgram;
    uint8_t compiled = 0;
    const char* text = nullptr;  // the source; empty for compiled code, null when unknown
    CodeNode root{};
    CTaggedValue constant{};
    VMBuffer* bytecode = nullptr;   // owned wrapper (its data may view the container)
    VMBuffer* lineTable = nullptr;  // owned wrapper
    const char* bytecodeSource = nullptr;
    const char* name = nullptr;
    int32_t index = -1;
    const ScriptTableEntry* compiledEntry = nullptr;
    uint8_t fromText = 0;

private:
    void SetName(const char* newName);
    void ApplyCompileResult();

    // Whether the unit holds its own copies of these texts (made by Compile).
    bool m_ownsName = false;
    bool m_ownsBytecodeSource = false;
};

// Changes whenever a unit is compiled or deleted, or the script table changes:
// what was found through a script's index or a unit's bytecode before may be
// gone (the interpreter keeps the script a call names while it holds).
extern uint32_t g_CodeStamp;
inline void Code_Touch() { ++g_CodeStamp; }

// The compiler's hand-off: parses the unit's text by its kind (program or
// expression) into its tree and folds constants; when `generateBytecode` is set,
// also generates the unit's bytecode and line table (the unit owns them). A
// failing phase records its error through Code_Error_FormatCompile and answers
// false.
using CodeCompilerFn = bool (*)(CCode* code, bool generateBytecode);
// Installed by the script compiler; null removes it.
void Code_SetCompiler(CodeCompilerFn compiler);

// The process-wide list of units made from code indices.
CCode* Code_UnitListHead();
int32_t Code_UnitListCount();

// The game's code table of units for room and instance creation code. `value` is
// a container text offset in source-text mode, else a code index (-1: no unit).
int32_t Code_AddUnit(int32_t value, uint8_t expression);
CCode* Code_GetByIndex(int32_t index);
int32_t Code_TableCount();
// Deletes every unit of the code table and empties it.
void Code_FreeTable();

// Releases every constant of the tree and frees its children arrays (each array
// once); frees the node too when `freeNode` is set.
void Code_FreeTree(CodeNode* node, bool freeNode);
// Frees the node's subtree when it has children, then makes it an empty node
// (kind -1) at the given source position.
void Code_ResetNode(CodeNode* node, int32_t sourcePosition);
