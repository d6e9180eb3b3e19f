// The shortcut rules of the main window, driven directly as a table.
#include "shell/KeyRouting.h"
#include "capture/InputTool.h"

#include <QKeySequence>
#include <QStringList>

#include <gtest/gtest.h>

namespace {
using K = KeyRoute::Kind;
using M = ScreenModule;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Alt = Qt::AltModifier;
constexpr auto None = Qt::NoModifier;

KeyContext input(bool page = true, bool textTool = false, bool settingParam = false) {
    KeyContext c;
    c.module = M::Input;
    c.inputHasPage = page;
    c.inputTextTool = textTool;
    c.settingParam = settingParam;
    return c;
}
KeyContext on(M module, bool bianHao = false) {
    KeyContext c;
    c.module = module;
    c.bianHaoPage = bianHao;
    return c;
}
// The same with a text box focused: one line, or one that moves its caret with the arrows.
KeyContext typing(KeyContext c, bool arrows = false) {
    c.typingFocus = true;
    c.typingTakesArrows = arrows;
    return c;
}
// A drop-down that accepts only the items of its list, focused.
KeyContext listOnly(KeyContext c) {
    c = typing(c);
    c.typingListOnly = true;
    return c;
}
KeyContext editingACell() {
    KeyContext c = typing(on(M::List));
    c.cellEditing = true;
    return c;
}
KeyContext pictureWithSelection() {
    KeyContext c = input();
    c.pictureCancels = true;
    return c;
}

struct Case {
    const char* what;
    KeyContext context;
    int key;
    Qt::KeyboardModifiers held;
    int rule; // 0: the key is left alone
    K kind;
    M module;
    const char* name;
};

const Case Cases[] = {
    // Rule 1: tool keys of a question page; modifiers are not looked at.
    {"grave bleaches the current picture", input(), Qt::Key_QuoteLeft, None, 1, K::Action, M::Input,
     "actTool_PiaoBaiCur"},
    {"1 bleaches all", input(), Qt::Key_1, None, 1, K::Action, M::Input, "actTool_PiaoBaiAll"},
    {"2 cover box", input(), Qt::Key_2, None, 1, K::Action, M::Input, "actTool_DangBan"},
    {"3 eraser", input(), Qt::Key_3, None, 1, K::Action, M::Input, "actTool_XiangPi"},
    {"4 crop", input(), Qt::Key_4, None, 1, K::Action, M::Input, "actTool_Crop"},
    {"5 line", input(), Qt::Key_5, None, 1, K::Action, M::Input, "actTool_ObjLine"},
    {"6 text", input(), Qt::Key_6, None, 1, K::Action, M::Input, "actTool_ObjText"},
    {"Ctrl+1 is still 1", input(), Qt::Key_1, Ctrl, 1, K::Action, M::Input, "actTool_PiaoBaiAll"},
    {"shifted 2 is the 2 key", input(), Qt::Key_At, Shift, 1, K::Action, M::Input, "actTool_DangBan"},
    {"7 is no tool", input(), Qt::Key_7, None, 0, K::None, M::None, ""},
    // Rule 1's exceptions: the text tool types digits, no page means no tools.
    {"text tool types digits", input(true, true), Qt::Key_1, None, 0, K::None, M::None, ""},
    {"text tool still undoes", input(true, true), Qt::Key_Z, Ctrl, 2, K::Action, M::Input, "actTool_Undo"},
    {"no page, no tool keys", input(false), Qt::Key_2, None, 0, K::None, M::None, ""},
    // SettingParam: the window leaves every key alone.
    {"setting a parameter: digits", input(true, false, true), Qt::Key_1, None, 0, K::None, M::None, ""},
    {"setting a parameter: Ctrl+S", input(true, false, true), Qt::Key_S, Ctrl, 0, K::None, M::None, ""},
    {"setting a parameter: Esc", input(true, false, true), Qt::Key_Escape, None, 0, K::None, M::None, ""},
    // Rule 2: the input module with any page and tool.
    {"Ctrl+Z undoes", input(false), Qt::Key_Z, Ctrl, 2, K::Action, M::Input, "actTool_Undo"},
    {"Ctrl+Shift+Z undoes too", input(), Qt::Key_Z, Ctrl | Shift, 2, K::Action, M::Input, "actTool_Undo"},
    {"Shift+Z redoes", input(), Qt::Key_Z, Shift, 2, K::Action, M::Input, "actTool_Redo"},
    {"plain Z is typing", input(), Qt::Key_Z, None, 0, K::None, M::None, ""},
    {"Ctrl+F opens a file", input(), Qt::Key_F, Ctrl, 2, K::Action, M::Input, "actOpenFile"},
    {"Ctrl+O opens a file", input(), Qt::Key_O, Ctrl, 2, K::Action, M::Input, "actOpenFile"},
    {"Ctrl+S saves all", input(true, true), Qt::Key_S, Ctrl, 2, K::Action, M::Input, "actSaveAll"},
    {"Shift+S saves as item", input(), Qt::Key_S, Shift, 2, K::Action, M::Input, "actSaveAsItem"},
    {"Ctrl+D clears", input(), Qt::Key_D, Ctrl, 2, K::Action, M::Input, "actClearAll"},
    {"Ctrl+C copies objects", input(), Qt::Key_C, Ctrl, 2, K::Action, M::Input, "actTool_ObjCopy"},
    {"Ctrl+V pastes objects", input(), Qt::Key_V, Ctrl | Alt, 2, K::Action, M::Input, "actTool_ObjPaste"},
    {"Ctrl+R recognises", input(), Qt::Key_R, Ctrl, 2, K::Action, M::Input, "actOCR"},
    {"Ctrl+A selects a region", input(), Qt::Key_A, Ctrl, 2, K::Action, M::Input, "actTool_SelRegion"},
    {"Esc in the input module: tiles", input(), Qt::Key_Escape, None, 7, K::CloseDetail, M::Input, ""},
    // Rule 3: text recognition.
    {"Esc in OCR: input module", on(M::OCR), Qt::Key_Escape, None, 3, K::OpenDetail, M::Input, ""},
    {"Ctrl+Enter recognises", on(M::OCR), Qt::Key_Return, Ctrl, 3, K::Action, M::OCR, "actOCR"},
    {"Ctrl+keypad Enter recognises", on(M::OCR), Qt::Key_Enter, Ctrl | Qt::KeypadModifier, 3, K::Action,
     M::OCR, "actOCR"},
    {"plain Enter in OCR is typing", on(M::OCR), Qt::Key_Return, None, 0, K::None, M::None, ""},
    {"OCR has no tool keys", on(M::OCR), Qt::Key_1, None, 0, K::None, M::None, ""},
    // Rule 4: the library.
    {"Up: prior question", on(M::List), Qt::Key_Up, None, 4, K::Action, M::List, "actList_Prior"},
    {"Down: next question", on(M::List), Qt::Key_Down, Shift, 4, K::Action, M::List, "actList_Next"},
    {"Ctrl+S saves the order", on(M::List), Qt::Key_S, Ctrl, 4, K::Action, M::List, "actList_Save"},
    {"Ctrl+A selects", on(M::List), Qt::Key_A, Ctrl, 4, K::Action, M::List, "actList_Select"},
    {"Ctrl+E exports", on(M::List), Qt::Key_E, Ctrl, 4, K::Action, M::List, "actList_Export"},
    {"Ctrl+F on the number page", on(M::List, true), Qt::Key_F, Ctrl, 4, K::Button, M::List, "btnFind"},
    {"Ctrl+D on the number page", on(M::List, true), Qt::Key_D, Ctrl, 4, K::Button, M::List, "btnClear"},
    {"Ctrl+F elsewhere in the library", on(M::List), Qt::Key_F, Ctrl, 0, K::None, M::None, ""},
    {"Esc in the library: tiles", on(M::List), Qt::Key_Escape, None, 7, K::CloseDetail, M::List, ""},
    // Rule 5: the document workspace.
    {"Esc in the workspace: library", on(M::ExportLocal), Qt::Key_Escape, None, 5, K::OpenDetail, M::List,
     ""},
    {"Ctrl+S saves the document", on(M::ExportLocal), Qt::Key_S, Ctrl, 5, K::Action, M::ExportLocal,
     "rvActSave1"},
    {"Ctrl+P prints", on(M::ExportLocal), Qt::Key_P, Ctrl, 5, K::Action, M::ExportLocal, "actPrint1"},
    {"Shift+P sets the page up", on(M::ExportLocal), Qt::Key_P, Shift, 5, K::Action, M::ExportLocal,
     "actPageSetup1"},
    // Rule 6: statistics.
    {"Esc in statistics: library", on(M::Stat), Qt::Key_Escape, None, 6, K::OpenDetail, M::List, ""},
    {"Ctrl+S in statistics does nothing", on(M::Stat), Qt::Key_S, Ctrl, 0, K::None, M::None, ""},
    // A focused text box keeps what it types itself: characters, Shift+letters, its own Ctrl keys.
    {"typing: 1", typing(input()), Qt::Key_1, None, 0, K::None, M::None, ""},
    {"typing: the grave key", typing(input()), Qt::Key_QuoteLeft, None, 0, K::None, M::None, ""},
    {"typing: 6", typing(input(true, false, false), true), Qt::Key_6, None, 0, K::None, M::None, ""},
    {"typing: a", typing(input()), Qt::Key_A, None, 0, K::None, M::None, ""},
    {"typing: Shift+S", typing(input()), Qt::Key_S, Shift, 0, K::None, M::None, ""},
    {"typing: Shift+Z", typing(input()), Qt::Key_Z, Shift, 0, K::None, M::None, ""},
    {"typing: shifted 1", typing(input()), Qt::Key_Exclam, Shift, 0, K::None, M::None, ""},
    {"typing: a Chinese character", typing(input()), 0x9898, None, 0, K::None, M::None, ""},
    {"typing: Ctrl+C", typing(input()), Qt::Key_C, Ctrl, 0, K::None, M::None, ""},
    {"typing: Ctrl+V", typing(input()), Qt::Key_V, Ctrl, 0, K::None, M::None, ""},
    {"typing: Ctrl+X", typing(input()), Qt::Key_X, Ctrl, 0, K::None, M::None, ""},
    {"typing: Ctrl+A", typing(input()), Qt::Key_A, Ctrl, 0, K::None, M::None, ""},
    {"typing: Ctrl+Z", typing(input()), Qt::Key_Z, Ctrl, 0, K::None, M::None, ""},
    {"typing: Ctrl+Shift+Z", typing(input()), Qt::Key_Z, Ctrl | Shift, 0, K::None, M::None, ""},
    {"typing: Ctrl+Y", typing(input()), Qt::Key_Y, Ctrl, 0, K::None, M::None, ""},
    // ... and the module's commands that no text box has still work from inside one.
    {"typing: Ctrl+S saves all", typing(input()), Qt::Key_S, Ctrl, 2, K::Action, M::Input, "actSaveAll"},
    {"typing: Ctrl+R recognises", typing(input()), Qt::Key_R, Ctrl, 2, K::Action, M::Input, "actOCR"},
    {"typing: Ctrl+D clears", typing(input()), Qt::Key_D, Ctrl, 2, K::Action, M::Input, "actClearAll"},
    {"typing: Esc leaves", typing(input()), Qt::Key_Escape, None, 7, K::CloseDetail, M::Input, ""},
    {"typing: Alt+1 is no character", typing(input()), Qt::Key_1, Alt, 1, K::Action, M::Input,
     "actTool_PiaoBaiAll"},
    // The library: a one-line box still moves the list with the arrows, the 编号 memo moves its caret
    // and still finds with Ctrl+F.
    {"one-line box: Down moves the list", typing(on(M::List)), Qt::Key_Down, None, 4, K::Action, M::List,
     "actList_Next"},
    {"memo: Up moves the caret", typing(on(M::List, true), true), Qt::Key_Up, None, 0, K::None, M::None, ""},
    {"memo: Down moves the caret", typing(on(M::List, true), true), Qt::Key_Down, None, 0, K::None, M::None,
     ""},
    {"memo: Ctrl+A selects its text", typing(on(M::List, true), true), Qt::Key_A, Ctrl, 0, K::None, M::None,
     ""},
    {"memo: Ctrl+F finds", typing(on(M::List, true), true), Qt::Key_F, Ctrl, 4, K::Button, M::List,
     "btnFind"},
    // The workspace's editor types a capital P and still prints with Ctrl+P.
    {"document: Shift+P types", typing(on(M::ExportLocal), true), Qt::Key_P, Shift, 0, K::None, M::None, ""},
    {"document: Ctrl+P prints", typing(on(M::ExportLocal), true), Qt::Key_P, Ctrl, 5, K::Action,
     M::ExportLocal, "actPrint1"},
    {"OCR text: Ctrl+Enter recognises", typing(on(M::OCR), true), Qt::Key_Return, Ctrl, 3, K::Action, M::OCR,
     "actOCR"},
    // Esc in a picture with something to cancel goes to the picture; the tool keys still work there.
    {"picture: Esc cancels first", pictureWithSelection(), Qt::Key_Escape, None, 0, K::None, M::None, ""},
    {"picture: 1 still bleaches", pictureWithSelection(), Qt::Key_1, None, 1, K::Action, M::Input,
     "actTool_PiaoBaiAll"},
    // A list-only drop-down: a capital letter picks no item there, so Shift+letter is the command;
    // what picks an item is still typing.
    {"list-only: Shift+S saves as item", listOnly(input()), Qt::Key_S, Shift, 2, K::Action, M::Input,
     "actSaveAsItem"},
    {"list-only: Shift+Z redoes", listOnly(input()), Qt::Key_Z, Shift, 2, K::Action, M::Input,
     "actTool_Redo"},
    {"list-only: Shift+P sets the page up", listOnly(on(M::ExportLocal)), Qt::Key_P, Shift, 5, K::Action,
     M::ExportLocal, "actPageSetup1"},
    {"list-only: s types", listOnly(input()), Qt::Key_S, None, 0, K::None, M::None, ""},
    {"list-only: 1 types", listOnly(input()), Qt::Key_1, None, 0, K::None, M::None, ""},
    {"list-only: shifted 1 types", listOnly(input()), Qt::Key_Exclam, Shift, 0, K::None, M::None, ""},
    {"list-only: Ctrl+Z undoes its text", listOnly(input()), Qt::Key_Z, Ctrl, 0, K::None, M::None, ""},
    // A grid cell being edited takes Esc to cancel the edit; the next Esc leaves.
    {"cell edit: Esc cancels the edit", editingACell(), Qt::Key_Escape, None, 0, K::None, M::None, ""},
    {"cell edit: Down still moves the list", editingACell(), Qt::Key_Down, None, 4, K::Action, M::List,
     "actList_Next"},
    {"cell edit: Ctrl+S saves", editingACell(), Qt::Key_S, Ctrl, 4, K::Action, M::List, "actList_Save"},
};
} // namespace

