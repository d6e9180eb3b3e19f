#pragma once

#include <QString>
#include <Qt>

// The main window's keyboard shortcuts as one ordered table of rules, free of any widget, so that
// the window's key filter and the tests drive the same decisions.

// The module whose detail page is on screen; None while the tiles are shown.
enum class ScreenModule { None, Input, List, OCR, ExportLocal, Stat, Review };

struct KeyContext {
    bool minimized = false;
    ScreenModule module = ScreenModule::None;
    bool inputHasPage = false;  // the input module has a current question page
    bool inputTextTool = false; // that page's tool is the text tool
    bool settingParam = false;  // the input module is editing a parameter
    bool bianHaoPage = false;   // the library's navigation shows its number page
    // A text-entry widget has the focus: the keys it handles itself are typing, not commands.
    bool typingFocus = false;
    bool typingTakesArrows = false; // it moves its caret or value with the arrows (multi-line, spin)
    // It accepts only the items of a list (a drop-down of the shared lists): a capital letter picks
    // no item there, so Shift+letter stays the command it is elsewhere.
    bool typingListOnly = false;
    // The focused picture has a selection or a tool to cancel: Esc goes to it first.
    bool pictureCancels = false;
    // A cell of a grid is being edited: Esc cancels that edit first.
    bool cellEditing = false;
};

struct KeyRoute {
    enum class Kind {
        None,       // the key goes on to the focused control
        Action,     // trigger the named action of the module
        Button,     // click the named button of the module
        OpenDetail, // open the module's detail page
        CloseDetail // back to the tiles
    };
    Kind kind = Kind::None;
    ScreenModule module = ScreenModule::None;
    QString name;
    int rule = 0; // which rule decided (1 to 7); 0 when none did
    // A rule that acts consumes the key.
    bool consumed() const { return kind != Kind::None; }
};

// The first rule that applies to the key wins. A modifier counts when it is held, whatever else is
// held (Ctrl+Shift+Z is Ctrl+Z).
KeyRoute RouteKey(const KeyContext& context, int key, Qt::KeyboardModifiers held);

// Whether a text-entry widget handles the key itself: characters (Shift too, except Shift+letter in
// a list-only box), Ctrl+C/V/X/A/Z/Y, and, when it takes arrows, the caret keys.
bool TypedByTextBox(int key, Qt::KeyboardModifiers held, bool takesArrows, bool listOnly = false);

// Shifted digits and the shifted grave key name the same physical keys as the plain ones.
int UnshiftedKey(int key);
