/*
 * Creates, compiles and deletes code units, and keeps a linked list of the units made from code
 * indices and a growing table of the units added by Code_AddUnit. A unit made from an index is
 * ready when its constructor ends, while a text unit must go through Compile, which needs a
 * compiler installed by Code_SetCompiler and ends in ApplyCompileResult. Ownership differs by
 * field: wrappers, trees and copied names belong to the unit, while container bytes and source
 * texts may only be viewed. Compiling or deleting a unit changes g_CodeStamp, which tells holders
 * of earlier lookups to look again.
 */
#include "code/Code.h"

#include "code/BytecodeChecker.h"
#include "code/CodeHooks.h"
#include "code/CompiledGame.h"
#include "code/CompiledGameBinding.h"
#include "code/GameCode.h"
#include "code/RuntimeError.h"
#include "code/VMDecodedCode.h"
#include "core/MemoryManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

struct UnitList {
    CCode* head = nullptr;
    int32_t count = 0;
};

struct CodeTable {
    CCode** units = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

UnitList g_UnitList;
CodeTable g_CodeTable;
CodeCompilerFn g_Compiler = nullptr;

constexpr char kEmptyText[] = "";

void UnitList_Push(CCode* code) {
    code->next = g_UnitList.head;
    g_UnitList.head = code;
    ++g_UnitList.count;
}

// Walks the links rather than the units, so the head needs no case of its own. A unit that is not
// in the list changes nothing, which the destructor relies on for units with a negative index.
void UnitList_Remove(CCode* code) {
    for (CCode** link = &g_UnitList.head; *link != nullptr; link = &(*link)->next) {
        if (*link == code) {
            *link = code->next;
            code->next = nullptr;
            --g_UnitList.count;
            return;
        }
    }
}

const ScriptTableEntry* CompiledUnitRow(const CompiledGameInfo* game, int32_t codeIndex) {
    if (game->unitTable == nullptr || codeIndex < 0 || codeIndex >= game->unitCount) return nullptr;
    return &game->unitTable[codeIndex];
}

char* CopyText(const char* text) {
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(length + 1), false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Grows by half, from 10 slots to 15 for example. The first growth takes the number of code ids,
// and the maximum guarantees a free slot even when that number is 0.
void CodeTable_Grow() {
    int32_t capacity = (g_CodeTable.capacity * 3 + 1) / 2;
    if (capacity == 0) capacity = GameCode_CodeIdCount();
    capacity = std::max(capacity, g_CodeTable.count + 1);
    MM_RESIZE_SLOT(&g_CodeTable.units, static_cast<uint32_t>(sizeof(CCode*) * static_cast<size_t>(capacity)));
    std::fill(g_CodeTable.units + g_CodeTable.count, g_CodeTable.units + capacity, nullptr);
    g_CodeTable.capacity = capacity;
}

}  // namespace

// The decoded form goes in either case, but the bytes are freed only when the buffer owns them, so
// deleting a view leaves the container whole.
VMBuffer::~VMBuffer() {
    ForgetDecoded();
    if (owned && data != nullptr) MemoryManager_FreeBlock(data);
}

void VMBuffer::ForgetDecoded() {
    if (decoded == nullptr) return;
    VM_FreeDecodedCode(decoded);
    decoded = nullptr;
}

CCode::CCode(const char* sourceText, uint8_t expression)
    : kind(expression == 1 ? kCodeExpression : kCodeProgram), text(sourceText), fromText(1) {}

// A compiled game takes precedence: when one is present the container's bytecode is not looked at,
// even for an id without a row in the unit table.
CCode::CCode(int32_t codeIndex, uint8_t expression) : kind(expression == 1 ? kCodeExpression : kCodeProgram) {
    index = codeIndex;
    BytecodeEntry entry{};
    if (const CompiledGameInfo* game = CompiledGame_Get()) {
        compiledEntry = CompiledUnitRow(game, codeIndex);
        if (compiledEntry != nullptr) name = compiledEntry->name;
        text = kEmptyText;
    } else if (GameCode_GetBytecodeEntry(codeIndex, &entry)) {
        // The data views the container: the wrapper is the unit's, the bytes are not.
        bytecode = new VMBuffer(static_cast<int32_t>(entry.size), const_cast<uint8_t*>(entry.code), false);
        name = entry.name;
        // The debug information beside the game: the unit's source and line table
        // (views of the file, which lives as long as the game).
        const char* source = nullptr;
        uint8_t* lines = nullptr;
        int32_t lineBytes = 0;
        if (Code_Hooks().debugUnit(codeIndex, &source, &lines, &lineBytes)) {
            if (source != nullptr) text = source;
            if (lines != nullptr && lineBytes > 0) lineTable = new VMBuffer(lineBytes, lines, false);
        }
        // Runs after the name is set, because a refusal names the unit. It may take the bytecode
        // away, so the unit can end up with nothing to run.
        Bytecode_CheckUnit(this, BytecodeRefusal::kReport);
    } else {
        text = kEmptyText;
    }
    bytecodeSource = text;
    // Marks the unit as ready, which also makes Compile refuse it.
    compiled = 1;
    if (codeIndex >= 0) UnitList_Push(this);
}

uint32_t g_CodeStamp = 1;

CCode::~CCode() {
    Code_Touch();
    if (!fromText) UnitList_Remove(this);
    // A constant unit's value shares its payload with the tree: the tree frees it.
    // A failed compilation may have left part of a tree, which goes too.
    Code_FreeTree(&root, false);
    if (!compiled) TaggedValue_Release(&constant);
    delete bytecode;
    delete lineTable;
    if (m_ownsBytecodeSource) MemoryManager_FreeBlock(const_cast<char*>(bytecodeSource));
    if (m_ownsName) MemoryManager_FreeBlock(const_cast<char*>(name));
}

void CCode::SetName(const char* newName) {
    char* own = m_ownsName ? const_cast<char*>(name) : nullptr;
    if (newName == nullptr) {
        MemoryManager_FreeBlock(own);
        name = nullptr;
        m_ownsName = false;
        return;
    }
    size_t length = std::strlen(newName);
    if (own == nullptr || MemoryManager_BlockSize(own) < length + 1) {
        MemoryManager_FreeBlock(own);
        own = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(length + 1), false));
    }
    // The loop includes the terminating zero. Characters go through unsigned char because
    // std::isspace is undefined for negative values. "my script" becomes "my_script".
    for (size_t i = 0; i <= length; ++i) {
        unsigned char c = static_cast<unsigned char>(newName[i]);
        own[i] = c != '\0' && std::isspace(c) ? '_' : static_cast<char>(c);
    }
    name = own;
    m_ownsName = true;
}