TEST(KeyRouting, EachRuleInItsOrder) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        const KeyRoute r = RouteKey(c.context, c.key, c.held);
        EXPECT_EQ(r.rule, c.rule);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.consumed(), c.rule != 0); // a rule that acts consumes the key
        if (c.rule != 0) {
            EXPECT_EQ(r.module, c.module);
            EXPECT_EQ(r.name, QString::fromLatin1(c.name));
        }
    }
}

TEST(KeyRouting, NothingWhileMinimizedOrOnTheTiles) {
    KeyContext c = input();
    c.minimized = true;
    for (int key : {int(Qt::Key_1), int(Qt::Key_Escape), int(Qt::Key_Z)})
        EXPECT_FALSE(RouteKey(c, key, Qt::ControlModifier).consumed());
    KeyContext tiles; // no detail open
    EXPECT_FALSE(RouteKey(tiles, Qt::Key_Escape, Qt::NoModifier).consumed());
    EXPECT_FALSE(RouteKey(tiles, Qt::Key_S, Qt::ControlModifier).consumed());
}

// The key a tool's tooltip names is the key that runs it, and a tool naming none has none.
TEST(KeyRouting, TheKeyInEachToolTipRunsThatTool) {
    QStringList routed;
    for (const InputToolInfo& tool : InputTools()) {
        SCOPED_TRACE(tool.caption);
        if (!tool.key)
            continue;
        const QKeyCombination combination = QKeySequence(QString::fromLatin1(tool.key))[0];
        const KeyRoute route = RouteKey(input(), int(combination.key()), combination.keyboardModifiers());
        EXPECT_EQ(route.kind, K::Action);
        EXPECT_EQ(route.module, M::Input);
        EXPECT_EQ(route.name, QString::fromLatin1(tool.action));
        routed << route.name;
    }
    // Every tool key of the main window is named by its tool.
    QList<std::pair<int, Qt::KeyboardModifiers>> presses;
    for (int key :
         {int(Qt::Key_QuoteLeft), int(Qt::Key_0), int(Qt::Key_1), int(Qt::Key_2), int(Qt::Key_3),
          int(Qt::Key_4), int(Qt::Key_5), int(Qt::Key_6), int(Qt::Key_7), int(Qt::Key_8), int(Qt::Key_9)})
        presses << std::pair{key, Qt::KeyboardModifiers(None)};
    for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
        presses << std::pair{key, Qt::KeyboardModifiers(Ctrl)}
                << std::pair{key, Qt::KeyboardModifiers(Shift)};
    for (const auto& [key, held] : presses) {
        const KeyRoute route = RouteKey(input(), key, held);
        if (route.name.startsWith(QStringLiteral("actTool_"))) {
            EXPECT_TRUE(routed.contains(route.name)) << route.name.toStdString();
        }
    }
}
