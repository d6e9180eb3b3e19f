#include "shell/TfrmCustomHotKey.h"

#include "data/ErrorDisplay.h"
#include "data/TIniOptions.h"
#include "platform/desktop/HotkeyShortcut.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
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

// Qt's names of a few keys differ from the configured ones.
QString configuredKeyName(const QString& qtName) {
    static const QMap<QString, QString> names = {
        {"PgDown", "PgDn"}, {"Backspace", "BkSp"}, {"Return", "Enter"}, {"Ins", "Ins"}};
    return names.value(qtName, qtName);
}
} // namespace

TfrmCustomHotKey::TfrmCustomHotKey(QWidget* mainWindow) : QDialog(mainWindow, Qt::Tool) {
    setObjectName(QStringLiteral("frmCustomHotKey"));
    setWindowTitle(QStringLiteral("自定义快捷键"));
    auto* form = new QFormLayout;
    for (const Row& row : kRows) {
        auto* edit = new QKeySequenceEdit(this);
        edit->setKeySequence(SequenceFor(IniOptions().*row.key));
        this->*row.control = edit;
        form->addRow(QString::fromUtf8(row.label), edit);
    }
    btnRestoreDefault = new QPushButton(QStringLiteral("恢复默认"), this);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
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
                store();
                accept();
            }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (mainWindow)
        move(mainWindow->geometry().center() - rect().center());
}

void TfrmCustomHotKey::RestoreDefault() {
    for (const Row& row : kRows)
        (this->*row.control)->setKeySequence(SequenceFor(QString::fromLatin1(row.fallback)));
}

void TfrmCustomHotKey::store() {
    for (const Row& row : kRows)
        IniOptions().*row.key = ShortcutText((this->*row.control)->keySequence());
}

QString TfrmCustomHotKey::ShortcutText(const QKeySequence& sequence) {
    if (sequence.isEmpty())
        return {};
    const QKeyCombination combination = sequence[0];
    Qt::KeyboardModifiers modifiers = combination.keyboardModifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ShiftModifier)
        modifiers = Qt::NoModifier;
    QString text;
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    text += configuredKeyName(QKeySequence(combination.key()).toString(QKeySequence::PortableText));
    const auto parsed = HotkeyShortcut::Parse(text);
    return parsed ? parsed->toString() : QString();
}

QKeySequence TfrmCustomHotKey::SequenceFor(const QString& text) {
    const auto parsed = HotkeyShortcut::Parse(text);
    if (!parsed)
        return {};
    return QKeySequence(QKeyCombination(parsed->modifiers(), parsed->key()));
}
