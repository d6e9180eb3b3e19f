/*
 * Routes a key press in the main window to a module command. RouteKey first lets through keys that
 * belong to the focused text box, to a picture or grid cell that can cancel, or to parameter
 * editing. It then folds shifted tool keys onto their plain keys and walks one ordered rule table,
 * returning the first match as a route. TypedByTextBox and UnshiftedKey serve those checks and are
 * public as well.
 */
#include "shell/KeyRouting.h"

#include "capture/InputTool.h"

#include <array>

namespace {
// Extra states a rule can require beyond its module; conditionHolds tests them against the
// context.
enum class Condition { None, PageWithoutTextTool, BianHaoPage };

struct KeyRule {
    // Group number copied into the route, so a caller can tell which group of the table decided.
    int rule;
    ScreenModule on; // None: any detail
    Condition condition;
    int key;
    // Every modifier here must be held; other modifiers held as well don't prevent a match.
    Qt::KeyboardModifiers needed;
    KeyRoute::Kind kind;
    ScreenModule target;
    // Object name of the action or button; empty for the rules that open or close a detail page.
    const char* name;
};

using K = KeyRoute::Kind;
using M = ScreenModule;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
// No modifier required: (held & Any) is always Any, so these rules match with or without Shift,
// Ctrl or anything else held.
constexpr Qt::KeyboardModifiers Any = Qt::NoModifier;

// The input module's tools are reached by their actions' names.
const char* tool(InputTool t) {
    return InfoOf(t).action;
}

// In order; the first entry that matches decides.
const std::array Rules{
    // 1. Tool keys of the current question page (not while its text tool types).
    KeyRule{1, M::Input, Condition::PageWithoutTextTool, Qt::Key_QuoteLeft, Any, K::Action, M::Input,
            tool(InputTool::BleachCurrentPicture)},
    KeyRule{1, M::Input, Condition::PageWithoutTextTool, Qt::Key_1, Any, K::Action, M::Input,
            tool(InputTool::BleachAll)},
    KeyRule{1, M::Input, Condition::PageWithoutTextTool, Qt::Key_2, Any, K::Action, M::Input,
            tool(InputTool::DrawCoverBox)},
    KeyRule{1, M::Input, Condition::PageWithoutTextTool, Qt::Key_3, Any, K::Action, M::Input,
            tool(InputTool::Eraser)},
    KeyRule{1, M::Input, Condition::PageWithoutTextTool, Qt::Key_4, Any, K::Action, M::Input,
            tool(InputTool::Crop)},
    KeyRule{1, M::Input, Condition::PageWithoutTextTool, Qt::Key_5, Any, K::Action, M::Input,
            tool(InputTool::DrawLine)},
    KeyRule{1, M::Input, Condition::PageWithoutTextTool, Qt::Key_6, Any, K::Action, M::Input,
            tool(InputTool::DrawText)},
    // 2. The input module, whatever the page and tool.
    KeyRule{2, M::Input, Condition::None, Qt::Key_Z, Ctrl, K::Action, M::Input, tool(InputTool::Undo)},
    KeyRule{2, M::Input, Condition::None, Qt::Key_Z, Shift, K::Action, M::Input, tool(InputTool::Redo)},
    KeyRule{2, M::Input, Condition::None, Qt::Key_F, Ctrl, K::Action, M::Input, "actOpenFile"},
    KeyRule{2, M::Input, Condition::None, Qt::Key_O, Ctrl, K::Action, M::Input, "actOpenFile"},
    KeyRule{2, M::Input, Condition::None, Qt::Key_S, Ctrl, K::Action, M::Input, "actSaveAll"},
    KeyRule{2, M::Input, Condition::None, Qt::Key_S, Shift, K::Action, M::Input, "actSaveAsItem"},
    KeyRule{2, M::Input, Condition::None, Qt::Key_D, Ctrl, K::Action, M::Input, "actClearAll"},
    KeyRule{2, M::Input, Condition::None, Qt::Key_C, Ctrl, K::Action, M::Input, tool(InputTool::CopyObjects)},
    KeyRule{2, M::Input, Condition::None, Qt::Key_V, Ctrl, K::Action, M::Input, tool(InputTool::Paste)},
    KeyRule{2, M::Input, Condition::None, Qt::Key_R, Ctrl, K::Action, M::Input, "actOCR"},
    KeyRule{2, M::Input, Condition::None, Qt::Key_A, Ctrl, K::Action, M::Input,
            tool(InputTool::SelectRegion)},
    // 3. Text recognition.
    KeyRule{3, M::OCR, Condition::None, Qt::Key_Escape, Any, K::OpenDetail, M::Input, ""},
    KeyRule{3, M::OCR, Condition::None, Qt::Key_Return, Ctrl, K::Action, M::OCR, "actOCR"},
    KeyRule{3, M::OCR, Condition::None, Qt::Key_Enter, Ctrl, K::Action, M::OCR, "actOCR"},
    // 4. The library; the arrows move through the list even from inside a text box.
    KeyRule{4, M::List, Condition::None, Qt::Key_Up, Any, K::Action, M::List, "actList_Prior"},
    KeyRule{4, M::List, Condition::None, Qt::Key_Down, Any, K::Action, M::List, "actList_Next"},
    KeyRule{4, M::List, Condition::None, Qt::Key_S, Ctrl, K::Action, M::List, "actList_Save"},
    KeyRule{4, M::List, Condition::None, Qt::Key_A, Ctrl, K::Action, M::List, "actList_Select"},
    KeyRule{4, M::List, Condition::None, Qt::Key_E, Ctrl, K::Action, M::List, "actList_Export"},
    KeyRule{4, M::List, Condition::BianHaoPage, Qt::Key_F, Ctrl, K::Button, M::List, "btnFind"},
    KeyRule{4, M::List, Condition::BianHaoPage, Qt::Key_D, Ctrl, K::Button, M::List, "btnClear"},
    // 5. The document workspace.
    KeyRule{5, M::ExportLocal, Condition::None, Qt::Key_Escape, Any, K::OpenDetail, M::List, ""},
    KeyRule{5, M::ExportLocal, Condition::None, Qt::Key_S, Ctrl, K::Action, M::ExportLocal, "rvActSave1"},
    KeyRule{5, M::ExportLocal, Condition::None, Qt::Key_P, Ctrl, K::Action, M::ExportLocal, "actPrint1"},
    KeyRule{5, M::ExportLocal, Condition::None, Qt::Key_P, Shift, K::Action, M::ExportLocal, "actPageSetup1"},
    // 6. Statistics go back to the library they came from.
    KeyRule{6, M::Stat, Condition::None, Qt::Key_Escape, Any, K::OpenDetail, M::List, ""},
    // 7. Any other detail.
    KeyRule{7, M::None, Condition::None, Qt::Key_Escape, Any, K::CloseDetail, M::None, ""},
};

bool conditionHolds(Condition c, const KeyContext& context) {
    switch (c) {
    case Condition::None:
        return true;
    case Condition::PageWithoutTextTool:
        return context.inputHasPage && !context.inputTextTool;
    case Condition::BianHaoPage:
        return context.bianHaoPage;
    }
    return false;
}
} // namespace

