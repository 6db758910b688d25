/*
 * Shows a modal panel in the window for choosing a file to open or save, with a folder listing, a
 * name field and a file type filter. FileChooser_RunModal makes a chooser the active one, and
 * FileChooser_FilterMessage then feeds it characters, keys, clicks and wheel turns until it is
 * confirmed or cancelled. m_onList decides what Enter or the confirm button acts on: the selected
 * row or the typed name. Either way Activate opens a folder or hands the path to Take, which
 * checks it and sets the outcome. Changing the folder or filter reads the directory again through
 * Refresh.
 */
#include "platform/FileChooser.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/FullPath.h"
#include "platform/DialogHost.h"
#include "platform/DialogPanel.h"
#include "platform/ModalPanelLoop.h"
#include "platform/PlatformWindow.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowMessages.h"

namespace {

constexpr uint32_t kShade = 0xA0000000;
constexpr uint32_t kFrame = 0xFFC0C0C0;
constexpr uint32_t kGround = 0xFF303040;
constexpr uint32_t kFieldGround = 0xFF101018;
constexpr uint32_t kFocusFrame = 0xFFFFD040;
constexpr uint32_t kSelectedGround = 0xFF4060A0;
constexpr uint32_t kTextColour = 0xFFFFFFFF;
constexpr uint32_t kFolderColour = 0xFFFFE080;
constexpr uint32_t kStatusColour = 0xFFFF9060;
constexpr uint32_t kButtonGround = 0xFF505068;
constexpr int32_t kMargin = 8;
constexpr int32_t kButtonWidth = 64;
constexpr int32_t kPanelWidth = 420;
constexpr int32_t kMostRows = 14;
constexpr int32_t kFewestRows = 3;
// Longest name typed, in bytes (the longest path a file system takes).
constexpr size_t kNameMaxBytes = 4096;

// Borrowed from the caller of FileChooser_RunModal, and null while no chooser is up.
FileChooser* g_Active = nullptr;
// Last position from a MouseMove, used for the button message that follows. The chooser needs its
// own copy because DialogPanel_FilterMessage hands everything here before it records a position.
int32_t g_MouseX = 0, g_MouseY = 0;

// Folds ASCII letters only and does not depend on the locale; other bytes, such as those of UTF-8
// sequences, compare exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Matches without recursion by remembering the last '*' and how much of the name it has swallowed.
// On a mismatch it goes back there and lets the star take one character more. For "*.gm" and
// "a.b.gm", the first dot matches but 'g' fails against 'b', so the star grows until it covers
// "a.b" and the rest fits.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here, so what remains of the pattern may only be stars, which the loop
    // above has skipped.
    return p == pattern.size();
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// stat follows symbolic links, so a link to a folder can be entered like a folder. A path that is
// missing or cannot be examined counts as no folder.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Only regular files count; devices, pipes and folders do not.
bool IsFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Joined(const std::string& folder, const std::string& name) {
    return FullPath_Of(name, folder);
}

std::string ParentOf(const std::string& folder) { return FullPath_Of("..", folder); }

// Orders names without regard to ASCII case, a shorter name before a longer one that starts with
// it: "map", "Map2". Names that differ only in case fall through to the exact comparison, which
// gives "README" before "readme" and keeps the order the same whatever order the directory
// returns.
bool NameLess(const FileChooserEntry& a, const FileChooserEntry& b) {
    const size_t count = std::min(a.name.size(), b.name.size());
    for (size_t at = 0; at < count; ++at) {
        const char x = Lower(a.name[at]), y = Lower(b.name[at]);
        if (x != y) return x < y;
    }
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name < b.name;
}

bool Inside(int32_t x, int32_t y, float left, float top, float width, float height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }


}  // namespace

