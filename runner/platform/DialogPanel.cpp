/*
 * Keeps the in-window dialog panel: its text fields, its layout and drawing, and the routing of
 * window messages to whichever panel is up. A modal panel is borrowed from its caller while its
 * loop runs, and a modeless one is owned here; when both exist, input goes to the modal one.
 * Messages arrive through DialogPanel_FilterMessage, which turns them into OnCharacter, OnClick or
 * Cancel, and these change the text, the focus or the outcome. Clicks and drawing both compute
 * their geometry with Place, so a button is hit where it was drawn. Both need an installed canvas.
 */
#include "platform/DialogPanel.h"

#include "core/Utf8.h"

#include <cstring>

#include <algorithm>
#include <memory>

#include "core/Utf8Text.h"
#include "platform/DialogHost.h"
#include "platform/FileChooser.h"
#include "platform/ModalPanelLoop.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowMessages.h"
#include "core/HookCensus.h"

namespace {

constexpr uint32_t kShade = 0xA0000000;
constexpr uint32_t kFrame = 0xFFC0C0C0;
constexpr uint32_t kGround = 0xFF303040;
constexpr uint32_t kFieldGround = 0xFF101018;
constexpr uint32_t kFocusFrame = 0xFFFFD040;
constexpr uint32_t kTextColour = 0xFFFFFFFF;
constexpr uint32_t kButtonGround = 0xFF505068;
constexpr int32_t kMargin = 8;
constexpr int32_t kButtonWidth = 64;
constexpr int32_t kPanelMinWidth = 240;

// Only the pointer is kept, so the table must live as long as it is installed. With null, clicks
// miss the panel and the draw routines here do nothing.
const DialogPanelCanvas* g_Canvas = nullptr;
HOOK_CENSUS_TABLE(g_Canvas, "platform.DialogPanelCanvas", canvas);

// The modal pointer is borrowed from the caller of DialogPanel_RunModal; the modeless panel is
// owned. The mouse position is remembered from the last move, because a button message is handled
// without coordinates of its own.
struct PanelState {
    DialogPanel* modal = nullptr;
    std::unique_ptr<DialogPanel> modeless;
    int32_t mouseX = 0, mouseY = 0;
};
PanelState g_Panels;

// The panel that takes the window's input now: the modal one over the modeless one.
DialogPanel* ActivePanel() { return g_Panels.modal != nullptr ? g_Panels.modal : g_Panels.modeless.get(); }

// Overwrites the characters before dropping them, since clear() alone leaves them in the buffer.
// explicit_bzero is used because a compiler may remove a plain memset whose result is not read.
void Wipe(std::string& text) {
    if (!text.empty()) explicit_bzero(text.data(), text.size());
    text.clear();
}


const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// The right and bottom edges are outside, so two rectangles that touch never both claim a pixel.
bool Inside(int32_t x, int32_t y, float left, float top, float width, float height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

}  // namespace

void DialogPanel_SetCanvas(const DialogPanelCanvas* canvas) { g_Canvas = canvas; }
bool DialogPanel_HasCanvas() { return g_Canvas != nullptr; }
const DialogPanelCanvas* DialogPanel_Canvas() { return g_Canvas; }

struct DialogPanel::Layout {
    float left, top, width, height;
    float promptTop;
    std::vector<std::string> promptLines;
    float fieldTop[2];
    float fieldHeight;
    float buttonTop, buttonHeight;
    float okLeft, cancelLeft;
};

// The default text fills the first field, cut to kDialogAnswerMaxLength bytes. For a login it is
// split at the first '#': "ann#secret" gives the name "ann" and the password "secret", and without
// a '#' the password starts empty. Message and question panels ignore it.
DialogPanel::DialogPanel(DialogPanelKind kind, const char* caption, const char* prompt, const char* defaultText)
    : m_kind(kind), m_caption(OrEmpty(caption)), m_prompt(OrEmpty(prompt)) {
    // Room for the longest answer from the start: a growing field would leave
    // copies of what was typed (a password) in the blocks it left behind.
    for (std::string& field : m_fields) field.reserve(kDialogAnswerMaxLength * 3 + 1);
    // This copy may hold a password, so it is wiped once the fields are filled.
    std::string initial = OrEmpty(defaultText);
    if (kind == DialogPanelKind::Login) {
        const size_t hash = initial.find('#');
        m_fields[0].assign(initial, 0, std::min(hash, kDialogAnswerMaxLength));
        if (hash != std::string::npos) m_fields[1].assign(initial, hash + 1, kDialogAnswerMaxLength);
    } else if (FieldCount() > 0) {
        m_fields[0].assign(initial, 0, kDialogAnswerMaxLength);
    }
    ::Wipe(initial);
}

DialogPanel::~DialogPanel() { Wipe(); }

// Text() and Password() are empty after this, so an answer has to be copied out first. The
// destructor calls it too, which means dropping a panel also clears its texts.
void DialogPanel::Wipe() {
    for (std::string& field : m_fields) ::Wipe(field);
    ::Wipe(m_prompt);
}

int32_t DialogPanel::FieldCount() const {
    switch (m_kind) {
        case DialogPanelKind::Message:
        case DialogPanelKind::Question: return 0;
        case DialogPanelKind::Login: return 2;
        default: return 1;
    }
}

bool DialogPanel::HasCancel() const { return m_kind != DialogPanelKind::Message; }

// Refuses control characters and both halves of a surrogate pair: units arrive one at a time, and
// half a pair is not a character that can be encoded alone. The Integer limit applies to typing
// only; the default text is not passed through here.
bool DialogPanel::Accepts(uint16_t unit) const {
    if (unit < 32 || unit == 127 || (unit >= 0xD800 && unit <= 0xDFFF)) return false;
    if (m_kind == DialogPanelKind::Integer) return (unit >= '0' && unit <= '9') || unit == '-' || unit == '+';
    return true;
}

void DialogPanel::Type(uint16_t unit) {
    std::string& field = m_fields[m_focus];
    // One unit takes at most three bytes of UTF-8, so that much room must be left: with 12285
    // bytes held another unit still fits the 12288, with 12286 it is dropped. This keeps the field
    // within the capacity reserved by the constructor, so it is never moved while typing.
    if (field.size() + 3 > kDialogAnswerMaxLength * 3 ||
        Utf8_SkipChars(field.c_str(), static_cast<int32_t>(kDialogAnswerMaxLength)) != nullptr)
        return;
    DialogText_AppendUnit(field, unit);
}

void DialogPanel::EraseLast() { DialogText_EraseLast(m_fields[m_focus]); }

// Four bytes are enough for any 16-bit unit, the longest form being three: 0x20AC becomes E2 82
// AC. The encoder moves `end` past what it wrote.
void DialogText_AppendUnit(std::string& text, uint16_t unit) {
    char bytes[4];
    char* end = bytes;
    Utf8_EncodeChar(end, unit);
    text.append(bytes, end);
}

std::string DialogText_WithLineFeeds(const char* text) {
    std::string shown;
    for (const char* at = OrEmpty(text); *at != '\0'; ++at) {
        if (*at != '\r') {
            shown.push_back(*at);
            continue;
        }
        shown.push_back('\n');
        // Skips the second half of "\r\n" so that the pair counts as one break. Reading at[1]
        // stays within the text, because at worst it is the terminator.
        if (at[1] == '\n') ++at;
    }
    return shown;
}

std::vector<std::string> DialogText_Lines(const std::string& text) {
    // Starting with one empty line means the result is never empty: "" gives one line, and "a\n"
    // gives "a" and an empty line.
    std::vector<std::string> lines(1);
    for (const char c : DialogText_WithLineFeeds(text.c_str())) {
        if (c == '\n') lines.emplace_back();
        else lines.back().push_back(c);
    }
    return lines;
}

// Removes bytes from the end until one that is not a UTF-8 continuation byte (10xxxxxx) has gone.
// For C3 A9, A9 is a continuation byte, so the loop goes on and ends after C3. Each byte is zeroed
// before pop_back, which would otherwise leave it in the buffer.
void DialogText_EraseLast(std::string& text) {
    while (!text.empty()) {
        const auto last = static_cast<unsigned char>(text.back());
        text.back() = '\0';
        text.pop_back();
        if ((last & 0xC0) != 0x80) break;  // a lead byte or a plain character
    }
}

void DialogPanel::OnCharacter(uint16_t unit) {
    if (!IsOpen()) return;
    switch (unit) {
        case 13: m_outcome = DialogPanelOutcome::Confirmed; return;
        // A panel without a Cancel button has nothing to decline, so Escape closes it as Enter
        // does.
        case 27: m_outcome = HasCancel() ? DialogPanelOutcome::Cancelled : DialogPanelOutcome::Confirmed; return;
        case 8:
            if (FieldCount() > 0) EraseLast();
            return;
        case 9:
            // Wraps round, so in a login Tab goes from the name to the password and back.
            if (FieldCount() > 1) m_focus = (m_focus + 1) % FieldCount();
            return;
        default:
            if (FieldCount() > 0 && Accepts(unit)) Type(unit);
            return;
    }
}

// Computes the geometry anew from the current client size, so a resized window needs no further
// handling. With a line height of 16, one prompt line and one field, the height is
// 8+16+8+16+8+28+22+8 = 114, where 28 is the field with its margin.
DialogPanel::Layout DialogPanel::Place(const DialogPanelCanvas& canvas) const {
    int32_t clientWidth = 0, clientHeight = 0;
    canvas.clientSize(&clientWidth, &clientHeight);
    const auto line = static_cast<float>(canvas.lineHeight());
    Layout at{};
    at.promptLines = DialogText_Lines(m_prompt);
    int32_t promptWidth = canvas.textWidth(m_caption.c_str());
    for (const std::string& text : at.promptLines) promptWidth = std::max(promptWidth, canvas.textWidth(text.c_str()));
    const float promptHeight = line * static_cast<float>(at.promptLines.size());
    // The panel is as wide as its widest text plus margins, limited to the client area but never
    // under kPanelMinWidth. A 300 pixel prompt in a 640 pixel window gives 316; in a 200 pixel
    // window the limit is 240 and `left` below is held at 0.
    at.width = static_cast<float>(std::min(std::max(kPanelMinWidth, promptWidth + 2 * kMargin),
                                           std::max(clientWidth - 2 * kMargin, kPanelMinWidth)));
    at.fieldHeight = line + 4.0f;
    at.buttonHeight = line + 6.0f;
    const float fields = static_cast<float>(FieldCount()) * (at.fieldHeight + kMargin);
    at.height = kMargin + line + kMargin + promptHeight + kMargin + fields + at.buttonHeight + kMargin;
    at.left = std::max(0.0f, (static_cast<float>(clientWidth) - at.width) / 2.0f);
    at.top = std::max(0.0f, (static_cast<float>(clientHeight) - at.height) / 2.0f);
    at.promptTop = at.top + kMargin + line + kMargin;
    for (int32_t field = 0; field < 2; ++field)
        at.fieldTop[field] =
            at.promptTop + promptHeight + kMargin + static_cast<float>(field) * (at.fieldHeight + kMargin);
    at.buttonTop = at.top + at.height - kMargin - at.buttonHeight;
    const float right = at.left + at.width - kMargin;
    at.cancelLeft = right - kButtonWidth;
    // Without a Cancel button, OK takes the right-hand place that Cancel would have had.
    at.okLeft = HasCancel() ? at.cancelLeft - kMargin - kButtonWidth : at.cancelLeft;
    return at;
}

bool DialogPanel::OnClick(int32_t x, int32_t y) {
    if (g_Canvas == nullptr || !IsOpen()) return false;
    const Layout at = Place(*g_Canvas);
    // False lets DialogPanel_FilterMessage pass a click beside a modeless panel on to the game. A
    // click on the panel's bare ground still answers true.
    if (!Inside(x, y, at.left, at.top, at.width, at.height)) return false;
    if (Inside(x, y, at.okLeft, at.buttonTop, kButtonWidth, at.buttonHeight)) {
        m_outcome = DialogPanelOutcome::Confirmed;
    } else if (HasCancel() && Inside(x, y, at.cancelLeft, at.buttonTop, kButtonWidth, at.buttonHeight)) {
        m_outcome = DialogPanelOutcome::Cancelled;
    } else {
        for (int32_t field = 0; field < FieldCount(); ++field)
            if (Inside(x, y, at.left + kMargin, at.fieldTop[field], at.width - 2 * kMargin, at.fieldHeight))
                m_focus = field;
    }
    return true;
}

void DialogPanel::Draw(const DialogPanelCanvas& canvas) {
    const Layout at = Place(canvas);
    int32_t clientWidth = 0, clientHeight = 0;
    canvas.clientSize(&clientWidth, &clientHeight);
    canvas.begin();
    canvas.fillRect(0, 0, static_cast<float>(clientWidth), static_cast<float>(clientHeight), kShade);
    // The frame is a rectangle one pixel larger on each side, mostly covered by the ground drawn
    // next. The focus frame of a field is made the same way, so the order of these fills matters.
    canvas.fillRect(at.left - 1, at.top - 1, at.width + 2, at.height + 2, kFrame);
    canvas.fillRect(at.left, at.top, at.width, at.height, kGround);
    canvas.text(at.left + kMargin, at.top + kMargin, kTextColour, m_caption.c_str());
    const auto line = static_cast<float>(canvas.lineHeight());
    for (size_t row = 0; row < at.promptLines.size(); ++row)
        canvas.text(at.left + kMargin, at.promptTop + line * static_cast<float>(row), kTextColour,
                    at.promptLines[row].c_str());
    for (int32_t field = 0; field < FieldCount(); ++field) {
        const float top = at.fieldTop[field], width = at.width - 2 * kMargin;
        if (field == m_focus) canvas.fillRect(at.left + kMargin - 1, top - 1, width + 2, at.fieldHeight + 2, kFocusFrame);
        canvas.fillRect(at.left + kMargin, top, width, at.fieldHeight, kFieldGround);
        // The password is drawn as one star per character; its text never reaches the canvas.
        const bool masked = m_kind == DialogPanelKind::Login && field == 1;
        std::string shown = masked ? std::string(m_fields[field].size(), '*') : m_fields[field];
        if (field == m_focus) shown.push_back('_');
        canvas.text(at.left + kMargin + 2, top + 2, kTextColour, shown.c_str());
        ::Wipe(shown);
    }
    canvas.fillRect(at.okLeft, at.buttonTop, kButtonWidth, at.buttonHeight, kButtonGround);
    canvas.text(at.okLeft + kMargin, at.buttonTop + 3, kTextColour, m_kind == DialogPanelKind::Question ? "Yes" : "OK");
    if (HasCancel()) {
        canvas.fillRect(at.cancelLeft, at.buttonTop, kButtonWidth, at.buttonHeight, kButtonGround);
        canvas.text(at.cancelLeft + kMargin, at.buttonTop + 3, kTextColour,
                    m_kind == DialogPanelKind::Question ? "No" : "Cancel");
    }
    canvas.end();
}

namespace {

// The loop's draw callback takes no argument, so the panel is found through g_Panels.
void DrawModalPanel() {
    if (g_Panels.modal != nullptr && g_Canvas != nullptr) g_Panels.modal->Draw(*g_Canvas);
}

}  // namespace

void DialogPanel_RunModal(DialogPanel& panel) {
    // The outer modal panel is remembered and put back, so that a dialog opened while another is
    // up returns the input to it. The caller reads the outcome from its own panel afterwards.
    DialogPanel* const outer = g_Panels.modal;
    g_Panels.modal = &panel;
    ModalPanel_RunLoop(panel, &DrawModalPanel);
    g_Panels.modal = outer;
}

void DialogPanel_OpenModeless(DialogPanelKind kind, const char* caption, const char* prompt,
                              const char* defaultText) {
    // Replaces any panel already there, whose destructor wipes its texts. Pointers taken earlier
    // from DialogPanel_Modeless are then invalid.
    g_Panels.modeless = std::make_unique<DialogPanel>(kind, caption, prompt, defaultText);
}

DialogPanel* DialogPanel_Modeless() { return g_Panels.modeless.get(); }

void DialogPanel_CloseModeless() { g_Panels.modeless.reset(); }

void DialogPanel_DrawModeless() {
    // An answered panel stays owned, for its answer to be read, until it is closed or replaced; it
    // is just no longer drawn.
    if (g_Panels.modeless != nullptr && g_Panels.modeless->IsOpen() && g_Canvas != nullptr)
        g_Panels.modeless->Draw(*g_Canvas);
}

bool DialogPanel_FilterMessage(const WindowMessage& message) {
    // The modal file chooser is above every panel.
    if (FileChooser_Active() != nullptr) return FileChooser_FilterMessage(message);
    // A panel that has its outcome takes no more messages, even before it is removed.
    DialogPanel* panel = ActivePanel();
    if (panel == nullptr || !panel->IsOpen()) return false;
    switch (message.kind) {
        case WindowMessageKind::Char:
            panel->OnCharacter(static_cast<uint16_t>(message.a));
            return true;
        case WindowMessageKind::KeyDown:
        case WindowMessageKind::KeyUp:
            // Taken but not used: typing reaches the panel as Char messages, and swallowing the
            // keys keeps them from the game.
            return true;
        case WindowMessageKind::Close:
            panel->Cancel();
            return false;  // the window's own handling posts the quit
        case WindowMessageKind::MouseMove:
            // The cast to a signed 16-bit value keeps positions left of or above the client area
            // negative.
            g_Panels.mouseX = static_cast<int16_t>(message.a);
            g_Panels.mouseY = static_cast<int16_t>(message.b);
            return false;
        case WindowMessageKind::ButtonDown:
            // Only button 1 can press something. While a modal panel is up every button press is
            // taken, so none reaches the game behind it.
            if (message.a != 1) return g_Panels.modal != nullptr;
            return panel->OnClick(g_Panels.mouseX, g_Panels.mouseY) || g_Panels.modal != nullptr;
        case WindowMessageKind::ButtonUp:
            return g_Panels.modal != nullptr;
        default:
            return false;
    }
}
