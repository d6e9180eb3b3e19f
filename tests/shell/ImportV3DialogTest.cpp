// The completion dialog of a previous-version archive, driven as a user would.
#include "BackupFixtures.h"
#include "common/TestSupport.h"
#include "core/Consts.h"
#include "core/Query.h"
#include "core/V3CategoryUpgrade.h"
#include "shell/TfrmHandleV3Data.h"

#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A home notebook plus a previous-version database holding the categories V1 数学 and V2 物理 and one
// structure under V1; conImport is declared before fenLei so the query is built on a constructed
// connection.
struct V3Setup {
    TestNotebook home;
    QTemporaryDir dir;
    Connection conImport;
    Query fenLei{conImport};
    QStringListModel nianJi{{"高一", "高二", "高三"}};
    QStringListModel xueQi{{"上学期", "下学期"}};
    QStringListModel xueKe{{"数学", "物理"}};

    V3Setup() {
        const QString db = dir.filePath("Mindora_Quire.db");
        CreatePreviousVersionDatabase(db);
        conImport.connect(db, Consts::databaseKey());
        conImport.exec("insert into FenLei values ('V1', '数学'), ('V2', '物理')");
        conImport.exec(
            "insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('VJ1','-1','V1','函数')");
        // The added columns are the ones the dialog writes into, such as NianJi, checked in the
        // cancel test.
        V3CategoryUpgrade::AddMissingColumns(conImport);
        // Ordering by MingCheng fixes the grid's row order, which the tests rely on with 数学 in row
        // 0.
        fenLei.setSql("select * from FenLei order by MingCheng");
        fenLei.open();
    }
};

// Fills the three choice columns of one row; values.value gives an empty string for any missing
// entry.
void fillRow(TfrmHandleV3Data& dialog, int row, const QStringList& values) {
    for (int c = 0; c < 3; ++c)
        dialog.model->setData(dialog.model->index(row, c), values.value(c));
}
} // namespace

TEST(ImportV3Dialog, ShowsTheCategoriesAndEnterOrTabMovesOn) {
    V3Setup s;
    TfrmHandleV3Data dialog(s.fenLei, s.home.con(), &s.nianJi, &s.xueQi, &s.xueKe);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("V3数据升级处理"));
    ASSERT_EQ(dialog.model->rowCount(), 2);
    EXPECT_EQ(dialog.model->item(0, TfrmHandleV3Data::colMingCheng)->text(), QStringLiteral("数学"));
    EXPECT_TRUE(dialog.grdFenLei->isColumnHidden(TfrmHandleV3Data::colFenLeiID));
    EXPECT_EQ(dialog.model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("年级"));

    dialog.grdFenLei->setFocus();
    dialog.grdFenLei->setCurrentIndex(dialog.model->index(0, 0));
    // Return, Tab and Enter each move one column right, and from column 3 the next Return wraps to
    // column 0 of row 1.
    const std::pair<int, std::pair<int, int>> moves[] = {
        {Qt::Key_Return, {0, 1}}, {Qt::Key_Tab, {0, 2}}, {Qt::Key_Enter, {0, 3}}, {Qt::Key_Return, {1, 0}}};
    for (const auto& [key, at] : moves) {
        QTest::keyClick(dialog.grdFenLei, Qt::Key(key));
        EXPECT_EQ(dialog.grdFenLei->currentIndex().row(), at.first);
        EXPECT_EQ(dialog.grdFenLei->currentIndex().column(), at.second);
    }
}

TEST(ImportV3Dialog, IncompleteRowsKeepItOpenAndWriteNoMapping) {
    V3Setup s;
    TfrmHandleV3Data dialog(s.fenLei, s.home.con(), &s.nianJi, &s.xueQi, &s.xueKe);
    dialog.show();
    fillRow(dialog, 0, {"高二", "下学期", "数学"});
    // Row 1 is missing its 学期, so the dialog must refuse.
    fillRow(dialog, 1, {"高一", "", "物理"});
    dialog.grdFenLei->setCurrentIndex(dialog.model->index(0, 0));
    QString shown;
    // The warning box is accepted so the click returns, and its text is kept for the check below.
    WhenModalOpens([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            shown = box->text();
            box->accept();
        }
    });
    dialog.btnOK->click();
    EXPECT_EQ(shown, QStringLiteral("请将年级、学期、学科数据补充完整！"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.isVisible());
    // The dialog moves the current cell to the first incomplete row, here row 1.
    EXPECT_EQ(dialog.grdFenLei->currentIndex().row(), 1);
    // Nothing mapped or renamed yet.
    EXPECT_EQ(s.conImport.scalar("select FenLeiID from JieGou where JieGouID='VJ1'").toString(), "V1");
    EXPECT_EQ(s.conImport.scalar("select MingCheng from FenLei where FenLeiID='V1'").toString(), "数学");

    // Once complete, V1's structure moves to the starter category id, which is renamed 年级+学期+学科,
    // "高二下学期数学"; V2 keeps its id but is renamed "高一上学期物理".
    fillRow(dialog, 1, {"高一", "上学期", "物理"});
    dialog.btnOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QString starter = QString::fromLatin1(kStarterFenLeiID);
    EXPECT_EQ(s.conImport.scalar("select FenLeiID from JieGou where JieGouID='VJ1'").toString(), starter);
    EXPECT_EQ(s.conImport.scalar("select MingCheng from FenLei where FenLeiID=?", {starter}).toString(),
              "高二下学期数学");
    EXPECT_EQ(s.conImport.scalar("select MingCheng from FenLei where FenLeiID='V2'").toString(),
              "高一上学期物理");
}

TEST(ImportV3Dialog, CancelClosesWithoutWriting) {
    V3Setup s;
    TfrmHandleV3Data dialog(s.fenLei, s.home.con(), &s.nianJi, &s.xueQi, &s.xueKe);
    dialog.show();
    fillRow(dialog, 0, {"高二", "下学期", "数学"});
    dialog.btnCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // No row has NianJi set, so nothing of the filled row was written.
    EXPECT_EQ(s.conImport.scalar("select count(*) from FenLei where NianJi is not null").toInt(), 0);
}
