// The in-window file chooser: a modal panel drawn like the dialog panel (debug
// font, keys and mouse) listing one folder's entries, folders first, then the
// files that match the chosen filter entry. Up and Down (or a click) select,
// Enter (or OK, or a click on the selected row) opens a folder or takes the
// file, Backspace on an empty name goes up a folder, Tab moves to the next
// filter entry, typing edits the name, Escape (or Cancel) ends with none.
// Opening takes existing files only; saving over an existing file asks for
// Enter a second time. The chooser never changes the process's current folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/DialogPanel.h"

struct WindowMessage;

enum class FileChooserMode : uint8_t { Open, Save };

struct FileChooserEntry {
    std::string name;
    bool folder = false;
};

// Whether a file name matches one of the ';'-separated patterns ('*' any run,
// '?' one character, ASCII case ignored; "*.*" matches every name).
bool FileFilter_Matches(std::string_view patterns, std::string_view name);

class FileChooser {
public:
    // `folder`: where the listing starts (empty or null: the current folder);
    // a default name with a folder part starts in that folder when it exists.
    FileChooser(FileChooserMode mode, const char* filter, const char* defaultName, const char* folder,
                const char* caption);
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // A character unit as the window gives it: 8 Backspace, 9 Tab, 13 Enter,
    // 27 Escape, else typed into the name.
    void OnCharacter(uint16_t unit);
    // A key going down (virtual key code): Up, Down, Page Up, Page Down, Home, End.
    void OnKey(int32_t virtualKey);
    // Wheel turns (positive: up).
    void OnWheel(int32_t notches);
    // A left click at client position (x, y); true when it fell on the panel.
    bool OnClick(int32_t x, int32_t y);
    void Cancel() { m_outcome = DialogPanelOutcome::Cancelled; }

    DialogPanelOutcome Outcome() const { return m_outcome; }
    bool IsOpen() const { return m_outcome == DialogPanelOutcome::Open; }
    // The folder listed (full, no trailing '/' except for the root).
    const std::string& Folder() const { return m_folder; }
    // The listed entries: "..", unless at the root, then folders, then the matching files.
    const std::vector<FileChooserEntry>& Entries() const { return m_entries; }
    // The selected entry (-1: none).
    int32_t Selected() const { return m_selected; }
    const std::string& Name() const { return m_name; }
    int32_t FilterIndex() const { return m_filterIndex; }
    // The line under the list (a refusal, the overwrite question); empty when none.
    const std::string& Status() const { return m_status; }
    // The full path taken, once confirmed.
    const std::string& ChosenPath() const { return m_chosen; }

    void Draw(const DialogPanelCanvas& canvas);

private:
    struct Layout;
    Layout Place(const DialogPanelCanvas& canvas) const;
    void Refresh();
    void Select(int32_t index);
    void GoTo(std::string folder);
    void GoUp();
    void Activate();
    void Take(const std::string& path);
    void Edited();

    FileChooserMode m_mode;
    std::string m_caption;
    std::vector<std::pair<std::string, std::string>> m_filters;
    int32_t m_filterIndex = 0;
    std::string m_folder;
    std::vector<FileChooserEntry> m_entries;
    int32_t m_selected = -1;
    int32_t m_scroll = 0;
    int32_t m_visibleRows = 1;
    // The selection (not the typed name) is what Enter acts on.
    bool m_onList = false;
    std::string m_name;
    std::string m_status;
    std::string m_overwriteAsked;
    std::string m_chosen;
    DialogPanelOutcome m_outcome = DialogPanelOutcome::Open;
};

// Runs the chooser to its end as DialogPanel_RunModal runs a panel: the
// window's messages reach it first, a quit cancels it and is posted again.
void FileChooser_RunModal(FileChooser& chooser);
// The modal chooser on screen, if any.
FileChooser* FileChooser_Active();
// The window message filter while a chooser is on screen (called by the dialog
// panel's filter); true when the message was taken.
bool FileChooser_FilterMessage(const WindowMessage& message);