// Shift+1 arrives as Key_Exclam; mapping it back to Key_1 lets the tool rules, written for plain
// keys, also catch the shifted press.
int UnshiftedKey(int key) {
    switch (key) {
    case Qt::Key_AsciiTilde:
        return Qt::Key_QuoteLeft;
    case Qt::Key_Exclam:
        return Qt::Key_1;
    case Qt::Key_At:
        return Qt::Key_2;
    case Qt::Key_NumberSign:
        return Qt::Key_3;
    case Qt::Key_Dollar:
        return Qt::Key_4;
    case Qt::Key_Percent:
        return Qt::Key_5;
    case Qt::Key_AsciiCircum:
        return Qt::Key_6;
    default:
        return key;
    }
}

bool TypedByTextBox(int key, Qt::KeyboardModifiers held, bool takesArrows, bool listOnly) {
    // Ctrl decides alone: only the editing shortcuts stay in the box, so Ctrl+S, Ctrl+R and the
    // like reach the rules even while typing.
    if (held & Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
        case Qt::Key_A:
        case Qt::Key_Z:
        case Qt::Key_Y:
            return true;
        default:
            return false;
        }
    }
    // Alt or Meta without Ctrl never counts as typing.
    if (held & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Caret keys belong to the box only when it moves with them; otherwise Up and Down go on to
    // the rules, such as the library's list navigation.
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return takesArrows;
    default:
        break;
    }
    // A list-only box matches its items without regard to case: a capital is never needed there.
    if (listOnly && (held & Qt::ShiftModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return false;
    // Latin-1 characters and any other character key; Qt's function keys start at 0x01000000.
    return (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) || (key >= 0xa0 && key < Qt::Key_Escape);
}

KeyRoute RouteKey(const KeyContext& context, int key, Qt::KeyboardModifiers held) {
    // A minimised window or the tile screen takes no shortcut: the empty route leaves the key to
    // the focused control.
    if (context.minimized || context.module == ScreenModule::None)
        return {};
    // The focus test comes before the rules so typed characters never fire tool keys: a "2" typed
    // into a field on a question page stays a "2".
    if (context.typingFocus && TypedByTextBox(key, held, context.typingTakesArrows, context.typingListOnly))
        return {};
    if ((context.pictureCancels || context.cellEditing) && key == Qt::Key_Escape)
        return {};
    // While a parameter is being edited on a question page, the window leaves every key alone.
    if (context.module == ScreenModule::Input && conditionHolds(Condition::PageWithoutTextTool, context) &&
        context.settingParam)
        return {};
    // This comes after the focus test, which needs the key as typed. In a text box Shift+2 is "@"
    // and is typed. On a question page with no box focused, it becomes Key_2 and picks the
    // cover-box tool.
    key = UnshiftedKey(key);
    for (const KeyRule& r : Rules) {
        // Rules for other modules are skipped; only rule 7, which is on None, applies in every
        // detail.
        if (r.on != ScreenModule::None && r.on != context.module)
            continue;
        // Example: Ctrl+Shift+Z in the input module meets the Undo rule first, since Ctrl is held,
        // so it undoes. Shift+Z alone fails that rule and reaches Redo.
        if (r.key != key || (held & r.needed) != r.needed || !conditionHolds(r.condition, context))
            continue;
        KeyRoute route;
        route.kind = r.kind;
        // Rule 7 has no target, so closing reports the module currently on screen.
        route.module = r.kind == K::CloseDetail ? context.module : r.target;
        route.name = QString::fromLatin1(r.name);
        route.rule = r.rule;
        return route;
    }
    // No rule matched: kind None and rule 0, so the key is not consumed.
    return {};
}