// Tries the patterns between semicolons one by one, ignoring blanks around them: with "*.gif;
// *.png", "a.PNG" fits the second. Empty patterns match nothing, so an empty list refuses every
// name.
bool FileFilter_Matches(std::string_view patterns, std::string_view name) {
    size_t start = 0;
    while (start <= patterns.size()) {
        const size_t semicolon = patterns.find(';', start);
        const size_t end = semicolon == std::string_view::npos ? patterns.size() : semicolon;
        const std::string_view pattern = Trimmed(patterns.substr(start, end - start));
        // "*.*" is taken as all files. WildcardMatch alone would demand a dot and refuse a name
        // such as "readme".
        if (pattern == "*.*" || (!pattern.empty() && WildcardMatch(pattern, name))) return true;
        if (semicolon == std::string_view::npos) break;
        start = semicolon + 1;
    }
    return false;
}

// Client pixel positions, except `rows`, which is the number of list rows that fit.
struct FileChooser::Layout {
    float left, top, width, height;
    float folderTop, filterTop, listTop, rowHeight;
    int32_t rows;
    float nameTop, fieldHeight, statusTop;
    float buttonTop, buttonHeight, okLeft, cancelLeft;
};

FileChooser::FileChooser(FileChooserMode mode, const char* filter, const char* defaultName, const char* folder,
                         const char* caption)
    : m_mode(mode), m_caption(OrEmpty(caption)), m_filters(FileFilter_Entries(OrEmpty(filter))) {
    // An empty caption is replaced by one that names the mode.
    if (m_caption.empty()) m_caption = mode == FileChooserMode::Open ? "Open" : "Save As";
    const std::string current = FullPath_CurrentFolder();
    std::string start = current;
    // The requested folder is used only if it exists; otherwise the listing starts in the current
    // folder.
    if (folder != nullptr && folder[0] != '\0' && IsFolder(FullPath_Of(folder, current)))
        start = FullPath_Of(folder, current);
    m_name.assign(OrEmpty(defaultName), 0, kNameMaxBytes);
    const size_t slash = m_name.find_last_of("/\\");
    if (slash != std::string::npos) {
        // A default name may bring a folder along: "maps/level1.dat" starts in "maps" below the
        // start folder with "level1.dat" in the name field. If that folder does not exist, the
        // whole text stays as the name. The separator is kept in the part looked up, so that "/x"
        // yields "/" and not an empty name.
        const std::string named = FullPath_Of(m_name.substr(0, slash + 1), start);
        if (IsFolder(named)) {
            start = named;
            m_name.erase(0, slash + 1);
        }
    }
    m_folder = start;
    // Must come last, since it lists m_folder with the filters set above.
    Refresh();
}

// Rebuilds the listing and gives the focus back to the name field, because old row numbers mean
// nothing in the new list. The typed name is left alone, so it survives a change of folder or
// filter.
void FileChooser::Refresh() {
    m_entries.clear();
    m_selected = -1;
    m_scroll = 0;
    m_onList = false;
    // The root has no parent, so it gets no ".." row.
    if (m_folder != "/") m_entries.push_back({"..", true});
    std::vector<FileChooserEntry> folders, files;
    if (DIR* listing = opendir(m_folder.c_str())) {
        while (const dirent* item = readdir(listing)) {
            const std::string name = item->d_name;
            if (name.empty() || name[0] == '.') continue;  // ".", ".." and hidden entries
            const std::string path = Joined(m_folder, name);
            // Folders are listed whatever the filter says, or the player could not walk through
            // them to a matching file.
            if (IsFolder(path)) {
                folders.push_back({name, true});
            } else if (m_filters.empty() ||
                       FileFilter_Matches(m_filters[static_cast<size_t>(m_filterIndex)].second, name)) {
                files.push_back({name, false});
            }
        }
        closedir(listing);
    } else {
        // The list still holds the ".." row added above, so the player can leave the folder again.
        m_status = "This folder cannot be read.";
    }
    // Sorted apart and then appended in turn, so that ".." stays first and folders come before
    // files.
    std::sort(folders.begin(), folders.end(), NameLess);
    std::sort(files.begin(), files.end(), NameLess);
    m_entries.insert(m_entries.end(), folders.begin(), folders.end());
    m_entries.insert(m_entries.end(), files.begin(), files.end());
}

