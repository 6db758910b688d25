// The in-window dialog panel: text and integer entry, the login dialog and the
// asynchronous dialogs drawn over the game in the debug font. A modal panel
// runs its own loop (pump the window's events, draw, present) until Enter,
// Escape, a click on OK or Cancel, or the window's closing ends it; a modeless
// panel lives across the game's frames and is drawn with them. The panel
// reaches drawing through a canvas the app's wiring installs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WindowMessage;

// What the panel needs of drawing, in window client pixels. Colours 0xAARRGGBB.
struct DialogPanelCanvas {
    // The window's client size.
    void (*clientSize)(int32_t* width, int32_t* height) = nullptr;
    // Opens a screen-space batch over what is drawn (the game's frame or the modal frame).
    void (*begin)() = nullptr;
    void (*fillRect)(float x, float y, float width, float height, uint32_t colour) = nullptr;
    // Answers the width drawn.
    int32_t (*text)(float x, float y, uint32_t colour, const char* text) = nullptr;
    void (*end)() = nullptr;
    // The modal loop's frame: `drawPanel` is called between a frame's opening
    // and its presentation.
    void (*modalFrame)(void (*drawPanel)()) = nullptr;
    // Width of a text in the font drawn with.
    int32_t (*textWidth)(const char* text) = nullptr;
    int32_t (*lineHeight)() = nullptr;
};

// Installs the canvas (null: none; the host then answers as scripted).
// The panels' text fields: a UTF-16 unit of the basic plane appended as UTF-8,
// and the last character dropped (its bytes cleared first).
void DialogText_AppendUnit(std::string& text, uint16_t unit);
void DialogText_EraseLast(std::string& text);
// A dialog's text breaks its lines where game code wrote '#', which reaches
// the dialogs as '\r'; "\r\n" and '\n' break a line too. The text with every
// break as one '\n' (as the window system's boxes break lines), and its lines.
std::string DialogText_WithLineFeeds(const char* text);
std::vector<std::string> DialogText_Lines(const std::string& text);

void DialogPanel_SetCanvas(const DialogPanelCanvas* canvas);
// The canvas set (null: none).
const DialogPanelCanvas* DialogPanel_Canvas();
bool DialogPanel_HasCanvas();

enum class DialogPanelKind : uint8_t { Message, Question, Text, Integer, Login };
enum class DialogPanelOutcome : uint8_t { Open, Confirmed, Cancelled };

// One panel: its texts, the field being edited and how it ended.
class DialogPanel {
public:
    DialogPanel(DialogPanelKind kind, const char* caption, const char* prompt, const char* defaultText);
    ~DialogPanel();
    DialogPanel(const DialogPanel&) = delete;
    DialogPanel& operator=(const DialogPanel&) = delete;

    // A character unit as the window gives it: 8 Backspace, 9 Tab (next field),
    // 13 Enter (OK), 27 Escape (Cancel), else typed.
    void OnCharacter(uint16_t unit);
    // A left click at client position (x, y): OK and Cancel buttons, fields.
    // True when the click fell on the panel.
    bool OnClick(int32_t x, int32_t y);
    void Cancel() { m_outcome = DialogPanelOutcome::Cancelled; }

    DialogPanelOutcome Outcome() const { return m_outcome; }
    bool IsOpen() const { return m_outcome == DialogPanelOutcome::Open; }
    DialogPanelKind Kind() const { return m_kind; }
    // The entry's text (the login's name); the login's password.
    const std::string& Text() const { return m_fields[0]; }
    const std::string& Password() const { return m_fields[1]; }
    int32_t FocusedField() const { return m_focus; }

    // Draws the panel centred in the canvas's client area.
    void Draw(const DialogPanelCanvas& canvas);
    // Overwrites every text the panel holds (the login's password among them).
    void Wipe();

private:
    struct Layout;
    Layout Place(const DialogPanelCanvas& canvas) const;
    int32_t FieldCount() const;
    bool HasCancel() const;
    bool Accepts(uint16_t unit) const;
    void Type(uint16_t unit);
    void EraseLast();

    DialogPanelKind m_kind;
    std::string m_caption;
    std::string m_prompt;
    std::string m_fields[2];
    int32_t m_focus = 0;
    DialogPanelOutcome m_outcome = DialogPanelOutcome::Open;
};

// Runs a modal panel to its end: pumps the window's messages (they reach the
// panel first), draws and presents a frame at most every few milliseconds.
// A quit that arrives meanwhile cancels the panel and is posted again for the
// game's loop.
void DialogPanel_RunModal(DialogPanel& panel);

// The modeless panel over the game (the asynchronous dialog on screen); at most one.
void DialogPanel_OpenModeless(DialogPanelKind kind, const char* caption, const char* prompt, const char* defaultText);
DialogPanel* DialogPanel_Modeless();
// Wipes and drops the modeless panel.
void DialogPanel_CloseModeless();
// Draws the modeless panel, if any, into the game's frame.
void DialogPanel_DrawModeless();

// The window message filter the panel installs while one is shown: keys and
// characters go to the panel, the window's closing cancels it. True when the
// message was taken.
bool DialogPanel_FilterMessage(const WindowMessage& message);
