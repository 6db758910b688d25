// Arbitrary text into the compiler: random bytes and random soups of the
// language's own tokens compile or fail with a message, never crash.
#include "code/BytecodeListing.h"
#include "code/ScriptTestSupport.h"
#include "core/Console.h"

#include <random>
#include <string>

namespace {

class SilentConsole : public tagIConsole {
public:
    // The listing is produced only to walk the whole compiled block; its text is thrown away.
    void Output(const char*, ...) override {}
};

const char* const kPieces[] = {
    "if", "else", "while", "do", "until", "for", "repeat", "with", "switch", "case", "default", "break",
    "continue", "exit", "return", "var", "globalvar", "begin", "end", "{", "}", "(", ")", "[", "]", ";", ",",
    ".", ":", "=", ":=", "+=", "-=", "*=", "/=", "|=", "&=", "^=", "==", "!=", "<>", "<", "<=", ">", ">=",
    "+", "-", "*", "/", "div", "mod", "%", "&&", "||", "^^", "and", "or", "xor", "not", "!", "~", "&", "|",
    "^", "<<", ">>", "a", "b", "x", "self", "other", "all", "noone", "global", "local", "1", "0", "3.5", "$1F",
    "\"s\"", "'t'", "abs(", "string(", "max(", "script_execute(", "//c\n", "/*", "*/", "1/0", "\"a\"*2",
};

// Compiles as a program and as an expression; a success must carry a listable block.
void CompileBothWays(const std::string& text) {
    for (uint8_t expression : {uint8_t{0}, uint8_t{1}}) {
        CCode code(text.c_str(), expression);
        if (code.Compile("Robust")) {
            SilentConsole console;
            VM_DumpCodeBlock(code.bytecode, &console);
        } else {
            // ASSERT leaves only this helper, so the calling loop goes on with its next text.
            ASSERT_NE(Code_ErrorText, nullptr) << "a failed compile leaves its message";
        }
    }
}

class CompilerRobustnessTest : public ScriptRunTest {};

TEST_F(CompilerRobustnessTest, RandomBytesCompileOrFailWithAMessage) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 63, so the empty text is tried too.
        std::string text(random() % 64, ' ');
        // Bytes run from 1 to 255. Zero is left out because the text is passed as a C string and
        // would end there.
        for (char& c : text) c = static_cast<char>(1 + random() % 255);
        CompileBothWays(text);
    }
}

TEST_F(CompilerRobustnessTest, TokenSoupsCompileOrFailWithAMessage) {
    std::mt19937 random(99);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) {
            text += kPieces[random() % std::size(kPieces)];
            // The space keeps neighbours apart: "<" followed by "=" stays two tokens and does not
            // turn into "<=".
            text += ' ';
        }
        CompileBothWays(text);
    }
}

}  // namespace
