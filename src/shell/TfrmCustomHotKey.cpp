/*
 * Builds a dialog of seven key entries, one for each row of kRows, each loaded from its
 * TIniOptions string and written back when OK is pressed. Each row ties together an entry member,
 * a caption, an options field and a fallback text, so the constructor, RestoreDefault, store and
 * UsedBy all walk the same table through pointers to members. m_accepted holds each entry's last
 * key that passed the duplicate check, so keyEntered can put a refused key back. OK checks every
 * row again before storing, and m_closing stops the focus loss that comes with closing from being
 * taken as a new key.
 */
#include "shell/TfrmCustomHotKey.h"

#include "core/TIniOptions.h"
#include "platform/desktop/HotkeyShortcut.h"
#include "ui/ErrorDisplay.h"
#include "ui/MessageBoxes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// One table row: a pointer to the dialog's entry member, a UTF-8 caption, a pointer to the
// TIniOptions field, and the key text that RestoreDefault puts back.
struct Row {
    QKeySequenceEdit* TfrmCustomHotKey::*control;
    const char* label;
    QString TIniOptions::*key;
    const char* fallback;
};
// Rows from top to bottom, which is also the order the keys are stored in.
const Row kRows[] = {
    {&TfrmCustomHotKey::hotKeyTiMu, "截取题目", &TIniOptions::ConstCapture_TiMu, "F2"},
    {&TfrmCustomHotKey::hkDaAn, "截取答案", &TIniOptions::ConstCapture_DaAn, "F3"},
    {&TfrmCustomHotKey::hkAnnex, "截取附加内容", &TIniOptions::ConstCapture_Annex, "F5"},
    {&TfrmCustomHotKey::hotKeyRestore, "查看截取结果", &TIniOptions::ConstCapture_Restore, "F4"},
    {&TfrmCustomHotKey::hkCTiMu, "截取附加到题目", &TIniOptions::ConstCapture_CTiMu, "Ctrl+F2"},
    {&TfrmCustomHotKey::hkCDaAn, "截取附加到答案", &TIniOptions::ConstCapture_CDaAn, "Ctrl+F3"},
    {&TfrmCustomHotKey::hkCAnnex, "截取附加到附加内容", &TIniOptions::ConstCapture_CAnnex, "Ctrl+F5"},
};

// Shown both for a refused entry and when OK finds a clash; owner is the caption of the row that
// already has the key.
void sayKeyTaken(const QString& owner) {
    ShowWarning(QStringLiteral("该快捷键已用于“%1”，请换一个！").arg(owner));
}
} // namespace

