// The library's export action: the warning when nothing is ticked, the options dialog, the range
// and the hand-off to the workspace or to the Word export.
#include "ExportFixture.h"
#include "LibraryFixture.h"

#include "core/ColumnFilterProxy.h"
#include "core/TIniOptions.h"
#include "export/ExportAction.h"
#include "export/TfrmExportOptions.h"
#include "export/WordExport.h"
#include "library/TfraList.h"
#include "library/TfraModuleList.h"
#include "library/TiMuListModel.h"
#include "ui/CheckGroup.h"
#include "ui/ShellHelpers.h"

#include <QAction>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

class ExportActionTest : public LibraryFixture {
protected:
    // Wires the list frame's callbacks to counters and captured values, so each test can read what
    // the export action did. OnExportAction is set to ExportAction::Run, so triggering
    // actList_Export runs the real action.
    ExportActionTest() {
        module.InitModuleLayout();
        module.OnPopupStart = [this] { ++popupStarts; };
        module.OnPopupEnd = [this] { ++popupEnds; };
        module.OnExportData = [this](const QStringList& items, quint16 options) {
            exported << items;
            exportedOptions = options;
            ++exports;
        };
        module.OnExportAction = ExportAction::Run;
        module.resize(1000, 700);
        module.show();
        module.PrepareOnOpen();
        // The check reads wordRegistered each time it is called, so a test can clear the flag
        // after construction and the action still sees the change.
        RegisterProgIDCheck("Word.Application", [this] { return wordRegistered; });
    }
    // An empty function removes the check, so it does not outlive the fixture.
    ~ExportActionTest() override { RegisterProgIDCheck("Word.Application", {}); }

    // Ticks every row whose question ID equals id by setting the check state of its selection
    // column. An ID that is not in the list ticks nothing.
    void tick(const QString& id) {
        QAbstractItemModel& rows = module.fraList->rows();
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.index(r, TiMuListModel::colTiMuID).data().toString() == id)
                rows.setData(rows.index(r, TiMuListModel::colSel), Qt::Checked, Qt::CheckStateRole);
    }
    // Runs the export action, answering the dialog with the range and the button; the text of a
    // message box that follows goes to *box.
    void exportWith(int range, int result, QString* box = nullptr) {
        // The answer is registered before trigger because the dialog opens modally inside trigger,
        // and the call only returns after the dialog closes.
        answerOptions(range, result, box);
        module.actList_Export->trigger();
    }
    // Answers the next options dialog so.
    void answerOptions(int range, int result, QString* box = nullptr) {
        // The handler runs later, when the dialog opens, so everything is captured by value. The
        // box pointer must still be valid at that point.
        WhenModalOpens([=](QWidget* w) {
            auto* d = qobject_cast<TfrmExportOptions*>(w);
            ASSERT_TRUE(d);
            (range == 0 ? d->radioAll : d->radioTicked)->click();
            d->chkGrpExoprt->setState(6, Qt::Checked); // 层级
            // The box answer is arranged before the button click, since the message box can only
            // open as a result of that click.
            if (box)
                AnswerBox(QMessageBox::Ok, box);
            if (result == TfrmExportOptions::ResultPreview)
                d->btnExport_Preview->click();
            else if (result == TfrmExportOptions::ResultWord)
                d->btnExport_Word->click();
            else
                d->btnExport_Cancel->click();
        });
    }

    TfraModuleList module;
    PrivateHome home; // the Word document goes to its documents folder
    OpenedFiles opened;
    bool wordRegistered = true;
    // Counters for the popup start, popup end and export callbacks. exported gathers every ID list
    // handed to the workspace, and exportedOptions keeps the last option bits.
    int popupStarts = 0, popupEnds = 0, exports = 0;
    QStringList exported;
    quint16 exportedOptions = 0;
};

TEST_F(ExportActionTest, AllShownQuestionsGoToTheWorkspaceWithTheChosenBlocks) {
    const QStringList shown = module.fraList->ShownIDs();
    ASSERT_GE(shown.size(), 2);
    tick(shown[1]); // the range 全部题目 takes the others too
    exportWith(0, TfrmExportOptions::ResultPreview);
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(exported, shown);
    EXPECT_EQ(exportedOptions, TExportOptions({oTiMu_Txt, oTiMu_Img, oCengJi}).bits());
    EXPECT_EQ(popupStarts, 1);
    EXPECT_EQ(popupEnds, 1);
}