// Accepts any index and clamps it to the list, which lets the key handling pass values beyond
// either end. It also withdraws a pending overwrite question.
void FileChooser::Select(int32_t index) {
    if (m_entries.empty()) return;
    m_selected = std::clamp(index, 0, static_cast<int32_t>(m_entries.size()) - 1);
    m_onList = true;
    m_status.clear();
    m_overwriteAsked.clear();
    const FileChooserEntry& entry = m_entries[static_cast<size_t>(m_selected)];
    // A file's name is copied to the name field, while selecting a folder keeps what was typed
    // there, such as the name to save under.
    if (!entry.folder) m_name = entry.name;
    if (m_selected < m_scroll) m_scroll = m_selected;
    // Scrolls just far enough to show the row: with 10 visible rows and no scroll, selecting row
    // 12 sets the scroll to 3, which shows rows 3 to 12.
    if (m_selected >= m_scroll + m_visibleRows) m_scroll = m_selected - m_visibleRows + 1;
}

// Takes the folder by value, so the text stays valid while m_folder is replaced and Refresh clears
// the entries. The status is cleared before Refresh, which may set a new one.
void FileChooser::GoTo(std::string folder) {
    m_folder = std::move(folder);
    m_status.clear();
    m_overwriteAsked.clear();
    Refresh();
}

void FileChooser::GoUp() {
    if (m_folder != "/") GoTo(ParentOf(m_folder));
}

// Runs after each change to the name: Enter now acts on the name and not on the selected row, and
// an overwrite has to be confirmed afresh.
void FileChooser::Edited() {
    m_onList = false;
    m_status.clear();
    m_overwriteAsked.clear();
}

// The last check before the chooser ends. A refusal sets only the status and leaves the chooser
// open for another try.
void FileChooser::Take(const std::string& path) {
    if (m_mode == FileChooserMode::Open) {
        if (!IsFile(path)) {
            m_status = "File not found.";
            return;
        }
    } else {
        // A new file need not exist, but the folder that is to hold it must.
        if (!IsFolder(FullPath_Of("..", path))) {
            m_status = "Folder not found.";
            return;
        }
        // The first attempt on an existing file remembers the path and asks; a second attempt with
        // the same path goes through. Since the path itself is compared, agreeing to replace one
        // file does not count for another.
        if (IsFile(path) && m_overwriteAsked != path) {
            m_status = "It already exists: Enter again to replace it.";
            m_overwriteAsked = path;
            return;
        }
    }
    m_chosen = path;
    m_outcome = DialogPanelOutcome::Confirmed;
}

void FileChooser::Activate() {
    if (m_onList && m_selected >= 0) {
        // This reference points into m_entries, which GoTo and GoUp rebuild, so it must not be
        // used after either call.
        const FileChooserEntry& entry = m_entries[static_cast<size_t>(m_selected)];
        if (entry.name == "..") {
            GoUp();
        } else if (entry.folder) {
            GoTo(Joined(m_folder, entry.name));
        } else {
            Take(Joined(m_folder, entry.name));
        }
        return;
    }
    if (m_name.empty()) return;
    const std::string path = Joined(m_folder, m_name);
    // A typed folder is opened instead of chosen. The name is cleared, as it would otherwise be
    // looked up again inside the new folder.
    if (IsFolder(path)) {
        m_name.clear();
        GoTo(path);
        return;
    }
    Take(path);
}

void FileChooser::OnCharacter(uint16_t unit) {
    if (!IsOpen()) return;
    switch (unit) {
        case 13: Activate(); return;
        case 27: Cancel(); return;
        case 8:
            // With nothing left to erase, Backspace moves to the parent folder.
            if (m_name.empty()) {
                GoUp();
            } else {
                DialogText_EraseLast(m_name);
                Edited();
            }
            return;
        case 9:
            if (m_filters.size() > 1) {
                // Steps through the filters and wraps round to the first; Refresh then applies the
                // new one to the same folder.
                m_filterIndex = (m_filterIndex + 1) % static_cast<int32_t>(m_filters.size());
                Refresh();
            }
            return;
        default:
            if (unit < 32 || unit == 127 || (unit >= 0xD800 && unit <= 0xDFFF)) return;
            // A unit can add three bytes of UTF-8, so it is dropped unless that much room is left.
            if (m_name.size() + 3 > kNameMaxBytes) return;
            DialogText_AppendUnit(m_name, unit);
            Edited();
            return;
    }
}