TfrmCustomHotKey::TfrmCustomHotKey(QWidget* mainWindow) : QDialog(mainWindow, Qt::Tool) {
    setObjectName(QStringLiteral("frmCustomHotKey"));
    setWindowTitle(QStringLiteral("自定义快捷键"));
    auto* form = new QFormLayout;
    for (const Row& row : kRows) {
        auto* edit = new QKeySequenceEdit(this);
        // A stored text that HotkeyShortcut cannot parse gives an empty sequence, so that entry
        // starts blank.
        edit->setKeySequence(SequenceFor(IniOptions().*row.key));
        // Seeds the last accepted key, so a first refused entry goes back to the loaded key.
        m_accepted[edit] = edit->keySequence();
        connect(edit, &QKeySequenceEdit::editingFinished, this, [this, edit] { keyEntered(edit); });
        // Stores the entry in the member the row names; all later code reaches the entries only
        // through these members.
        this->*row.control = edit;
        form->addRow(QString::fromUtf8(row.label), edit);
    }
    btnRestoreDefault = new QPushButton(QStringLiteral("恢复默认"), this);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    // No button becomes the default, so Return pressed in an entry does not click one.
    for (QPushButton* b : {btnRestoreDefault, btnOK, btnCancel})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRestoreDefault);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnRestoreDefault, &QPushButton::clicked, this, Guarded(this, &TfrmCustomHotKey::RestoreDefault));
    connect(btnOK, &QPushButton::clicked, this, Guarded([this] {
                for (const Row& row : kRows) {
                    // Duplicates can still be present here, for example when loaded from the
                    // options. The first row in table order that shares its key stops the save,
                    // and the message names the row it clashes with.
                    if (const QString owner = UsedBy(this->*row.control); !owner.isEmpty()) {
                        sayKeyTaken(owner);
                        return;
                    }
                }
                // store runs before accept, so the options already hold the new keys when exec
                // returns.
                store();
                accept();
            }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmCustomHotKey::~TfrmCustomHotKey() {
    // Set before disconnecting, so an editingFinished delivered during teardown is ignored.
    m_closing = true;
    for (const Row& row : kRows)
        disconnect(this->*row.control, nullptr, this, nullptr);
}

// Marked before the dialog hides and its entries lose focus, so the editingFinished fired by that
// focus loss skips the duplicate check.
void TfrmCustomHotKey::done(int result) {
    m_closing = true;
    QDialog::done(result);
}

void TfrmCustomHotKey::RestoreDefault() {
    for (const Row& row : kRows) {
        QKeySequenceEdit* edit = this->*row.control;
        edit->setKeySequence(SequenceFor(QString::fromLatin1(row.fallback)));
        // The defaults become the accepted keys, so a later refused entry reverts to its default.
        m_accepted[edit] = edit->keySequence();
    }
}

void TfrmCustomHotKey::store() {
    for (const Row& row : kRows)
        IniOptions().*row.key = ShortcutText((this->*row.control)->keySequence());
}

QString TfrmCustomHotKey::ShortcutText(const QKeySequence& sequence) {
    if (sequence.isEmpty())
        return {};
    // Only the first combination of a sequence counts.
    const QKeyCombination combination = sequence[0];
    Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    // Shift alone, with or without the keypad flag, is dropped: Shift+F2 gives the same text as
    // F2, while Ctrl+Shift+F2 keeps its Shift.
    if ((modifiers & ~Qt::KeypadModifier) == Qt::ShiftModifier)
        modifiers &= ~Qt::ShiftModifier;
    const auto shortcut = HotkeyShortcut::FromKey(combination.key(), modifiers);
    // A key that HotkeyShortcut cannot represent gives empty text, which UsedBy treats as no
    // clash.
    return shortcut ? shortcut->toString() : QString();
}

QString TfrmCustomHotKey::UsedBy(const QKeySequenceEdit* edit) const {
    const QString text = ShortcutText(edit->keySequence());
    if (text.isEmpty())
        return {};
    for (const Row& row : kRows) {
        const QKeySequenceEdit* other = this->*row.control;
        // Compared by stored text rather than by sequence, so Shift+F2 in one entry and F2 in
        // another clash.
        if (other != edit && ShortcutText(other->keySequence()) == text)
            return QString::fromUtf8(row.label);
    }
    return {};
}

void TfrmCustomHotKey::keyEntered(QKeySequenceEdit* edit) {
    if (m_closing)
        return;
    const QString owner = UsedBy(edit);
    if (owner.isEmpty()) {
        // Recorded so that a later clash on this entry reverts to this key.
        m_accepted[edit] = edit->keySequence();
        return;
    }
    // Two commands cannot share a key: the entry goes back to what it was.
    edit->setKeySequence(m_accepted.value(edit));
    sayKeyTaken(owner);
}

void TfrmCustomHotKey::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the main window, now that the dialog has its real size.
    if (QWidget* main = parentWidget())
        move(main->frameGeometry().center() -
             QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

// The reverse of ShortcutText: HotkeyShortcut parses the text into a single key combination, and
// text it cannot parse gives an empty sequence.
QKeySequence TfrmCustomHotKey::SequenceFor(const QString& text) {
    const auto parsed = HotkeyShortcut::Parse(text);
    if (!parsed)
        return {};
    return QKeySequence(QKeyCombination(parsed->modifiers(), parsed->key()));
}
