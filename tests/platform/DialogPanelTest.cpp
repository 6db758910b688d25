// The dialog panel's editing, buttons, masking and message filtering, drawn on
// a canvas that records what it is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "core/TextRoutines.h"

#include "platform/DialogHost.h"
#include "platform/DialogPanel.h"
#include "platform/WindowMessages.h"

namespace {

struct DrawnText {
    float x, y;
    std::string text;
};
// The canvas callbacks capture nothing, so what they record has to live at namespace scope. It
// outlasts each panel, which is why tests clear it before a draw they want to examine alone.
std::vector<DrawnText> g_Texts;
int32_t g_Rects = 0;

const DialogPanelCanvas kRecordingCanvas{
    .clientSize = [](int32_t* w, int32_t* h) { *w = 640, *h = 480; },
    .begin = [] {},
    .fillRect = [](float, float, float, float, uint32_t) { ++g_Rects; },
    .text = [](float x, float y, uint32_t, const char* text) {
        g_Texts.push_back({x, y, text});
        return static_cast<int32_t>(std::string(text).size() * 6);
    },
    .end = [] {},
    .modalFrame = [](void (*draw)()) { draw(); },
    .textWidth = [](const char* text) { return static_cast<int32_t>(std::string(text).size() * 6); },
    .lineHeight = [] { return 12; },
};

class DialogPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Texts.clear();
        g_Rects = 0;
        // The canvas in place has to be read before it is replaced, or TearDown would have nothing
        // to put back.
        wiredCanvas = DialogPanel_Canvas();
        DialogPanel_SetCanvas(&kRecordingCanvas);
    }
    void TearDown() override {
        // The modeless panel is global state, so it is closed here even when a test stops early at
        // a failed ASSERT; otherwise the next test would start with a panel open.
        DialogPanel_CloseModeless();
        DialogPanel_SetCanvas(wiredCanvas);
    }

    const DialogPanelCanvas* wiredCanvas = nullptr;

    // Sends one UTF-16 unit per call and does not stop when the panel ends, so a case can also
    // check that later keys change nothing.
    static void Feed(DialogPanel& panel, const std::u16string& units) {
        for (char16_t unit : units) panel.OnCharacter(static_cast<uint16_t>(unit));
    }
    // Where a label was drawn, nudged inside its button.
    static bool FindLabel(const char* label, int32_t* x, int32_t* y) {
        // Needs a Draw beforehand, and takes the first text equal to the whole label. When none
        // matches, x and y are left as they were.
        for (const DrawnText& drawn : g_Texts)
            if (drawn.text == label) {
                *x = static_cast<int32_t>(drawn.x) + 2;
                *y = static_cast<int32_t>(drawn.y) + 2;
                return true;
            }
        return false;
    }
    static bool AnyTextContains(const std::string& part) {
        for (const DrawnText& drawn : g_Texts)
            if (drawn.text.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(DialogPanelTest, KeysEditTheFieldAndEndThePanel) {
    struct Case {
        DialogPanelKind kind;
        const char* initial;
        std::u16string keys;
        DialogPanelOutcome outcome;
        const char* text;
    };
    const Case cases[] = {
        {DialogPanelKind::Text, "", u"abc\b\r", DialogPanelOutcome::Confirmed, "ab"},
        {DialogPanelKind::Text, "x", u"yz\x1b", DialogPanelOutcome::Cancelled, "xyz"},
        {DialogPanelKind::Text, "", u"\b\b\r", DialogPanelOutcome::Confirmed, ""},
        {DialogPanelKind::Text, "", u"\u00e9a\b\b\r", DialogPanelOutcome::Confirmed, ""},
        {DialogPanelKind::Text, "", u"\u00e9\r", DialogPanelOutcome::Confirmed, "\xC3\xA9"},
        {DialogPanelKind::Integer, "5", u"1x-2.\r", DialogPanelOutcome::Confirmed, "51-2"},
        {DialogPanelKind::Text, "", u"ab\rcd", DialogPanelOutcome::Confirmed, "ab"},
        {DialogPanelKind::Message, "", u"\x1b", DialogPanelOutcome::Confirmed, ""},
        {DialogPanelKind::Question, "", u"\x1b", DialogPanelOutcome::Cancelled, ""},
        {DialogPanelKind::Question, "", u"q\r", DialogPanelOutcome::Confirmed, ""},
    };
    for (const Case& c : cases) {
        DialogPanel panel(c.kind, "caption", "prompt", c.initial);
        Feed(panel, c.keys);
        EXPECT_EQ(panel.Outcome(), c.outcome) << c.text;
        EXPECT_EQ(panel.Text(), c.text);
    }
}

TEST_F(DialogPanelTest, AnEntryIsCutAtTheLongestAnswer) {
    // The initial text is ten characters too long and must be cut when the panel is built, before
    // any key arrives.
    DialogPanel panel(DialogPanelKind::Text, "", "", std::string(kDialogAnswerMaxLength + 10, 'd').c_str());
    EXPECT_EQ(panel.Text().size(), kDialogAnswerMaxLength);
    DialogPanel typed(DialogPanelKind::Text, "", "", "");
    // The limit counts characters, not bytes: of four times as many keys as fit, only
    // kDialogAnswerMaxLength are kept, each taking two bytes in UTF-8.
    Feed(typed, std::u16string(kDialogAnswerMaxLength * 4, u'\u00e9'));
    EXPECT_EQ(typed.Text().size(), kDialogAnswerMaxLength * 2);  // two bytes a character
}

TEST_F(DialogPanelTest, TheLoginPanelMasksThePasswordAndWipesItsFields) {
    // The initial text of a login is split at '#': the part before it fills the name and the part
    // after it the password.
    DialogPanel panel(DialogPanelKind::Login, "caption", "Login", "me#secret");
    EXPECT_EQ(panel.Text(), "me");
    EXPECT_EQ(panel.Password(), "secret");
    // Focus starts on the name, so one Tab moves it to field 1 and the X lands in the password.
    Feed(panel, u"\tX");
    EXPECT_EQ(panel.FocusedField(), 1);
    EXPECT_EQ(panel.Password(), "secretX");
    panel.Draw(kRecordingCanvas);
    EXPECT_TRUE(AnyTextContains("me"));
    // Seven stars stand for the seven characters of "secretX"; the name beside them is drawn in
    // clear.
    EXPECT_TRUE(AnyTextContains("*******"));
    EXPECT_FALSE(AnyTextContains("secret"));
    EXPECT_FALSE(AnyTextContains("X"));
    // A second Tab wraps round from the password to the name, so the Y is added to "me".
    Feed(panel, u"\tY");
    EXPECT_EQ(panel.Text(), "meY");
    panel.Wipe();
    EXPECT_EQ(panel.Text(), "");
    EXPECT_EQ(panel.Password(), "");
}

TEST_F(DialogPanelTest, ClicksOnTheButtonsEndThePanelAndClicksOutsideAreNotTaken) {
    struct Case {
        DialogPanelKind kind;
        const char* label;
        DialogPanelOutcome outcome;
    };
    const Case cases[] = {
        {DialogPanelKind::Text, "OK", DialogPanelOutcome::Confirmed},
        {DialogPanelKind::Text, "Cancel", DialogPanelOutcome::Cancelled},
        {DialogPanelKind::Question, "Yes", DialogPanelOutcome::Confirmed},
        {DialogPanelKind::Question, "No", DialogPanelOutcome::Cancelled},
        {DialogPanelKind::Message, "OK", DialogPanelOutcome::Confirmed},
    };
    for (const Case& c : cases) {
        // Texts left from the previous case could hold the same label at another position, and
        // FindLabel would return that one.
        g_Texts.clear();
        DialogPanel panel(c.kind, "caption", "prompt", "");
        panel.Draw(kRecordingCanvas);
        // The point (1, 1) lies outside the panel, so the click is refused and the panel must
        // still be open for the click on the button.
        EXPECT_FALSE(panel.OnClick(1, 1)) << c.label;
        EXPECT_TRUE(panel.IsOpen()) << c.label;
        int32_t x = 0, y = 0;
        // An ASSERT, since without a found label the click below would go to (0, 0) and fail for a
        // misleading reason.
        ASSERT_TRUE(FindLabel(c.label, &x, &y)) << c.label;
        EXPECT_TRUE(panel.OnClick(x, y)) << c.label;
        EXPECT_EQ(panel.Outcome(), c.outcome) << c.label;
    }
    // A message has no Cancel button.
    g_Texts.clear();
    DialogPanel message(DialogPanelKind::Message, "", "", "");
    message.Draw(kRecordingCanvas);
    int32_t x = 0, y = 0;
    EXPECT_FALSE(FindLabel("Cancel", &x, &y));
}

TEST_F(DialogPanelTest, TheFilterPassesEverythingWithoutAPanelAndFeedsTheModelessOne) {
    const WindowMessage typed{WindowMessageKind::Char, 'a', 0};
    EXPECT_FALSE(DialogPanel_FilterMessage(typed));
    DialogPanel_OpenModeless(DialogPanelKind::Text, "caption", "prompt", "");
    ASSERT_NE(DialogPanel_Modeless(), nullptr);
    EXPECT_TRUE(DialogPanel_FilterMessage(typed));
    // A KeyDown is taken from the game as well but adds no text; only the Char does, which is why
    // the field holds just "a" further down.
    EXPECT_TRUE(DialogPanel_FilterMessage({WindowMessageKind::KeyDown, 'A', 0}));
    EXPECT_FALSE(DialogPanel_FilterMessage({WindowMessageKind::MouseMove, 1, 1}));
    // A click beside the panel goes on to the game.
    EXPECT_FALSE(DialogPanel_FilterMessage({WindowMessageKind::ButtonDown, 1, 0}));
    EXPECT_EQ(DialogPanel_Modeless()->Text(), "a");
    // The window's closing cancels the panel and still reaches the window.
    EXPECT_FALSE(DialogPanel_FilterMessage({WindowMessageKind::Close, 0, 0}));
    // The panel object outlives its end, so the outcome can still be read until
    // DialogPanel_CloseModeless removes it.
    EXPECT_EQ(DialogPanel_Modeless()->Outcome(), DialogPanelOutcome::Cancelled);
    // A closed panel takes nothing more.
    EXPECT_FALSE(DialogPanel_FilterMessage(typed));
    DialogPanel_CloseModeless();
    EXPECT_EQ(DialogPanel_Modeless(), nullptr);
}

TEST_F(DialogPanelTest, OnlyTheOpenModelessPanelIsDrawnOverTheGame) {
    DialogPanel_DrawModeless();
    EXPECT_TRUE(g_Texts.empty());
    // A null initial text is accepted here, as a question has no field to fill.
    DialogPanel_OpenModeless(DialogPanelKind::Question, "The caption", "Sure?", nullptr);
    DialogPanel_DrawModeless();
    EXPECT_TRUE(AnyTextContains("The caption"));
    EXPECT_TRUE(AnyTextContains("Sure?"));
    g_Texts.clear();
    // 13 is the Enter key, which confirms the question. The panel still exists afterwards, but
    // being closed it must draw nothing.
    DialogPanel_Modeless()->OnCharacter(13);
    DialogPanel_DrawModeless();
    EXPECT_TRUE(g_Texts.empty());
}

// Game code's '#' reaches the dialogs as '\r' (the text rule every dialog
// built-in applies): each break starts a line of its own, one line height
// lower, and the fields and buttons keep below the last one.
TEST_F(DialogPanelTest, EveryLineBreakOfThePromptStartsALineOfItsOwn) {
    std::string prompt = "first#second#third";
    String_ConvertHashNewlines(prompt.data());
    // The conversion works in place on the buffer and cannot change the string's own size, so the
    // size is set again from the terminator before more text is appended.
    prompt.resize(std::strlen(prompt.c_str()));
    // With these the prompt holds all three kinds of break: '\r', "\r\n" and '\n'. The pair counts
    // as one break, so "fourth" is row 3, at 36 below the first line.
    prompt += "\r\nfourth\nfifth";
    for (DialogPanelKind kind : {DialogPanelKind::Message, DialogPanelKind::Question, DialogPanelKind::Text,
                                 DialogPanelKind::Integer, DialogPanelKind::Login}) {
        SCOPED_TRACE(static_cast<int>(kind));
        g_Texts.clear();
        DialogPanel panel(kind, "The caption", prompt.c_str(), "");
        panel.Draw(kRecordingCanvas);
        const char* lines[] = {"first", "second", "third", "fourth", "fifth"};
        float firstY = 0.0f, lastY = 0.0f;
        for (size_t row = 0; row < std::size(lines); ++row) {
            // The whole text has to match, so a line drawn together with its neighbour or with a
            // break still in it is not found.
            const auto drawn = std::find_if(g_Texts.begin(), g_Texts.end(),
                                            [&](const DrawnText& text) { return text.text == lines[row]; });
            ASSERT_NE(drawn, g_Texts.end()) << lines[row] << " is not a line of its own";
            if (row == 0) firstY = drawn->y;
            EXPECT_FLOAT_EQ(drawn->y, firstY + 12.0f * static_cast<float>(row)) << lines[row];
            lastY = drawn->y;
        }
        for (const DrawnText& drawn : g_Texts) {
            EXPECT_EQ(drawn.text.find_first_of("\r\n#"), std::string::npos) << "no break is drawn as a glyph";
            const bool promptLine = std::find(std::begin(lines), std::end(lines), drawn.text) != std::end(lines);
            // What is neither caption nor prompt line belongs to the fields and buttons, and has
            // to start lower than "fifth".
            if (!promptLine && drawn.text != "The caption") { EXPECT_GT(drawn.y, lastY) << drawn.text << " below the prompt"; }
        }
    }
}

// The window system's boxes break lines at '\n' only.
TEST(DialogText, EveryBreakBecomesOneLineFeed) {
    // A "\r\n" pair shrinks to one line feed while "\r\r" stays two breaks, and null gives an
    // empty string.
    const struct {
        const char* text;
        const char* shown;
    } rows[] = {{"a\rb", "a\nb"}, {"a\r\nb", "a\nb"}, {"a\nb", "a\nb"}, {"\r\r", "\n\n"}, {"plain", "plain"},
                {"", ""}, {nullptr, ""}};
    for (const auto& row : rows) EXPECT_EQ(DialogText_WithLineFeeds(row.text), row.shown) << (row.text ? row.text : "null");
    // A break at the very end opens one more line, which is empty.
    EXPECT_EQ(DialogText_Lines("one\rtwo\r\n"), (std::vector<std::string>{"one", "two", ""}));
}

}  // namespace
