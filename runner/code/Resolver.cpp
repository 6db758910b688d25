// Phase 2 of the compiler: literals become values, identifiers become calls,
// constants or variables with their ids.
#include "code/BuiltinFunctions.h"
#include "code/internal/CodeTokens.h"
#include "code/CompilerPhases.h"
#include "code/Constants.h"
#include "code/RuntimeError.h"
#include "code/VariableNames.h"

#include <string>

namespace {

// Builds the number digit by digit; a '$' switches to base 16 and a '.' to fractions. "$1F" gives
// 1, then 1 * 16 + 15 = 31. Null or empty text gives 0. Characters are not validated, so the text
// must already have the form of a number.
double NumberValue(const char* text) {
    double value = 0.0;
    double scale = 1.0;
    bool hexadecimal = false;
    bool fraction = false;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
        if (*c == '$') {
            hexadecimal = true;
        } else if (*c == '.') {
            fraction = true;
        } else if (hexadecimal) {
            if (*c >= 'A' && *c <= 'F')
                value = value * 16 + 10 + (*c - 'A');
            else if (*c >= 'a' && *c <= 'f')
                value = value * 16 + 10 + (*c - 'a');
            else
                value = value * 16 + (*c - '0');
        } else if (fraction) {
            // The scale shrinks before it is used, so the first digit after the point counts
            // tenths: "2.5" gives 2 + 5 * 0.1.
            scale /= 10;
            value += (*c - '0') * scale;
        } else {
            value = value * 10 + (*c - '0');
        }
    }
    return value;
}

void ResolveFunction(CCode* code, const CodeToken& token, ResolvedToken* out) {
    int32_t id = kNoCallableId;
    if (Code_Function_Lookup(token.text, &id)) {
        out->kind = kNodeCall;
        out->id = id;
        return;
    }
    const std::string message = std::string("Unknown function or script: ") + (token.text ? token.text : "");
    // This also sets Code_ErrorFlag, which is how Code_ResolveTokens learns of the failure.
    Code_Error_FormatCompile(code, token.position, message.c_str());
    out->kind = kTokInvalid;
}

// Constants are tried first, so a constant hides a variable of the same name. Any other name
// becomes a variable, so this step reports no unknown names.
void ResolveName(const CodeToken& token, ResolvedToken* out) {
    CTaggedValue value = TaggedValue_Real(0.0);
    if (Code_Constant_Resolve(token.text, &value)) {
        out->kind = kNodeConstant;
        out->value = value;  // the resolver's own copy
        return;
    }
    TaggedValue_Release(&value);
    out->kind = kNodeVariable;
    out->id = Code_Variable_GetId(token.text);
}

}  // namespace

// Writes one resolved token for each input token, at the same index. When it returns false, the
// list still holds the values resolved so far, and Code_FreeResolvedTokens has to release them.
bool Code_ResolveTokens(CCode* code, const CodeTokenList& tokens, ResolvedTokenList* resolved) {
    // Cleared first, because Code_Error_FormatCompile ignores an error while the flag is set.
    Code_ErrorFlag = false;
    resolved->assign(tokens.size(), ResolvedToken{0, 0, TaggedValue_Real(0.0), 0});
    for (size_t i = 0; i < tokens.size(); ++i) {
        const CodeToken& token = tokens[i];
        ResolvedToken& out = (*resolved)[i];
        out.position = token.position;
        switch (token.kind) {
            case kTokIdentifier:
                // An identifier is a call only when an open parenthesis follows directly; the
                // bound check keeps the last token from looking past the list.
                if (i + 1 < tokens.size() && tokens[i + 1].kind == kTokOpenParen)
                    ResolveFunction(code, token, &out);
                else
                    ResolveName(token, &out);
                break;
            case kTokNumber:
                out.kind = kNodeConstant;
                out.value = TaggedValue_Real(NumberValue(token.text));
                break;
            case kTokString:
                out.kind = kNodeConstant;
                out.value.kind = KIND_STRING;
                // The string gets its own copy, which Code_FreeResolvedTokens releases.
                out.value.str = VM_CopyString(token.text);
                break;
            default: out.kind = token.kind; break;
        }
        if (Code_ErrorFlag) return false;
    }
    return true;
}

void Code_FreeResolvedTokens(ResolvedTokenList* resolved) {
    for (ResolvedToken& token : *resolved) TaggedValue_Release(&token.value);
    resolved->clear();
}