void FileChooser::OnKey(int32_t virtualKey) {
    if (!IsOpen() || m_entries.empty()) return;
    const int32_t last = static_cast<int32_t>(m_entries.size()) - 1;
    switch (virtualKey) {
        // With nothing selected, Down starts at the first row and Up at the last. The other moves
        // may overshoot, and Select clamps them: Page Up with no selection computes a negative
        // index and lands on row 0.
        case VirtualKey::kDown: Select(m_selected < 0 ? 0 : m_selected + 1); return;
        case VirtualKey::kUp: Select(m_selected < 0 ? last : m_selected - 1); return;
        case VirtualKey::kNext: Select(std::max(m_selected, 0) + m_visibleRows); return;
        case VirtualKey::kPrior: Select(m_selected - m_visibleRows); return;
        case VirtualKey::kHome: Select(0); return;
        case VirtualKey::kEnd: Select(last); return;
        default: return;
    }
}

void FileChooser::OnWheel(int32_t notches) {
    if (!IsOpen() || notches == 0) return;
    // Never negative, so a list shorter than the view cannot scroll and the clamp has valid
    // bounds. With 20 entries and 14 visible rows it is 6, which two notches down (-2) reach from
    // the top.
    const int32_t most = std::max(0, static_cast<int32_t>(m_entries.size()) - m_visibleRows);
    m_scroll = std::clamp(m_scroll - notches * 3, 0, most);
}

FileChooser::Layout FileChooser::Place(const DialogPanelCanvas& canvas) const {
    int32_t clientWidth = 0, clientHeight = 0;
    canvas.clientSize(&clientWidth, &clientHeight);
    const auto line = static_cast<float>(canvas.lineHeight());
    Layout at{};
    // As wide as the window allows between 160 and kPanelWidth: a 320 pixel window gives 304.
    at.width = static_cast<float>(std::max(160, std::min(kPanelWidth, clientWidth - 2 * kMargin)));
    at.rowHeight = line + 2.0f;
    at.fieldHeight = line + 4.0f;
    at.buttonHeight = line + 6.0f;
    // caption, folder, filter, list, name, status, buttons
    const float fixed = kMargin + 3 * (line + kMargin) + kMargin + at.fieldHeight + kMargin + line + kMargin +
                        at.buttonHeight + kMargin;
    const float room = static_cast<float>(clientHeight) - 2 * kMargin - fixed;
    // The list gets whatever height the other parts leave. With a line height of 16 these take 170
    // pixels, so a 480 pixel window leaves 294, room for 16 rows of 18, cut to 14. A 240 pixel
    // window leaves 54, which is 3 rows.
    at.rows = std::clamp(static_cast<int32_t>(room / at.rowHeight), kFewestRows, kMostRows);
    at.height = fixed + static_cast<float>(at.rows) * at.rowHeight;
    at.left = std::max(0.0f, (static_cast<float>(clientWidth) - at.width) / 2.0f);
    at.top = std::max(0.0f, (static_cast<float>(clientHeight) - at.height) / 2.0f);
    at.folderTop = at.top + kMargin + line + kMargin;
    at.filterTop = at.folderTop + line + kMargin;
    at.listTop = at.filterTop + line + kMargin;
    at.nameTop = at.listTop + static_cast<float>(at.rows) * at.rowHeight + kMargin;
    at.statusTop = at.nameTop + at.fieldHeight + kMargin;
    at.buttonTop = at.top + at.height - kMargin - at.buttonHeight;
    at.cancelLeft = at.left + at.width - kMargin - kButtonWidth;
    at.okLeft = at.cancelLeft - kMargin - kButtonWidth;
    return at;
}

