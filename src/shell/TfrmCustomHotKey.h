#pragma once

#include <QDialog>
#include <QHash>
#include <QKeySequence>

class QKeySequenceEdit;
class QPushButton;

// The hotkey editor: seven keys, "恢复默认", "确定" and "取消".
class TfrmCustomHotKey : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCustomHotKey(QWidget* mainWindow = nullptr);
    ~TfrmCustomHotKey() override;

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
    // Shift-only combination is taken without modifiers, as the hotkey control does; keypad keys
    // keep their own names. Empty when the combination cannot be a hotkey.
    static QString ShortcutText(const QKeySequence& sequence);
    static QKeySequence SequenceFor(const QString& text);

    // The caption of another command that has the same key as this entry; empty when none has.
    QString UsedBy(const QKeySequenceEdit* edit) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void store();
    // A key entered: kept, or refused with a message naming the command that already has it.
    void keyEntered(QKeySequenceEdit* edit);
    QHash<const QKeySequenceEdit*, QKeySequence> m_accepted; // each entry's last accepted key
    bool m_closing = false; // an entry losing the focus as the dialog closes is no new key
};
