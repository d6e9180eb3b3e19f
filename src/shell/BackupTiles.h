#pragma once

#include <QDate>
#include <QString>
#include <functional>

class QWidget;
class TfrmQuireMain;

// The work of the two data tiles of the main window, "数据备份" (tag 0) and "数据合并" (tag 1).
// Both run inside TfrmQuireMain::RunModal, which releases the hotkeys and hides the tile screen
// and brings both back however the operation ends; the main data is closed for the operation and
// connected again at its end, also after an error. Errors the operation does not expect reach the
// application's general error display.
class BackupTiles {
public:
    static void BackupTileClicked(TfrmQuireMain& window);
    static void MergeTileClicked(TfrmQuireMain& window);

    // The save dialog (tag 0, default name "思笺V4备份_yyyyMMdd") or the open dialog (tag 1),
    // filter "备份文件 (*.zip)"; empty when cancelled.
    static QString ChooseBackupFile(QWidget* parent, int tag, const QDate& today = QDate::currentDate());
    // Answers in place of the file dialogs when set (automation, tests).
    static inline std::function<QString(QWidget* parent, int tag)> FileChooser;
    // Closes the library's queries and the main connection before the files are touched.
    static void CloseMainData(TfrmQuireMain* window);
    // Asked after a successful backup; on "是" the notebook is compacted (NotebookCompaction) with
    // the progress window, and its summary is shown. The main data must be closed.
    static void OfferCompaction();
    static const QString CompactionQuestion;
};