bool FileChooser::OnClick(int32_t x, int32_t y) {
    const DialogPanelCanvas* canvas = DialogPanel_Canvas();
    if (canvas == nullptr || !IsOpen()) return false;
    const Layout at = Place(*canvas);
    if (!Inside(x, y, at.left, at.top, at.width, at.height)) return false;
    if (Inside(x, y, at.okLeft, at.buttonTop, kButtonWidth, at.buttonHeight)) {
        Activate();
    } else if (Inside(x, y, at.cancelLeft, at.buttonTop, kButtonWidth, at.buttonHeight)) {
        Cancel();
    } else if (Inside(x, y, at.left, at.filterTop, at.width, at.rowHeight)) {
        // A click on the filter line does the same as Tab.
        OnCharacter(9);
    } else if (Inside(x, y, at.left + kMargin, at.listTop, at.width - 2 * kMargin,
                      static_cast<float>(at.rows) * at.rowHeight)) {
        // Counts rows from the top of the list and adds the scroll: 40 pixels down with rows of 18
        // is row 2, and with a scroll of 5 that is entry 7. The check below ignores clicks under
        // the last entry.
        const int32_t row = m_scroll + static_cast<int32_t>((static_cast<float>(y) - at.listTop) / at.rowHeight);
        if (row < static_cast<int32_t>(m_entries.size())) {
            // A click on the selected row opens it, as a double click would.
            if (row == m_selected && m_onList) {
                Activate();
            } else {
                Select(row);
            }
        }
    }
    return true;
}

void FileChooser::Draw(const DialogPanelCanvas& canvas) {
    const Layout at = Place(canvas);
    // Select and OnWheel have no canvas to measure with, so they rely on the row count of the last
    // drawing.
    m_visibleRows = at.rows;
    int32_t clientWidth = 0, clientHeight = 0;
    canvas.clientSize(&clientWidth, &clientHeight);
    const float inner = at.width - 2 * kMargin;
    canvas.begin();
    canvas.fillRect(0, 0, static_cast<float>(clientWidth), static_cast<float>(clientHeight), kShade);
    canvas.fillRect(at.left - 1, at.top - 1, at.width + 2, at.height + 2, kFrame);
    canvas.fillRect(at.left, at.top, at.width, at.height, kGround);
    canvas.text(at.left + kMargin, at.top + kMargin, kTextColour, m_caption.c_str());
    // The folder's end is what matters when it is too long to show whole.
    std::string folder = m_folder;
    while (folder.size() > 4 && canvas.textWidth(folder.c_str()) > inner) folder.erase(0, 1);
    // The dots replace three characters and are not added in front: a path cut down to "ann/games"
    // is shown as ".../games".
    if (folder != m_folder && folder.size() > 3) folder.replace(0, 3, "...");
    canvas.text(at.left + kMargin, at.folderTop, kFolderColour, folder.c_str());
    std::string filter = "Type: ";
    filter += m_filters.empty() ? std::string("All files")
                                : m_filters[static_cast<size_t>(m_filterIndex)].first;
    if (m_filters.size() > 1) filter += "  (Tab: next)";
    canvas.text(at.left + kMargin, at.filterTop, kTextColour, filter.c_str());
    canvas.fillRect(at.left + kMargin, at.listTop, inner, static_cast<float>(at.rows) * at.rowHeight, kFieldGround);
    // The window may have grown since the last scroll, which lowers the highest useful position.
    // Without this the list could end in blank rows.
    m_scroll = std::clamp(m_scroll, 0, std::max(0, static_cast<int32_t>(m_entries.size()) - at.rows));
    for (int32_t row = 0; row < at.rows; ++row) {
        const int32_t index = m_scroll + row;
        if (index >= static_cast<int32_t>(m_entries.size())) break;
        const FileChooserEntry& entry = m_entries[static_cast<size_t>(index)];
        const float top = at.listTop + static_cast<float>(row) * at.rowHeight;
        // The selection stays marked, in the duller colour, after typing has moved the focus to
        // the name.
        if (index == m_selected)
            canvas.fillRect(at.left + kMargin, top, inner, at.rowHeight, m_onList ? kSelectedGround : kButtonGround);
        // The slash is for display only; the entry's name stays bare, as Activate compares and
        // joins it.
        const std::string shown = entry.folder ? entry.name + "/" : entry.name;
        canvas.text(at.left + kMargin + 2, top + 1, entry.folder ? kFolderColour : kTextColour, shown.c_str());
    }
    const bool nameFocused = !m_onList;
    if (nameFocused)
        canvas.fillRect(at.left + kMargin - 1, at.nameTop - 1, inner + 2, at.fieldHeight + 2, kFocusFrame);
    canvas.fillRect(at.left + kMargin, at.nameTop, inner, at.fieldHeight, kFieldGround);
    std::string name = "Name: " + m_name;
    if (nameFocused) name.push_back('_');
    canvas.text(at.left + kMargin + 2, at.nameTop + 2, kTextColour, name.c_str());
    if (!m_status.empty()) canvas.text(at.left + kMargin, at.statusTop, kStatusColour, m_status.c_str());
    canvas.fillRect(at.okLeft, at.buttonTop, kButtonWidth, at.buttonHeight, kButtonGround);
    canvas.text(at.okLeft + kMargin, at.buttonTop + 3, kTextColour, m_mode == FileChooserMode::Open ? "Open" : "Save");
    canvas.fillRect(at.cancelLeft, at.buttonTop, kButtonWidth, at.buttonHeight, kButtonGround);
    canvas.text(at.cancelLeft + kMargin, at.buttonTop + 3, kTextColour, "Cancel");
    canvas.end();
}

