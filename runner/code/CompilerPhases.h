// The phases of the script compiler and the records they hand on: tokens,
// resolved tokens, the parse tree (CodeNode of the code unit) and the code
// generator's entries. Every phase reports its first error through
// Code_Error_FormatCompile and answers false.
#pragma once

#include <cstdint>
#include <vector>

#include "code/Code.h"
#include "core/TaggedValue.h"

class VMWriteBuffer;

struct CodeToken {
    int32_t kind;
    char* text;  // owned (memory manager) or null
    int32_t position;
};

struct ResolvedToken {
    int32_t kind;
    int32_t id;
    CTaggedValue value;  // owned
    int32_t position;
};

using CodeTokenList = std::vector<CodeToken>;
using ResolvedTokenList = std::vector<ResolvedToken>;

// Phase 1: the list always ends with an end token after success.
bool Code_Tokenize(CCode* code, CodeTokenList* tokens);
void Code_FreeTokens(CodeTokenList* tokens);

// Phase 2.
bool Code_ResolveTokens(CCode* code, const CodeTokenList& tokens, ResolvedTokenList* resolved);
void Code_FreeResolvedTokens(ResolvedTokenList* resolved);

// Phase 3.
bool Code_ParseProgram(CCode* code, const ResolvedTokenList& tokens, CodeNode* root);
bool Code_ParseExpression(CCode* code, const ResolvedTokenList& tokens, CodeNode* root);
// Deep copy: children recursively, a string duplicated, an array referenced.
void Code_CopyNode(CodeNode* destination, const CodeNode* source);
// Children arrays are memory-manager blocks; the nodes are moved in.
void Code_SetChildren(CodeNode* node, std::vector<CodeNode>& children);

// Phase 4.
bool Code_FoldConstants(CCode* code, CodeNode* root);

// Code generation: the program or the value expression of an expression unit
// into a bytecode block (null when nothing was emitted) and an empty line table.
struct GeneratedCode {
    VMBuffer* bytecode;
    VMBuffer* lineTable;
};
GeneratedCode CodeGen_Generate(CCode* code, const CodeNode& root, bool expression);
// While on (the debugger link is live) the line table gets an entry {code
// offset, source position} at the start of every statement, so that stops and
// steps can name source lines; off, it stays empty.
void CodeGen_SetLineTables(bool on);

// The deepest nesting of statements and expressions the parser accepts.
inline constexpr int32_t kMaxParseNesting = 400;