bool CCode::Compile(const char* newName) {
    SetName(newName);
    // A compilation starts with no error: its first error is the one recorded.
    Code_ErrorFlag = false;
    if (compiled) {
        Code_Error_FormatCompile(this, 0, "Internal Error: Recompiling compiled code.");
        return false;
    }
    if (g_Compiler == nullptr) {
        Code_Error_FormatCompile(this, 0, "No script compiler is available.");
        return false;
    }
    // With legacy execution the compiler is asked for the tree alone, without bytecode.
    bool generateBytecode = !GameCode_LegacyExecution();
    if (!g_Compiler(this, generateBytecode)) return false;
    ApplyCompileResult();
    if (generateBytecode) {
        if (m_ownsBytecodeSource) MemoryManager_FreeBlock(const_cast<char*>(bytecodeSource));
        bytecodeSource = text != nullptr ? CopyText(text) : nullptr;
        m_ownsBytecodeSource = bytecodeSource != nullptr;
    }
    Code_Touch();
    return true;
}

// Runs only after the compiler has succeeded. An expression whose tree was folded to a single
// constant becomes a constant unit holding that value. Setting `compiled` afterwards also keeps
// the destructor from releasing the payload a second time, since the tree releases it.
void CCode::ApplyCompileResult() {
    Code_Touch();
    if (kind == kCodeExpression && root.kind == kCodeNodeConstant) {
        kind = kCodeConstant;
        constant = root.constant;  // shared payload: the tree keeps owning it
    }
    compiled = 1;
    if (bytecode != nullptr && bytecode->size == 0) {
        delete bytecode;
        bytecode = nullptr;
    }
}

void Code_SetCompiler(CodeCompilerFn compiler) { g_Compiler = compiler; }

CCode* Code_UnitListHead() { return g_UnitList.head; }

int32_t Code_UnitListCount() { return g_UnitList.count; }

// Each call takes a slot, even when the value is -1 and the slot stays null, so the indices follow
// the order of the calls.
int32_t Code_AddUnit(int32_t value, uint8_t expression) {
    if (g_CodeTable.count == g_CodeTable.capacity) CodeTable_Grow();
    CCode* unit = nullptr;
    if (GameCode_IsSourceTextMode()) {
        const char* text = value > 0 ? GameCode_TextAt(static_cast<uint32_t>(value)) : nullptr;
        unit = new CCode(text, expression);
    } else if (value != -1) {
        unit = new CCode(value, expression);
    }
    g_CodeTable.units[g_CodeTable.count] = unit;
    return g_CodeTable.count++;
}

CCode* Code_GetByIndex(int32_t index) {
    if (index < 0 || index >= g_CodeTable.count) return nullptr;
    return g_CodeTable.units[index];
}

int32_t Code_TableCount() { return g_CodeTable.count; }

// Deleting a unit made from an index also takes it out of the unit list. The table is then reset
// to no capacity, so the next Code_AddUnit allocates it anew.
void Code_FreeTable() {
    for (int32_t i = 0; i < g_CodeTable.count; ++i) delete g_CodeTable.units[i];
    MemoryManager_FreeBlock(g_CodeTable.units);
    g_CodeTable = {};
}

// Walks the tree with its own stack instead of recursion, so a deep tree cannot exhaust the call
// stack.
void Code_FreeTree(CodeNode* node, bool freeNode) {
    if (node == nullptr) return;
    // Nodes in pre-order, so walking the list backwards visits children before
    // their parents; every children array is collected and freed once.
    std::vector<CodeNode*> nodes;
    std::vector<CodeNode*> arrays;
    std::vector<CodeNode*> pending{node};
    while (!pending.empty()) {
        CodeNode* current = pending.back();
        pending.pop_back();
        nodes.push_back(current);
        if (current->children == nullptr) continue;
        for (int32_t i = current->childCount - 1; i >= 0; --i) pending.push_back(&current->children[i]);
        arrays.push_back(current->children);
        current->children = nullptr;
        current->childCount = 0;
    }
    // The constants go first, because the nodes holding them lie inside the arrays freed below.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) TaggedValue_Release(&(*it)->constant);
    // Sorting brings equal pointers together, which std::unique needs to leave each array in the
    // list once.
    std::sort(arrays.begin(), arrays.end());
    arrays.erase(std::unique(arrays.begin(), arrays.end()), arrays.end());
    for (CodeNode* array : arrays) MemoryManager_FreeBlock(array);
    if (freeNode) MemoryManager_FreeBlock(node);
}

void Code_ResetNode(CodeNode* node, int32_t sourcePosition) {
    if (node->children != nullptr) Code_FreeTree(node, false);
    node->kind = kCodeNodeReset;
    node->children = nullptr;
    node->childCount = 0;
    node->sourcePosition = sourcePosition;
}
