// Phase 1 of the compiler: the source text into tokens.
#include "code/internal/CodeTokens.h"
#include "code/CompilerPhases.h"
#include "code/RuntimeError.h"
#include "core/MemoryManager.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

// One reserved word and the token kind it gives. Several words may share a kind with an operator:
// "and" and "&&" both give kTokLogicalAnd.
struct Keyword {
    const char* word;
    int32_t kind;
};

// In the order in which words are compared.
constexpr Keyword kKeywords[] = {
    {"var", kTokVar},         {"if", kTokIf},         {"end", kTokBlockEnd},      {"else", kTokElse},
    {"while", kTokWhile},     {"do", kTokDo},         {"for", kTokFor},           {"begin", kTokBlockBegin},
    {"then", kTokThen},       {"with", kTokWith},     {"until", kTokUntil},       {"repeat", kTokRepeat},
    {"exit", kTokExit},       {"return", kTokReturn}, {"break", kTokBreak},       {"continue", kTokContinue},
    {"switch", kTokSwitch},   {"case", kTokCase},     {"default", kTokDefault},   {"and", kTokLogicalAnd},
    {"or", kTokLogicalOr},    {"not", kTokLogicalNot}, {"div", kTokIntDivide},     {"mod", kTokModulo},
    {"xor", kTokLogicalXor},  {"globalvar", kTokGlobalVar},
};
// Lengths of the shortest and longest words in kKeywords ("if" and "globalvar"). ReadWord skips
// the table outside this range, so a new keyword of another length needs these bounds widened, or
// it will be read as an identifier.
constexpr size_t kShortestKeyword = 2;
constexpr size_t kLongestKeyword = 9;
// The source is followed by these in the working text (an unterminated string
// runs into them).
constexpr std::string_view kTrailingSpaces = "   ";
constexpr size_t kSpacesInUnterminatedString = 2;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Control characters, the space and every byte from 128 on.
bool IsBlank(char c) { return static_cast<signed char>(c) <= 32; }

// Gives a token its own NUL-terminated copy, since the piece is only a view into the source. The
// block belongs to the token until Code_FreeTokens releases it.
char* CopyPiece(std::string_view piece) {
    char* copy = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(piece.size() + 1), false));
    std::memcpy(copy, piece.data(), piece.size());
    copy[piece.size()] = '\0';
    return copy;
}

// Chooses by the second character first, then by the first. kTokInvalid here only means that the
// two characters form no pair; Next then tries the first one alone.
int32_t TwoCharOperator(char a, char b) {
    switch (b) {
        case '=':
            switch (a) {
                case ':': return kTokAssign;
                case '+': return kTokAddAssign;
                case '-': return kTokSubAssign;
                case '*': return kTokMulAssign;
                case '/': return kTokDivAssign;
                case '&': return kTokAndAssign;
                case '|': return kTokOrAssign;
                case '<': return kTokLessEqual;
                case '=': return kTokEqual;
                case '!': return kTokNotEqual;
                case '>': return kTokGreaterEqual;
                case '^': return kTokXorAssign;
                default: return kTokInvalid;
            }
        case '&': return a == '&' ? kTokLogicalAnd : kTokInvalid;
        case '|': return a == '|' ? kTokLogicalOr : kTokInvalid;
        // "<>" is a second spelling of "!=", and both give kTokNotEqual.
        case '>': return a == '<' ? kTokNotEqual : (a == '>' ? kTokShiftRight : kTokInvalid);
        case '<': return a == '<' ? kTokShiftLeft : kTokInvalid;
        case '^': return a == '^' ? kTokLogicalXor : kTokInvalid;
        default: return kTokInvalid;
    }
}

// A single "=" gives the same kind as ":=", and braces give the same kinds as the words "begin"
// and "end", so later phases cannot tell these spellings apart by kind.
int32_t OneCharOperator(char c) {
    switch (c) {
        case '!': return kTokLogicalNot;
        case '%': return kTokModulo;
        case '&': return kTokBitAnd;
        case '(': return kTokOpenParen;
        case ')': return kTokCloseParen;
        case '*': return kTokTimes;
        case '+': return kTokPlus;
        case ',': return kTokComma;
        case '-': return kTokMinus;
        case '.': return kTokDot;
        case '/': return kTokDivide;
        case ':': return kTokColon;
        case ';': return kTokSemicolon;
        case '<': return kTokLess;
        case '=': return kTokAssign;
        case '>': return kTokGreater;
        case '[': return kTokOpenBracket;
        case ']': return kTokCloseBracket;
        case '^': return kTokBitXor;
        case '{': return kTokBlockBegin;
        case '|': return kTokBitOr;
        case '}': return kTokBlockEnd;
        case '~': return kTokBitNot;
        default: return kTokInvalid;
    }
}

