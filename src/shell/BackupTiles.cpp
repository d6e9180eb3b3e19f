/*
 * Handles the backup and merge tiles. Each handler picks a zip file, closes the main data through
 * a scoped MainDataClosed guard, runs the notebook's backup or merge, and reports the outcome. The
 * guard reconnects and reloads the library when its scope ends, an exception included. Progress
 * windows live in a scoped std::optional, so they close however the work ends. After a backup the
 * user is offered a compaction of the database.
 */
#include "shell/BackupTiles.h"

#include "core/AppPath.h"
#include "core/DataAccess.h"
#include "core/DataBackup.h"
#include "core/DataImport.h"
#include "core/NotebookCompaction.h"
#include "core/TIniOptions.h"
#include "library/TfraModuleList.h"
#include "shell/TfrmHandleV3Data.h"
#include "shell/TfrmQuireMain.h"
#include "ui/MessageBoxes.h"
#include "ui/TdmMain.h"
#include "ui/TfrmPublic_Progress.h"

#include <QDialog>
#include <QFileDialog>
#include <optional>

const QString BackupTiles::CompactionQuestion = QStringLiteral(
    "要整理数据库吗？\n题目图片将改存为最小的无损格式（图像不变），并回收空闲空间；整理前先在 backup "
    "文件夹里做一份安全备份。");

namespace {
const QString Filter = QStringLiteral("备份文件 (*.zip)");

// The main data closed for one operation; the connections come back (or go) at its end, and a
// library that showed questions shows the same category, directory and page again.
class MainDataClosed {
public:
    explicit MainDataClosed(TfrmQuireMain* window)
        : m_library(window && dmMain && dmMain->qryModule.active() ? window->fraModuleList : nullptr) {
        BackupTiles::CloseMainData(window);
    }
    ~MainDataClosed() {
        // The import query and connection are closed before the main connection comes back.
        if (!dmMain)
            return;
        dmMain->qryImport_FenLei.close();
        dmMain->conImport.disconnect();
        try {
            dmMain->conMain.ensureConnected();
            if (m_library)
                m_library->ReloadFenLei();
        } catch (...) {
            // The next query reports it; an error must not leave a destructor.
        }
    }
    MainDataClosed(const MainDataClosed&) = delete;
    MainDataClosed& operator=(const MainDataClosed&) = delete;

private:
    TfraModuleList* m_library;
};
} // namespace

QString BackupTiles::ChooseBackupFile(QWidget* parent, int tag, const QDate& today) {
    // When FileChooser is set, its answer is used and no dialog opens.
    if (FileChooser)
        return FileChooser(parent, tag);
    QFileDialog dialog(parent);
    dialog.setNameFilter(Filter);
    dialog.setDefaultSuffix(QStringLiteral("zip"));
    // Tag 0 saves under a default name for the day; any other tag opens an existing file.
    if (tag == 0) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(DataBackup::DefaultBackupName(today) + QStringLiteral(".zip"));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // A cancelled dialog gives an empty string, which the tile handlers treat as "do nothing".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void BackupTiles::CloseMainData(TfrmQuireMain* window) {
    if (window)
        window->InputInitialized = false; // the input module's tool settings apply again
    if (!dmMain)
        return;
    // The navigation's handlers stay detached until every list is closed: a category box emptied
    // by its closing list must not be taken for the pupil's choice (and stored as no category).
    TfraModuleList* list = window ? window->fraModuleList : nullptr;
    if (list)
        list->DetachNavigation();
    // These five queries are closed before conMain is disconnected at the end.
    for (Query* q :
         {&dmMain->qryModule, &dmMain->qryJieGou, &dmMain->qryFenLei, &dmMain->qryJiHua, &dmMain->qryStat})
        q->close();
    if (list)
        list->AttachNavigation();
    dmMain->conMain.disconnect();
}

void BackupTiles::BackupTileClicked(TfrmQuireMain& window) {
    const QString file = ChooseBackupFile(&window, 0);
    if (file.isEmpty())
        return;
    // The guard is made only after a file was chosen, so a cancel leaves the data open. It lives
    // until the function returns, so the message and the compaction offer come before the
    // reconnect.
    const MainDataClosed closed(&window);
    dmMain->notebook.backup(file, IniOptions()).value();
    ShowInfo(QStringLiteral("备份完成！"));
    OfferCompaction();
}

void BackupTiles::MergeTileClicked(TfrmQuireMain& window) {
    const QString file = ChooseBackupFile(&window, 1);
    if (file.isEmpty() || !dmMain)
        return;
    const MainDataClosed closed(&window);
    DataImport::Result result;
    {
        // The progress window goes away however the merge ends.
        std::optional<ProgressSession> progress;
        result =
            dmMain->notebook
                .merge(file, IniOptions(),
                       [&](DataImport& dataImport) {
                           dataImport.onConstsMerged = [] { dmMain->InitConsts(); };
                           // Opens the categories ordered by name for the dialog and answers
                           // whether the user accepted it; the query is closed either way.
                           dataImport.completeV3 = [&window](Connection&) {
                               Query& fenLei = dmMain->qryImport_FenLei;
                               ReopenQuery(fenLei, QStringLiteral("select * from FenLei order by MingCheng"));
                               TfrmHandleV3Data dialog(fenLei, dmMain->conMain, &dmMain->cbbItemNianJi,
                                                       &dmMain->cbbItemXueQi, &dmMain->cbbItemXueKe, &window);
                               const bool completed = dialog.exec() == QDialog::Accepted;
                               fenLei.close();
                               return completed;
                           };
                           // The first phase opens the window, and each later one restarts it with
                           // the new hint and step count.
                           dataImport.progress.phase = [&progress](const QString& hint, int steps) {
                               if (progress)
                                   progress->restart(hint, steps);
                               else
                                   progress.emplace(hint, steps);
                           };
                           dataImport.progress.step = [&progress] {
                               // Steps reported before any phase are ignored.
                               if (progress)
                                   progress->step();
                           };
                       })
                .value();
    }
    // Each merge result has its own message and level.
    switch (result) {
    case DataImport::Result::Merged:
        ShowInfo(DataImport::SuccessMessage);
        break;
    case DataImport::Result::NotOpened:
        ShowError(DataImport::NotOpenedMessage);
        break;
    case DataImport::Result::NotCompleted:
        ShowWarning(DataImport::NotCompletedMessage);
        break;
    case DataImport::Result::NeedsCompletion:
        ShowWarning(DataImport::NeedsCompletionMessage);
        break;
    }
}

void BackupTiles::OfferCompaction() {
    // Without the data module, or when the user says no, nothing happens.
    if (!dmMain || !AskYesNo(CompactionQuestion))
        return;
    NotebookCompaction compaction(dmMain->conMain, AppPath());
    NotebookCompaction::Result result;
    {
        // The progress window goes away however the compaction ends.
        std::optional<ProgressSession> progress;
        compaction.progress.phase = [&progress](const QString& hint, int steps) {
            // emplace replaces the window of the previous phase with a new one.
            progress.emplace(hint, steps);
        };
        compaction.progress.step = [&progress] {
            if (progress)
                progress->step();
        };
        result = compaction.Compact();
    }
    // The summary is shown once the progress window has gone.
    ShowInfo(NotebookCompaction::Summary(result));
}