TEST_F(ExportActionTest, TickedRangeTakesTheTickedQuestionsInDisplayOrder) {
    const QStringList shown = module.fraList->ShownIDs();
    ASSERT_GE(shown.size(), 3);
    // Ticking the third row before the first checks that the export follows the list's order, not
    // the order of ticking.
    tick(shown[2]);
    tick(shown[0]);
    exportWith(1, TfrmExportOptions::ResultPreview);
    EXPECT_EQ(exported, QStringList({shown[0], shown[2]}));
}

// With nothing ticked the pupil hears so before choosing options: No stops there, Yes exports the
// whole list, whatever range was chosen last time.
TEST_F(ExportActionTest, NothingTickedIsAskedBeforeTheOptionsDialogOpens) {
    ASSERT_TRUE(module.fraList->CheckedIDs(false).isEmpty());
    QString asked;
    // The answer No is queued before the trigger, so the question box closes at once and the
    // action stops before any popup starts.
    AnswerBox(QMessageBox::No, &asked);
    module.actList_Export->trigger();
    EXPECT_EQ(asked, ExportAction::NothingTickedQuestion);
    EXPECT_EQ(exports, 0);
    EXPECT_EQ(popupStarts, 0);

    IniOptions().ExportOptionsRange = true; // 所选题目 last time
    QString range;
    // The outer handler answers the question box. It registers the dialog's handler first, because
    // clicking Yes leads straight to the options dialog opening.
    WhenModalOpens([&](QWidget* w) {
        WhenModalOpens([&](QWidget* w) {
            auto* d = qobject_cast<TfrmExportOptions*>(w);
            ASSERT_TRUE(d);
            range = d->radioAll->isChecked() ? "全部题目" : "所选题目";
            d->btnExport_Preview->click();
        });
        qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click();
    });
    module.actList_Export->trigger();
    EXPECT_EQ(range, "全部题目");
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(exported, module.fraList->ShownIDs());
}

TEST_F(ExportActionTest, AnEmptyRangeIsRefusedWithTheWarning) {
    QString text;
    WhenModalOpens([&](QWidget* w) {
        // Nothing is ticked here, so after Yes the dialog is answered with the ticked range, which
        // is empty, and the warning text is captured.
        answerOptions(1, TfrmExportOptions::ResultPreview, &text);
        qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click();
    });
    module.actList_Export->trigger();
    EXPECT_EQ(text, "没有选择任何内容，无法输出！");
    EXPECT_EQ(exports, 0);
}

TEST_F(ExportActionTest, CancelExportsNothing) {
    tick(module.fraList->ShownIDs().value(0));
    exportWith(0, TfrmExportOptions::ResultCancel);
    EXPECT_EQ(exports, 0);
    EXPECT_TRUE(opened.files.isEmpty());
    // Even when cancelled, the popup end is reported once, and neither the workspace nor a file
    // opener is reached.
    EXPECT_EQ(popupEnds, 1);
}

TEST_F(ExportActionTest, WordGetsTheJobAsADocumentOpenedWithTheDesktopsApplication) {
    tick(module.fraList->ShownIDs().value(0));
    exportWith(0, TfrmExportOptions::ResultWord);
    // The Word path bypasses the workspace callback. The document is handed to the desktop opener,
    // which OpenedFiles records instead of launching an application.
    EXPECT_EQ(exports, 0);
    ASSERT_EQ(opened.files.size(), 1);
    EXPECT_EQ(QFileInfo(opened.files[0]).suffix(), "docx");
    EXPECT_TRUE(QFileInfo(opened.files[0]).size() > 0);
    QFile::remove(opened.files[0]);
}

TEST_F(ExportActionTest, WithoutAWordApplicationOnlyTheWarningAppears) {
    // With the check answering false, the Word button shows the warning, and no document is
    // written or opened.
    wordRegistered = false;
    tick(module.fraList->ShownIDs().value(0));
    QString text;
    exportWith(0, TfrmExportOptions::ResultWord, &text);
    EXPECT_EQ(text, WordExport::NoWordProcessorMessage);
    EXPECT_TRUE(opened.files.isEmpty());
    EXPECT_EQ(popupEnds, 1);
}

} // namespace
