#pragma once

#include <QDialog>

class QKeySequenceEdit;
class QPushButton;

// The hotkey editor: seven keys, "恢复默认", "确定" and "取消".
class TfrmCustomHotKey : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCustomHotKey(QWidget* mainWindow = nullptr);

    QKeySequenceEdit* hotKeyTiMu;
    QKeySequenceEdit* hkDaAn;
    QKeySequenceEdit* hkAnnex;
    QKeySequenceEdit* hotKeyRestore;
    QKeySequenceEdit* hkCTiMu;
    QKeySequenceEdit* hkCDaAn;
    QKeySequenceEdit* hkCAnnex;
    QPushButton* btnRestoreDefault;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void RestoreDefault();

    // The configured text of a key combination, in "Shift+Ctrl+Alt+" order; a plain key or a
    // Shift-only combination is taken without modifiers, as the hotkey control does. Empty when the
    // combination cannot be a hotkey.
    static QString ShortcutText(const QKeySequence& sequence);
    static QKeySequence SequenceFor(const QString& text);

private:
    void store();
};