namespace {

// The loop's draw callback takes no argument, so the chooser is reached through g_Active.
void DrawActive() {
    if (g_Active != nullptr && DialogPanel_Canvas() != nullptr) g_Active->Draw(*DialogPanel_Canvas());
}

}  // namespace

void FileChooser_RunModal(FileChooser& chooser) {
    // The previous chooser is put back afterwards, so nested calls unwind in order. The caller
    // reads the result from its own chooser.
    FileChooser* const outer = g_Active;
    g_Active = &chooser;
    ModalPanel_RunLoop(chooser, &DrawActive);
    g_Active = outer;
}

FileChooser* FileChooser_Active() { return g_Active; }

bool FileChooser_FilterMessage(const WindowMessage& message) {
    FileChooser* chooser = g_Active;
    // Once the chooser has its outcome, messages are no longer taken here.
    if (chooser == nullptr || !chooser->IsOpen()) return false;
    switch (message.kind) {
        case WindowMessageKind::Char:
            chooser->OnCharacter(static_cast<uint16_t>(message.a));
            return true;
        case WindowMessageKind::KeyDown:
            // Only the movement keys act here; Enter, Escape, Tab and Backspace arrive as Char
            // messages.
            chooser->OnKey(message.a);
            return true;
        case WindowMessageKind::KeyUp:
            return true;
        case WindowMessageKind::Close:
            chooser->Cancel();
            return false;  // the window's own handling posts the quit
        case WindowMessageKind::MouseMove:
            // Kept as signed 16-bit values, so positions left of or above the client area stay
            // negative.
            g_MouseX = static_cast<int16_t>(message.a);
            g_MouseY = static_cast<int16_t>(message.b);
            return false;
        case WindowMessageKind::MouseWheel:
            // 120 units make one notch, so 240 scrolls by two. Less than 120 gives zero, which
            // OnWheel ignores.
            chooser->OnWheel(message.a / 120);
            return true;
        case WindowMessageKind::ButtonDown:
            // The press is taken whether or not it hits the panel, so the game behind gets none of
            // the clicks.
            if (message.a == 1) chooser->OnClick(g_MouseX, g_MouseY);
            return true;
        case WindowMessageKind::ButtonUp:
            return true;
        default:
            return false;
    }
}