// Walks once over a borrowed source text, which must outlive the object. Each call of Next moves
// m_at behind the token it returns.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view source) : m_text(source) {}

    CodeToken Next() {
        SkipBlanksAndComments();
        const int32_t start = static_cast<int32_t>(m_at);
        if (m_at >= m_text.size()) return {kTokEnd, nullptr, start};
        const char c = m_text[m_at];
        if (IsLetter(c)) return ReadWord();
        // A point starts a number only when a digit follows: ".5" is one number, while the point
        // in "a.b" falls through to the operators.
        if (IsDigit(c) || (c == '.' && m_at + 1 < m_text.size() && IsDigit(m_text[m_at + 1]))) return ReadNumber();
        if (c == '$') return ReadHexNumber();
        if (c == '"' || c == '\'') return ReadString(c);
        if (m_at + 1 < m_text.size()) {
            // The pair is tried before the single character; otherwise "<=" would come out as "<"
            // and "=".
            const int32_t kind = TwoCharOperator(c, m_text[m_at + 1]);
            if (kind != kTokInvalid) {
                m_at += 2;
                return {kind, nullptr, start};
            }
        }
        const int32_t kind = OneCharOperator(c);
        // Steps on even when the character is no operator. The kTokInvalid token still carries its
        // position for the error message.
        ++m_at;
        return {kind, nullptr, start};
    }

private:
    // Loops because blanks and comments can follow one another in any order. On return m_at is at
    // the end of the text or at the first character of a token.
    void SkipBlanksAndComments() {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (IsBlank(c)) {
                ++m_at;
            } else if (c == '/' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '/') {
                // Either line-end character closes the comment. With "\r\n" the scan resumes at
                // the "\n", which is then skipped as a blank.
                const size_t end = m_text.find_first_of("\r\n", m_at + 2);
                m_at = end == std::string_view::npos ? m_text.size() : end + 1;
            } else if (c == '/' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '*') {
                const size_t end = m_text.find("*/", m_at + 2);
                m_at = end == std::string_view::npos ? m_text.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // Next has already checked that the first character is a letter or underscore, so digits may
    // be accepted from here on.
    CodeToken ReadWord() {
        const size_t start = m_at;
        while (m_at < m_text.size() && (IsLetter(m_text[m_at]) || IsDigit(m_text[m_at]))) ++m_at;
        const std::string_view word = m_text.substr(start, m_at - start);
        if (word.size() >= kShortestKeyword && word.size() <= kLongestKeyword) {
            // The comparison is exact in case: "var" is a keyword, "Var" an identifier. A keyword
            // token also owns a copy of its word.
            for (const Keyword& keyword : kKeywords)
                if (word == keyword.word) return {keyword.kind, CopyPiece(word), static_cast<int32_t>(start)};
        }
        return {kTokIdentifier, CopyPiece(word), static_cast<int32_t>(start)};
    }

    // Takes digits and at most one point. "1.2.3" gives "1.2", and the next call starts at the
    // second point and gives ".3". The text is only copied here, not converted.
    CodeToken ReadNumber() {
        const size_t start = m_at;
        bool seenPoint = false;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '.' && !seenPoint) {
                seenPoint = true;
            } else if (!IsDigit(c)) {
                break;
            }
            ++m_at;
        }
        return {kTokNumber, CopyPiece(m_text.substr(start, m_at - start)), static_cast<int32_t>(start)};
    }

    // The leading "$" stays in the token's text, which tells a hexadecimal number from a decimal
    // one of the same token kind.
    CodeToken ReadHexNumber() {
        const size_t start = m_at++;
        while (m_at < m_text.size() && IsHexDigit(m_text[m_at])) ++m_at;
        return {kTokNumber, CopyPiece(m_text.substr(start, m_at - start)), static_cast<int32_t>(start)};
    }

    // The token's position and text begin behind the opening quote. The string ends at the next
    // quote of the same sort: the other sort may stand inside, and a backslash is an ordinary
    // character.
    CodeToken ReadString(char quote) {
        const size_t start = ++m_at;
        const size_t end = m_text.find(quote, start);
        if (end == std::string_view::npos) {
            // Runs on into the spaces that follow the text in the working buffer.
            std::string text(m_text.substr(start));
            // An unterminated "ab at the end of the source thus becomes ab followed by two spaces,
            // and the token after it is kTokEnd.
            text.append(kTrailingSpaces.substr(0, kSpacesInUnterminatedString));
            m_at = m_text.size();
            return {kTokString, CopyPiece(text), static_cast<int32_t>(start)};
        }
        m_at = end + 1;
        return {kTokString, CopyPiece(m_text.substr(start, end - start)), static_cast<int32_t>(start)};
    }

    std::string_view m_text;
    size_t m_at = 0;
};

}  // namespace

// Fills the list with tokens up to and including kTokEnd. A null source counts as empty and gives
// that token alone.
bool Code_Tokenize(CCode* code, CodeTokenList* tokens) {
    Code_ErrorFlag = false;
    // This drops old tokens without releasing their texts, so a list that still owns texts must go
    // through Code_FreeTokens first.
    tokens->clear();
    const std::string_view source = code->text != nullptr ? code->text : "";
    Tokenizer tokenizer(source);
    for (;;) {
        const CodeToken token = tokenizer.Next();
        // Added before its kind is tested, so after a failure the list ends with the invalid
        // token. The texts read before it are still owned by the list and remain to be freed.
        tokens->push_back(token);
        if (token.kind == kTokInvalid) {
            Code_Error_FormatCompile(code, token.position, "Unexpected symbol.");
            return false;
        }
        if (token.kind == kTokEnd) return true;
    }
}

// Operator and end tokens carry a null text, which is handed to the memory manager like the
// others. Clearing the list keeps a second call from releasing the same blocks again.
void Code_FreeTokens(CodeTokenList* tokens) {
    for (CodeToken& token : *tokens) MemoryManager_FreeBlock(token.text);
    tokens->clear();
}
