// The library module on screen (offscreen): navigation, question list, batch operations and
// maintenance, over a real encrypted notebook.
#include "LibraryFixture.h"

#include "core/ColumnFilterProxy.h"
#include "core/DataAccess.h"
#include "core/DirectoryTreeModel.h"
#include "core/Query.h"
#include "core/QueryTableModel.h"
#include "core/SmallImages.h"
#include "core/TIniOptions.h"
#include "library/TfraList.h"
#include "library/TfraModuleList.h"
#include "library/TfraNav.h"
#include "library/TfrmBatch_ChangeProperties.h"
#include "library/TfrmJiHuaMgr.h"
#include "library/TfrmMergeFenLei.h"
#include "library/TiMuListDelegate.h"
#include "library/TiMuListModel.h"
#include "ui/ListHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace {
using M = TiMuListModel;

// Each test gets the fixture library plus a laid-out module shown at 1100×760. PrepareOnOpen then
// loads the configured category, directory and questions before the test body runs.
class LibraryModule : public LibraryFixture {
protected:
    LibraryModule() {
        // The layout must exist before fraNav and fraList are read.
        module.InitModuleLayout();
        nav = module.fraNav;
        list = module.fraList;
        // The counters let batch tests check that every popup start is paired with an end.
        module.OnPopupStart = [this] { ++popupStarts; };
        module.OnPopupEnd = [this] { ++popupEnds; };
        module.resize(1100, 760);
        // Showing the module gives the views real geometry, and the mouse clicks aimed at
        // visualRect centers depend on it.
        module.show();
        module.PrepareOnOpen();
    }

    QStringList shown() const { return list->ShownIDs(); }
    QStringList ticked() const { return list->CheckedIDs(false); }
    // The current question is the TiMuID of the list query's current record, not the grid's
    // selection.
    QString current() const { return list->query().text("TiMuID"); }
    // Searches the proxy rows in displayed order and returns -1 when the ID is not shown. tick
    // then gets an invalid index, and its ASSERT fails.
    int rowOf(const QString& id) const {
        for (int r = 0; r < list->rows().rowCount(); ++r)
            if (list->rows().index(r, M::colTiMuID).data().toString() == id)
                return r;
        return -1;
    }
    void tick(const QString& id) {
        const QModelIndex cell = list->rows().index(rowOf(id), M::colSel);
        ASSERT_TRUE(cell.isValid()) << id.toStdString();
        // Sets the check state through the proxy, the same path a click on the box takes.
        list->rows().setData(cell, Qt::Checked, Qt::CheckStateRole);
    }
    void focus(const QString& id) { list->setFocusedRow(rowOf(id)); }
    // Compares column 0 with the key and ticks every matching row; a key with no row ticks
    // nothing.
    static void tickKey(QueryTableModel& model, int checkColumn, const QString& key) {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.index(r, 0).data().toString() == key)
                model.setData(model.index(r, checkColumn), Qt::Checked, Qt::CheckStateRole);
    }
    QModelIndex node(const QString& key) const {
        // Assumes the tree view's model is a proxy over muLuModel, so the source index for the key
        // has to be mapped before the view can use it.
        auto* proxy = static_cast<QAbstractProxyModel*>(nav->treeLstMuLu->model());
        return proxy->mapFromSource(nav->muLuModel().indexOfKey(key));
    }
    void clickNode(const QString& key, Qt::KeyboardModifiers modifiers = {}) {
        const QModelIndex n = node(key);
        ASSERT_TRUE(n.isValid()) << key.toStdString();
        // Clicking the node's center runs the view's own click handling, including modifiers such
        // as Ctrl.
        QTest::mouseClick(nav->treeLstMuLu->viewport(), Qt::LeftButton, modifiers,
                          nav->treeLstMuLu->visualRect(n).center());
    }
    QString focusedNode() const {
        auto* proxy = static_cast<QAbstractProxyModel*>(nav->treeLstMuLu->model());
        return nav->muLuModel().keyOf(proxy->mapToSource(nav->treeLstMuLu->currentIndex()));
    }
    // Reads ChuCuo straight from the database, so it shows what was stored, not what the grid
    // displays.
    int level(const QString& id) const {
        return scalar("select ChuCuo from TiMu where TiMuID=?", {id}).toInt();
    }
    // Uses the same yyyy-MM-dd form as the RiQi values in the fixture.
    static QString today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

    TfraModuleList module;
    TfraNav* nav = nullptr;
    TfraList* list = nullptr;
    int popupStarts = 0;
    int popupEnds = 0;
};
} // namespace

// --- navigation ---

TEST_F(LibraryModule, OpeningLoadsTheConfiguredCategoryDirectoryAndQuestions) {
    // Both the category box and the range box take F1's name from ConstCurFenLeiID.
    EXPECT_EQ(nav->lookupFenLei->currentText(), "高二下学期数学");
    EXPECT_EQ(nav->lookupCbbRange->currentText(), "高二下学期数学");
    EXPECT_EQ(focusedNode(), "D1");
    EXPECT_TRUE(nav->treeLstMuLu->isExpanded(node("D1")));
    EXPECT_EQ(shown(), QStringList({"q1", "q2", "q3"})); // not the subdirectories' questions
    // The first row becomes current, and the preview shows its generated body.
    EXPECT_EQ(current(), "q1");
    EXPECT_EQ(list->lblFooter->text(), "3题");
    EXPECT_TRUE(list->richEdtSingleContent->toPlainText().contains("题目 q1"));
    EXPECT_EQ(nav->CurrentMode(), NavMode::MuLu);
    // Icons by level: 18, 199, then 156.
    auto* tree = nav->treeLstMuLu->model();
    EXPECT_FALSE(tree->data(node("D1"), Qt::DecorationRole).value<QIcon>().isNull());
}

// The grade and term are set to F2's values before the list is rebuilt with the filter on.
TEST_F(LibraryModule, AFilteredCategoryListLeavesTheDropDownUnsetButLoadsFromTheConfiguration) {
    IniOptions().ConstCurNianJi = "高一";
    IniOptions().ConstCurXueQi = "上学期";
    {
        // The blocker lasts only for the braces, so unchecking here runs no handler and triggers
        // no reload.
        const QSignalBlocker blocker(nav->chkAllFenLei);
        nav->chkAllFenLei->setChecked(false);
    }
    IniOptions().ParamAllFenLei = false;
    nav->GetFenLeiData();
    EXPECT_EQ(nav->fenLeiModel().rowCount(), 1); // only F2
    // F1 is missing from the filtered list, so the box has no value. The question list and
    // ConstCurFenLeiID still come from the configuration.
    EXPECT_EQ(nav->lookupValue(nav->lookupFenLei), QString());
    EXPECT_EQ(shown(), QStringList({"q1", "q2", "q3"}));
    EXPECT_EQ(IniOptions().ConstCurFenLeiID, "F1");
    // "全部" shows every category again and is remembered.
    nav->chkAllFenLei->setChecked(true);
    EXPECT_TRUE(IniOptions().ParamAllFenLei);
    EXPECT_EQ(nav->fenLeiModel().rowCount(), 3);
    EXPECT_EQ(nav->lookupValue(nav->lookupFenLei), "F1");
}

TEST_F(LibraryModule, PickingACategoryRemembersItAndLoadsItsDirectories) {
    // Setting the value runs the change handler, which copies the category's grade, term and
    // subject into the configuration.
    nav->setLookupValue(nav->lookupFenLei, "F2");
    EXPECT_EQ(IniOptions().ConstCurFenLeiID, "F2");
    EXPECT_EQ(IniOptions().ConstCurNianJi, "高一");
    EXPECT_EQ(IniOptions().ConstCurXueKe, "物理");
    EXPECT_EQ(nav->lookupValue(nav->lookupCbbRange), "F2");
    EXPECT_EQ(focusedNode(), "E1"); // D1 is not there: the first directory
    EXPECT_EQ(shown(), QStringList({"q7"}));
    // A category without directories shows an empty list, footer and preview.
    nav->setLookupValue(nav->lookupFenLei, "F3");
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(list->lblFooter->text(), "0题");
    EXPECT_TRUE(list->richEdtSingleContent->toPlainText().isEmpty());
}

TEST_F(LibraryModule, ClickingADirectoryShowsItAndCtrlAddsAnother) {
    // A plain click replaces the selection and stores the directory as ConstCurMuLuID.
    clickNode("D2");
    EXPECT_EQ(IniOptions().ConstCurMuLuID, "D2");
    EXPECT_EQ(shown(), QStringList({"q6"}));
    // With Ctrl, D1a joins D2, and the list shows both directories' questions; the plain click
    // that follows goes back to D1 alone.
    clickNode("D1a", Qt::ControlModifier);
    EXPECT_EQ(shown(), QStringList({"q4", "q6"}));
    clickNode("D1");
    EXPECT_EQ(shown(), QStringList({"q1", "q2", "q3"}));
}

TEST_F(LibraryModule, PlanPageListsTheTickedPlansQuestionsOnce) {
    // Opening the plan page starts with no plan ticked, so the list is empty.
    nav->pcNav->setCurrentWidget(nav->tsJiHua);
    EXPECT_EQ(shown(), QStringList()); // no ticked plan
    tickKey(nav->jiHuaModel(), TfraNav::grdColSel_JiHua, "P1");
    EXPECT_EQ(shown(), QStringList({"q1", "q2"}));
    tickKey(nav->jiHuaModel(), TfraNav::grdColSel_JiHua, "P2");
    // q2 is in both P1 and P2 but appears only once.
    EXPECT_EQ(shown(), QStringList({"q1", "q2", "q6"}));
    // The header unticks every plan (it shows 212 once all were ticked through it).
    ToggleAllChecks(nav->jiHuaModel(), TfraNav::grdColSel_JiHua);
    QHeaderView* header = nav->tbViewJiHua->horizontalHeader();
    // Clicks 5 pixels into the tick column's header section, halfway down the header.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(TfraNav::grdColSel_JiHua) + 5, header->height() / 2));
    EXPECT_EQ(shown(), QStringList());
    // Selecting two rows ticks both.
    QItemSelection both(nav->jiHuaModel().index(0, 0), nav->jiHuaModel().index(1, 0));
    nav->tbViewJiHua->selectionModel()->select(both, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    EXPECT_EQ(shown(), QStringList({"q1", "q2", "q6"}));
}

TEST_F(LibraryModule, APlanHoldingSqlTextListsNothingAndChangesNothing) {
    // The IDS texts carry quotes and SQL keywords. The test expects an empty list and all 7 TiMu
    // rows still present, so the text is not run as SQL.
    addJiHua("PX", "坏计划", "'x') or 1=1 --", "2030-01-01");
    addJiHua("PY", "坏计划二", "'q1'); delete from TiMu; --", "2030-01-02");
    nav->pcNav->setCurrentWidget(nav->tsJiHua);
    tickKey(nav->jiHuaModel(), TfraNav::grdColSel_JiHua, "PX");
    tickKey(nav->jiHuaModel(), TfraNav::grdColSel_JiHua, "PY");
    EXPECT_EQ(shown(), QStringList());
    EXPECT_EQ(count("TiMu"), 7);
}

TEST_F(LibraryModule, CategoryNumberAndSearchPages) {
    // The category page also starts with nothing ticked; ticking F2 lists only q7.
    nav->pcNav->setCurrentWidget(nav->tsFenLei);
    EXPECT_EQ(shown(), QStringList());
    tickKey(nav->fenLeiModel(), TfraNav::grdColSel_FenLei, "F2");
    EXPECT_EQ(shown(), QStringList({"q7"}));

    nav->pcNav->setCurrentWidget(nav->tsBianHao);
    EXPECT_TRUE(module.isBianHaoPageActive());
    // The number page takes rowids one per line, and ConstTempStr1 keeps them joined by a space.
    nav->mmoBianHao->setPlainText(QStringLiteral("%1\n%2").arg(rowidOf("q3")).arg(rowidOf("q7")));
    EXPECT_EQ(IniOptions().ConstTempStr1, QStringLiteral("%1 %2").arg(rowidOf("q3")).arg(rowidOf("q7")));
    EXPECT_EQ(shown(), QStringList()); // editing alone does not reload
    module.btnFind()->click();
    EXPECT_EQ(shown(), QStringList({"q3", "q7"}));
    module.btnClear()->click();
    EXPECT_TRUE(nav->mmoBianHao->toPlainText().isEmpty());

    // The mode follows the page, wherever its tab was dragged.
    nav->pcNav->tabBar()->moveTab(nav->pcNav->indexOf(nav->tsCustomFind), 0);
    nav->pcNav->setCurrentIndex(0);
    EXPECT_EQ(nav->CurrentMode(), NavMode::CustomFind);
    EXPECT_EQ(shown(), QStringList()); // nothing ticked
    // Only q2 and q3 were inserted with level 3, so "=" with 3 finds those two.
    nav->chkLevel->setChecked(true);
    nav->cbbSearchSym->setCurrentText("=");
    nav->spinEdtLevel->setValue(3);
    nav->btnOK->click();
    EXPECT_EQ(shown(), QStringList({"q2", "q3"}));
}

TEST_F(LibraryModule, DirectorySearchContinuesBelowTheFocusWithoutWrapping) {
    // "函数" matches D1, D1a and D1b in tree order, and each further FindMuLu continues below the
    // current focus.
    nav->btnEdtFindMuLu->setText("函数");
    nav->FindMuLu();
    EXPECT_EQ(focusedNode(), "D1");
    EXPECT_TRUE(nav->finding);
    nav->FindMuLu();
    EXPECT_EQ(focusedNode(), "D1a");
    nav->FindMuLu();
    EXPECT_EQ(focusedNode(), "D1b");
    nav->FindMuLu(); // no match below: nothing changes
    EXPECT_EQ(focusedNode(), "D1b");
    // A node focused by the search loads its questions, here q5 of D1b.
    EXPECT_EQ(shown(), QStringList({"q5"}));
    // Changing the search text resets the finding flag, so the next search starts from the top.
    nav->btnEdtFindMuLu->setText("二");
    EXPECT_FALSE(nav->finding);
    // From the top, D1 and D1a do not contain "二"; D1b ("1.2 二次函数") is the first match, ahead of
    // D2.
    nav->FindMuLu(); // from the top again
    EXPECT_EQ(focusedNode(), "D1b");
    // The clear action empties the search text.
    nav->btnEdtFindMuLuClear->trigger();
    EXPECT_TRUE(nav->btnEdtFindMuLu->text().isEmpty());
}

// --- question list ---

TEST_F(LibraryModule, MovingTheSecondUpSwapsPosIdsKeepsItFocusedAndClearsTicks) {
    // Starting from PosIDs q1=p1, q2=p2 and q3=p3, moving q2 up swaps only the two PosIDs
    // involved.
    tick("q3");
    focus("q2");
    EXPECT_EQ(current(), "q2");
    list->actRecord_Up->trigger();
    EXPECT_EQ(shown(), QStringList({"q2", "q1", "q3"}));
    EXPECT_EQ(current(), "q2");
    EXPECT_EQ(list->focusedRow(), 0);
    EXPECT_EQ(scalar("select PosID from TiMu where TiMuID='q2'").toString(), "p1");
    EXPECT_EQ(scalar("select PosID from TiMu where TiMuID='q1'").toString(), "p2");
    // Any move clears all ticks, so the tick on q3 is gone.
    EXPECT_TRUE(ticked().isEmpty());
    list->actRecord_Up->trigger(); // the first one up: nothing
    EXPECT_EQ(shown(), QStringList({"q2", "q1", "q3"}));
    // The row's own "下移" button.
    const QRect cell = list->bandViewTiMuList->visualRect(list->rows().index(0, M::colOperate));
    QTest::mouseClick(list->bandViewTiMuList->viewport(), Qt::LeftButton, {},
                      TiMuListDelegate::buttonRect(cell, TiMuListDelegate::btnDown).center());
    // Moving q2 down again restores p1 for q1 and p2 for q2, and q2 stays current.
    EXPECT_EQ(shown(), QStringList({"q1", "q2", "q3"}));
    EXPECT_EQ(current(), "q2");
}

TEST_F(LibraryModule, DeletingTheCurrentQuestionAsksFirst) {
    focus("q2");
    // Answering No leaves all 7 rows.
    AnswerBox(QMessageBox::No);
    list->actDelCurTiMu->trigger();
    EXPECT_EQ(count("TiMu"), 7);
    QString question;
    AnswerBox(QMessageBox::Yes, &question);
    list->actDelCurTiMu->trigger();
    EXPECT_EQ(question, "确定要删除当前记录吗？");
    EXPECT_EQ(shown(), QStringList({"q1", "q3"}));
    EXPECT_EQ(count("TiMu"), 6);
    // Deleting a question does not rewrite plan IDS, so P1 still names q2.
    EXPECT_EQ(scalar("select IDS from JiHua where JiHuaID='P1'").toString(), "'q1','q2'");
}

TEST_F(LibraryModule, InPlaceEditsAreWrittenWhenTheRowIsLeftOrSaved) {
    ColumnFilterProxy& rows = list->rows();
    // The level: 1 to 1000, stored at once.
    EXPECT_FALSE(rows.setData(rows.index(0, M::colChuCuo), 1001));
    EXPECT_FALSE(rows.setData(rows.index(0, M::colChuCuo), 0));
    EXPECT_TRUE(rows.setData(rows.index(0, M::colChuCuo), 7));
    EXPECT_EQ(level("q1"), 7);
    // Keywords: stored on leaving the row.
    EXPECT_TRUE(rows.setData(rows.index(0, M::colDescription), "新的 关键字"));
    EXPECT_EQ(rows.index(0, M::colDescription).data().toString(), "新的 关键字");
    // A keyword edit shows in the grid at once but is only written when the focus leaves the row.
    EXPECT_EQ(scalar("select Description from TiMu where TiMuID='q1'").toString(), "函数 定义域");
    focus("q2");
    EXPECT_EQ(scalar("select Description from TiMu where TiMuID='q1'").toString(), "新的 关键字");
    // Type: stored by "保存编辑结果".
    EXPECT_TRUE(rows.setData(rows.index(1, M::colTiXing), "判断"));
    // A type edit is written by the save action without leaving the row.
    module.actList_Save->trigger();
    EXPECT_EQ(scalar("select TiXing from TiMu where TiMuID='q2'").toString(), "判断");
    // Enter moves on to the next cell.
    list->bandViewTiMuList->setCurrentIndex(rows.index(1, M::colChuCuo));
    // Return on the level cell moves the current cell to the keyword column.
    QTest::keyClick(list->bandViewTiMuList, Qt::Key_Return);
    EXPECT_EQ(list->bandViewTiMuList->currentIndex().column(), M::colDescription);
    // The grid's own level editor stops at 1000.
    list->bandViewTiMuList->edit(rows.index(1, M::colChuCuo));
    auto* spin = list->bandViewTiMuList->findChild<QSpinBox*>();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 1000);
}

// A keyword typed into the list and confirmed with Enter is written by whatever the pupil does next,
// never dropped by a reload of the list.
TEST_F(LibraryModule, AConfirmedKeywordEditSurvivesEveryWayOfLeavingTheList) {
    struct Leave {
        const char* name;
        std::function<void()> act;
    };
    const QList<Leave> ways = {
        {"another directory", [this] { clickNode("D2"); }},
        {"another navigation page", [this] { nav->pcNav->setCurrentWidget(nav->tsBianHao); }},
        {"the library opened again", [this] { module.PrepareOnOpen(); }},
        {"statistics", [this] { module.actList_Stat->trigger(); }},
        {"export", [this] { module.actList_Export->trigger(); }},
    };
    // Each pass types a different numbered keyword, so a value left from an earlier pass cannot
    // pass the check.
    int n = 0;
    for (const Leave& way : ways) {
        SCOPED_TRACE(way.name);
        // Some ways of leaving switch the page or directory, so every pass starts again on the
        // directory page at D1.
        nav->pcNav->setCurrentWidget(nav->tsMuLu);
        clickNode("D1");
        const QString typed = QStringLiteral("keyword %1").arg(++n);
        QTableView* grid = list->bandViewTiMuList;
        const QModelIndex cell = list->rows().index(rowOf("q2"), M::colDescription);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        // indexWidget returns the editor the view opened for the cell.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        // Selecting all first makes the typed text replace the stored keyword.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        // Return commits the editor to the model only; the database write has to come from the way
        // the list is left.
        QTest::keyClick(editor, Qt::Key_Return);
        way.act();
        EXPECT_EQ(scalar("select Description from TiMu where TiMuID='q2'").toString(), typed);
    }
}

TEST_F(LibraryModule, SelectingSeveralRowsTicksThemAndOneRowTicksNothing) {
    QItemSelectionModel* selection = list->bandViewTiMuList->selectionModel();
    // One selected row ticks nothing.
    selection->select(list->rows().index(1, 0),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_TRUE(ticked().isEmpty());
    // Three selected rows tick all three.
    selection->select(QItemSelection(list->rows().index(0, 0), list->rows().index(2, 0)),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(ticked(), QStringList({"q1", "q2", "q3"}));
}

TEST_F(LibraryModule, AClickAnywhereInTheTickCellTogglesTheTick) {
    QTableView* view = list->bandViewTiMuList;
    const QAbstractItemModel* shownRows = view->model();
    QRect cell;
    // Looks q2 up in the view's own model, the one whose indexes visualRect accepts.
    for (int r = 0; r < shownRows->rowCount(); ++r)
        if (shownRows->index(r, M::colTiMuID).data().toString() == "q2")
            cell = view->visualRect(shownRows->index(r, M::colSel));
    ASSERT_TRUE(cell.isValid());
    // Right of the small box, where a pupil's click lands when aiming at the middle of the cell.
    const QPoint aside(cell.right() - 3, cell.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, aside);
    EXPECT_EQ(ticked(), QStringList({"q2"}));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, aside);
    EXPECT_TRUE(ticked().isEmpty());
}

TEST_F(LibraryModule, ColumnFiltersHideRowsWithoutRenumberingAndOnlyTheNumberSorts) {
    // Filtering the type to "选择" leaves q1 and q3, and q3 keeps its number 3 rather than being
    // renumbered 2.
    list->rows().setColumnFilter(M::colTiXing, "选择");
    EXPECT_EQ(shown(), QStringList({"q1", "q3"}));
    EXPECT_EQ(list->rows().index(1, M::colXH).data().toInt(), 3);
    EXPECT_EQ(list->lblFooter->text(), "2题（已筛选）");
    // The distinct values come from all rows, not just the filtered ones, because "填空" is listed
    // while only "选择" rows are shown.
    EXPECT_EQ(list->rows().distinctValues(M::colTiXing), QStringList({"填空", "选择"}));
    list->rows().clearColumnFilters();
    EXPECT_EQ(list->lblFooter->text(), "3题");
    QHeaderView* header = list->bandViewTiMuList->horizontalHeader();
    auto clickHeader = [header](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    // Rowids rise in insertion order, q1 to q3. After two clicks on the number header, the list is
    // in descending rowid order.
    clickHeader(M::colRowID);
    clickHeader(M::colRowID);
    EXPECT_EQ(shown(), QStringList({"q3", "q2", "q1"}));
    // Moves still take the neighbour in list order.
    focus("q2");
    list->actRecord_Up->trigger();
    EXPECT_EQ(scalar("select PosID from TiMu where TiMuID='q2'").toString(), "p1");
}

TEST_F(LibraryModule, AColumnFilterShowsItselfClearsInOneClickAndGoesWithAnotherSelection) {
    ColumnFilterProxy& rows = list->rows();
    auto header = [&rows](int role) { return rows.headerData(M::colTiXing, Qt::Horizontal, role); };
    // With no filter, the type header has no decoration and the clear button is hidden.
    EXPECT_FALSE(header(Qt::DecorationRole).isValid());
    EXPECT_FALSE(list->btnClearFilters->isVisible());

    rows.setColumnFilter(M::colTiXing, "选择");
    // While the filter is on, the header keeps its caption and gets an icon, and the clear button
    // appears.
    EXPECT_FALSE(header(Qt::DecorationRole).value<QIcon>().isNull()); // the funnel mark
    EXPECT_EQ(header(Qt::DisplayRole).toString(), "题型");
    EXPECT_EQ(list->lblFooter->text(), "2题（已筛选）");
    ASSERT_TRUE(list->btnClearFilters->isVisible());
    QTest::mouseClick(list->btnClearFilters, Qt::LeftButton);
    EXPECT_EQ(shown(), QStringList({"q1", "q2", "q3"}));
    EXPECT_EQ(list->lblFooter->text(), "3题");
    EXPECT_FALSE(header(Qt::DecorationRole).isValid());

    // Reloading the same rows keeps the filter; another directory's rows start unfiltered.
    rows.setColumnFilter(M::colTiXing, "选择");
    // Reloading the same directory keeps the filter.
    nav->GetTiMuData();
    EXPECT_EQ(shown(), QStringList({"q1", "q3"}));
    // Loading a different directory drops all column filters and the filtered mark in the footer.
    clickNode("D2");
    EXPECT_EQ(shown(), QStringList({"q6"}));
    EXPECT_FALSE(rows.hasColumnFilters());
    EXPECT_EQ(list->lblFooter->text(), "1题");
}

TEST_F(LibraryModule, TheLevelEditorKeepsAStoredZeroUntilThePupilChangesIt) {
    // A stored 0 lies below the 1 to 1000 range the grid's editor was shown to use.
    ExecSQL("update TiMu set ChuCuo=0 where TiMuID='q2'");
    nav->GetTiMuData();
    QTableView* grid = list->bandViewTiMuList;
    const QModelIndex cell = list->rows().index(rowOf("q2"), M::colChuCuo);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* spin = qobject_cast<QSpinBox*>(grid->indexWidget(cell));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 0);
    // Return without a change, followed by leaving the row, must not write a new value over the 0.
    QTest::keyClick(spin, Qt::Key_Return); // left as it is
    focus("q3");
    EXPECT_EQ(level("q2"), 0);

    grid->setCurrentIndex(list->rows().index(rowOf("q2"), M::colChuCuo));
    grid->edit(grid->currentIndex());
    spin = qobject_cast<QSpinBox*>(grid->indexWidget(grid->currentIndex()));
    ASSERT_NE(spin, nullptr);
    // A real change is written as soon as Return is pressed, with no need to leave the row.
    spin->setValue(4);
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(level("q2"), 4);
}

TEST_F(LibraryModule, GridsAndTheCategoryBoxShowNamesAPupilReads) {
    // Only visible columns are checked; none may show the raw field name MingCheng, and each grid
    // must show its readable name column.
    for (QTableView* grid : {nav->tbViewJiHua, nav->tbViewFenLei}) {
        QStringList captions;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                captions << grid->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_FALSE(captions.contains("MingCheng")) << captions.join(',').toStdString();
        EXPECT_TRUE(captions.contains(grid == nav->tbViewJiHua ? "计划名称" : "分类名称"))
            << captions.join(',').toStdString();
    }
    // The narrowest library still shows the whole category name.
    module.resize(module.minimumSizeHint().width(), 600);
    // processEvents lets the layout apply the new size before the widths are measured.
    QApplication::processEvents();
    QComboBox* box = nav->lookupFenLei;
    const int text = box->fontMetrics().horizontalAdvance(box->currentText());
    EXPECT_EQ(box->currentText(), "高二下学期数学");
    EXPECT_GE(box->width(), text + 20);
}

TEST_F(LibraryModule, ListAndPreviewKeepTheirSharesWhenTheWindowIsResized) {
    const auto share = [this] {
        // The share is the grid's height over the grid's plus the preview's.
        return double(list->pnlgrd->height()) / (list->pnlgrd->height() + list->pnlPreview->height());
    };
    const auto resizeTo = [this](int width, int height) {
        module.resize(width, height);
        QApplication::processEvents();
    };
    resizeTo(1280, 800);
    // The height is set in pixels while the module is shown; later resizes keep its share within
    // 0.02 and write the height to FraListListHeight.
    list->setListHeight(300);
    EXPECT_EQ(list->listHeight(), 300);
    const double set = share();
    resizeTo(1920, 1080);
    EXPECT_NEAR(share(), set, 0.02);
    EXPECT_GT(list->listHeight(), 360);
    EXPECT_EQ(IniOptions().FraListListHeight, list->listHeight()); // a reopened library looks the same
    resizeTo(1280, 800);
    EXPECT_NEAR(share(), set, 0.02);
    EXPECT_NEAR(list->listHeight(), 300, 3);

    // A height set while the library is hidden (the main window opening it) is taken in pixels
    // when it shows, and its share kept from there.
    module.hide();
    list->setListHeight(250);
    module.resize(1920, 1080);
    module.show();
    QApplication::processEvents();
    EXPECT_EQ(list->listHeight(), 250);
    const double opened = share();
    resizeTo(1280, 800);
    EXPECT_NEAR(share(), opened, 0.02);
    // Shrinking the window after showing scales the kept share down below 250 pixels.
    EXPECT_LT(list->listHeight(), 250);
}

TEST_F(LibraryModule, AfterDeletingACategoryNoCategoryIsNamedUntilOneIsPicked) {
    // Deletes the current category F1 after the confirmation.
    AnswerBox(QMessageBox::Yes);
    nav->actFenLei_Del->trigger();
    // After the delete, neither box names a category, and the directory tree and list stay empty
    // until a category is picked.
    EXPECT_EQ(nav->lookupFenLei->currentText(), QString());
    EXPECT_EQ(nav->lookupValue(nav->lookupCbbRange), QString());
    EXPECT_EQ(nav->muLuModel().rowCount(), 0);
    EXPECT_EQ(shown(), QStringList());
    nav->setLookupValue(nav->lookupFenLei, "F2");
    EXPECT_EQ(nav->lookupFenLei->currentText(), "高一上学期物理");
    EXPECT_EQ(shown(), QStringList({"q7"}));
}

// --- batch operations ---

TEST_F(LibraryModule, BatchWithoutTicksWarnsAndRaisesNoPopupEvents) {
    // With nothing ticked, the batch action only shows a warning; OnPopupStart is never called and
    // no level changes.
    QString text;
    AnswerBox(QMessageBox::Ok, &text);
    module.actBatch_IncLvl->trigger();
    EXPECT_EQ(text, "请选择要进行处理的行！");
    EXPECT_EQ(popupStarts, 0);
    EXPECT_EQ(level("q1"), 1);
}

TEST_F(LibraryModule, RaisingTheLevelKeepsFocusTicksAndHeader) {
    // IncLvl raises only the ticked rows: q1 goes from 1 to 2 and q3 from 3 to 4, while unticked
    // q2 stays at 3.
    tick("q1");
    tick("q3");
    focus("q3");
    list->setCheckHeaderIcon(SmallImages::UncheckAll);
    module.actBatch_IncLvl->trigger();
    EXPECT_EQ(level("q1"), 2);
    EXPECT_EQ(level("q2"), 3);
    EXPECT_EQ(level("q3"), 4);
    EXPECT_EQ(current(), "q3");
    EXPECT_EQ(list->focusedRow(), 2);
    EXPECT_EQ(ticked(), QStringList({"q1", "q3"}));
    // Focus, ticks and the tick-header icon all survive the reload, and one popup start is paired
    // with one end.
    EXPECT_EQ(list->checkHeaderIcon(), SmallImages::UncheckAll);
    EXPECT_EQ(popupStarts, 1);
    EXPECT_EQ(popupEnds, 1);
    // Lowering a level of 1 gives 0.
    focus("q1");
    // Unticking q3 through EditRole leaves only q1 ticked. Two decrements then take q1 from 2 to 1
    // to 0, and q3 stays at 4.
    list->rows().setData(list->rows().index(rowOf("q3"), M::colSel), false, Qt::EditRole);
    module.actBatch_DecLvl->trigger();
    module.actBatch_DecLvl->trigger();
    EXPECT_EQ(level("q1"), 0);
    EXPECT_EQ(level("q3"), 4);
}

TEST_F(LibraryModule, BatchDeleteEditAndSelect) {
    tick("q3");
    tick("q1");
    QStringList handedOver;
    module.OnBatchProcess = [&handedOver](const QStringList& ids) { handedOver = ids; };
    module.actBatch_Edit->trigger();
    // q3 was ticked first, but the IDs arrive in display order.
    EXPECT_EQ(handedOver, QStringList({"q1", "q3"})); // display order

    // Answering No leaves all 7 rows; the Yes below removes q1 and q3, clears the ticks and leaves
    // P1's IDS as it was.
    AnswerBox(QMessageBox::No);
    module.actBatch_Del->trigger();
    EXPECT_EQ(count("TiMu"), 7);
    QString question;
    AnswerBox(QMessageBox::Yes, &question);
    module.actBatch_Del->trigger();
    EXPECT_EQ(question, "确认要删除所选记录吗？");
    EXPECT_EQ(shown(), QStringList({"q2"}));
    EXPECT_TRUE(ticked().isEmpty());
    EXPECT_EQ(scalar("select IDS from JiHua where JiHuaID='P1'").toString(), "'q1','q2'");
    // The three batch triggers with ticks here (edit and both deletes) give three start and end
    // pairs.
    EXPECT_EQ(popupStarts, 3);
    EXPECT_EQ(popupEnds, 3);

    // Ctrl+A flips the current question's tick.
    module.actList_Select->trigger();
    EXPECT_EQ(ticked(), QStringList({"q2"}));
    module.actList_Select->trigger();
    EXPECT_TRUE(ticked().isEmpty());
}

TEST_F(LibraryModule, ChangingTheDirectoryMovesTheQuestionsOutOfTheList) {
    // OnChooseMuLu stands in for the directory picker and returns the target ID.
    module.OnChooseMuLu = [] { return QStringLiteral("D2"); };
    tick("q1");
    tick("q2");
    focus("q3");
    module.actBatch_ChangeDir->trigger();
    // D2 held q6, and the two moved questions bring it to 3; they leave D1's list, and q3 stays
    // current.
    EXPECT_EQ(scalar("select count(*) from TiMu where JieGouID='D2'").toInt(), 3);
    EXPECT_EQ(shown(), QStringList({"q3"}));
    EXPECT_EQ(current(), "q3");
    // An empty choice means the picker was cancelled, so q3 stays in D1.
    module.OnChooseMuLu = [] { return QString(); }; // cancelled: nothing changes
    tick("q3");
    module.actBatch_ChangeDir->trigger();
    EXPECT_EQ(shown(), QStringList({"q3"}));
}

TEST_F(LibraryModule, ChangingPropertiesThroughTheDialog) {
    tick("q1");
    tick("q2");
    focus("q2");
    QString type;
    WhenModalOpens([&type](QWidget* w) {
        auto* d = qobject_cast<TfrmBatch_ChangeProperties*>(w);
        ASSERT_NE(d, nullptr);
        d->chkTiXing->setChecked(true);
        // Index 2 of the type box is read back as "判断"; only checked fields with a value are
        // applied.
        d->cbbTiXing->setCurrentIndex(2);
        type = d->cbbTiXing->currentText();
        d->chkDescription->setChecked(true); // empty: skipped
        d->btnOK->click();
    });
    module.actBatch_ChangeProperties->trigger();
    EXPECT_EQ(type, "判断");
    EXPECT_EQ(scalar("select count(*) from TiMu where TiXing='判断'").toInt(), 2);
    // The keyword field is checked but empty, so the keywords are left unchanged.
    EXPECT_EQ(scalar("select Description from TiMu where TiMuID='q1'").toString(), "函数 定义域");
    EXPECT_EQ(ticked(), QStringList({"q1", "q2"}));
    EXPECT_EQ(current(), "q2");
}

TEST_F(LibraryModule, AddingToAPlanAddsOnlyNewIdsAndShowsThatPlan) {
    // P2 is ticked on the plan page before the test returns to the directory page.
    nav->pcNav->setCurrentWidget(nav->tsJiHua); // opens the plans
    tickKey(nav->jiHuaModel(), TfraNav::grdColSel_JiHua, "P2");
    nav->pcNav->setCurrentWidget(nav->tsMuLu);
    tick("q3");
    tick("q1");
    WhenModalOpens([](QWidget* w) {
        auto* d = qobject_cast<TfrmJiHuaMgr*>(w);
        ASSERT_NE(d, nullptr);
        // Finds P1 by its key in column 0 and makes a cell of that row current.
        for (int r = 0; r < d->tbViewJiHua->model()->rowCount(); ++r)
            if (d->tbViewJiHua->model()->index(r, 0).data().toString() == "P1")
                d->tbViewJiHua->setCurrentIndex(d->tbViewJiHua->model()->index(r, 1));
        d->btnOK->click();
    });
    module.actBatch_AddJiHua->trigger();
    // q1 is already in P1, so only q3 is appended after the existing IDs.
    EXPECT_EQ(scalar("select IDS from JiHua where JiHuaID='P1'").toString(), "'q1','q2','q3'");
    EXPECT_EQ(nav->CurrentMode(), NavMode::JiHua);
    // The plan page is shown afterwards with only the target plan ticked, so P2's tick is
    // replaced.
    EXPECT_EQ(GetCheckedKeys(nav->jiHuaModel(), TfraNav::grdColSel_JiHua, 0, false, true),
              QStringList({"P1"}));
    EXPECT_EQ(shown(), QStringList({"q1", "q2", "q3"}));
    EXPECT_TRUE(ticked().isEmpty());
}

TEST_F(LibraryModule, PriorNextLeftHandAndStatistics) {
    // Moving back from the first row stays on q1.
    module.DataMove(-1);
    EXPECT_EQ(current(), "q1");
    module.actList_Next->trigger();
    EXPECT_EQ(current(), "q2");
    EXPECT_TRUE(list->richEdtSingleContent->toPlainText().contains("题目 q2"));
    // A step past the last row is ignored, so the list stays on q2 instead of going to q3.
    module.DataMove(5);
    EXPECT_EQ(current(), "q2");
    module.actList_Prior->trigger();
    EXPECT_EQ(current(), "q1");

    // Left-hand mode puts the navigation panel first in the splitter and stores ParamLeftHand.
    module.barItemLeftHand->setChecked(true);
    EXPECT_TRUE(IniOptions().ParamLeftHand);
    EXPECT_EQ(module.splitNav->indexOf(module.pnlNav), 0);
    module.barItemLeftHand->setChecked(false);
    EXPECT_EQ(module.splitNav->indexOf(module.pnlNav), 1);

    int stats = 0;
    module.OnStat = [&stats] { ++stats; };
    module.actList_Stat->trigger();
    EXPECT_EQ(stats, 1);
    // ExportItems(0) returns the shown IDs in order; ExportItems(1) returns none here, with
    // nothing ticked.
    EXPECT_EQ(module.ExportItems(0), QStringList({"q1", "q2", "q3"}));
    EXPECT_TRUE(module.ExportItems(1).isEmpty());
}

// --- maintenance ---

TEST_F(LibraryModule, DeletingACategoryRemovesItsDirectoriesAndQuestions) {
    // Answering No keeps all 3 categories.
    AnswerBox(QMessageBox::No);
    nav->actFenLei_Del->trigger();
    EXPECT_EQ(count("FenLei"), 3);
    AnswerBox(QMessageBox::Yes);
    nav->actFenLei_Del->trigger();
    EXPECT_EQ(count("FenLei"), 2);
    // F1's four directories and six questions go with it, leaving only E1 and q7; plan IDS is not
    // rewritten.
    EXPECT_EQ(count("JieGou"), 1);
    EXPECT_EQ(count("TiMu"), 1); // q7 of F2
    EXPECT_EQ(scalar("select IDS from JiHua where JiHuaID='P2'").toString(), "'q2','q6'");
    // The stored current category is left naming the deleted F1.
    EXPECT_EQ(IniOptions().ConstCurFenLeiID, "F1");
    EXPECT_EQ(shown(), QStringList());
}

TEST_F(LibraryModule, RenamingACategoryOffersItsName) {
    QString offered;
    // The input box is prefilled with the category's current name, which is captured before the
    // new name is typed.
    AnswerInput("高二数学", &offered);
    nav->actFenLei_Rename->trigger();
    EXPECT_EQ(offered, "高二下学期数学");
    EXPECT_EQ(scalar("select MingCheng from FenLei where FenLeiID='F1'").toString(), "高二数学");
    EXPECT_EQ(nav->lookupFenLei->currentText(), "高二数学");
}

// The renamed category sorts elsewhere in the reloaded list: the boxes and the ticks follow the IDs.
TEST_F(LibraryModule, RenamingACategoryKeepsTheBoxesAndTheGridTicksOnTheirCategories) {
    // F2 is ticked before the rename, so the test can check the tick stays on F2 after the list is
    // reloaded.
    tickKey(nav->fenLeiModel(), TfraNav::grdColSel_FenLei, "F2");
    AnswerInput("初三数学");
    nav->actFenLei_Rename->trigger();
    // "初三数学" sorts first, so F1 moves to row 0, yet the tick stays on F2 and the query stays on
    // F1.
    EXPECT_EQ(nav->fenLeiModel().index(0, 0).data().toString(), "F1"); // first by its new name
    EXPECT_EQ(GetCheckedKeys(nav->fenLeiModel(), TfraNav::grdColSel_FenLei, 0, false, true),
              QStringList({"F2"}));
    EXPECT_EQ(nav->lookupFenLei->currentText(), "初三数学");
    EXPECT_EQ(nav->lookupCbbRange->currentText(), "初三数学");
    EXPECT_EQ(dm.qryFenLei.text("FenLeiID"), "F1");
    EXPECT_EQ(IniOptions().ConstCurFenLeiID, "F1");
}

TEST_F(LibraryModule, DeletingATopDirectoryTakesItsSubtreeAndQuestions) {
    // Deletes the focused directory D1; answering No leaves all 5 directories.
    AnswerBox(QMessageBox::No);
    nav->actMuLu_Del->trigger();
    EXPECT_EQ(count("JieGou"), 5);
    AnswerBox(QMessageBox::Yes);
    nav->actMuLu_Del->trigger();
    // The pattern 'D1%' matches D1, D1a and D1b, so the subtree and q1 to q5 are gone; D2 becomes
    // focused.
    EXPECT_EQ(scalar("select count(*) from JieGou where JieGouID like 'D1%'").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from TiMu where TiMuID in ('q1','q2','q3','q4','q5')").toInt(), 0);
    EXPECT_EQ(count("TiMu"), 2);
    EXPECT_EQ(focusedNode(), "D2");
    EXPECT_EQ(shown(), QStringList({"q6"}));
}

TEST_F(LibraryModule, RenamingADirectoryInPlaceStoresItAtOnce) {
    clickNode("D2");
    auto* tree = nav->treeLstMuLu->model();
    // setData on the tree writes the new name to the database at once, keeping the focus, the
    // expansion and the list.
    EXPECT_TRUE(tree->setData(node("D2"), "第二章 数列与极限"));
    EXPECT_EQ(scalar("select JieGou from JieGou where JieGouID='D2'").toString(), "第二章 数列与极限");
    EXPECT_EQ(focusedNode(), "D2");
    EXPECT_TRUE(nav->treeLstMuLu->isExpanded(node("D1")));
    EXPECT_EQ(shown(), QStringList({"q6"}));
}

TEST_F(LibraryModule, DroppingADirectoryOnAnotherMakesItsParent) {
    auto* tree = nav->treeLstMuLu->model();
    std::unique_ptr<QMimeData> dragged(tree->mimeData({node("D2")}));
    // Dropping D2 on D1a changes D2's PID, and the tree shows D2 under D1a.
    EXPECT_TRUE(tree->dropMimeData(dragged.get(), Qt::MoveAction, -1, -1, node("D1a")));
    EXPECT_EQ(scalar("select PID from JieGou where JieGouID='D2'").toString(), "D1a");
    EXPECT_EQ(node("D2").parent(), node("D1a"));
    // Not into its own branch; other drops (question rows) change nothing.
    std::unique_ptr<QMimeData> top(tree->mimeData({node("D1")}));
    // D2 now lies under D1, so dropping D1 on it would put D1 inside its own branch and is
    // refused.
    EXPECT_FALSE(tree->dropMimeData(top.get(), Qt::MoveAction, -1, -1, node("D2")));
    QMimeData rows;
    rows.setData("application/x-qabstractitemmodeldatalist", "x");
    EXPECT_FALSE(tree->dropMimeData(&rows, Qt::MoveAction, -1, -1, node("D1")));
    // canDropMimeData still accepts the item-model data format, even though the drop itself is
    // refused.
    EXPECT_TRUE(tree->canDropMimeData(&rows, Qt::MoveAction, -1, -1, node("D1")));
    // Back to the top level.
    std::unique_ptr<QMimeData> again(tree->mimeData({node("D2")}));
    // A drop on an invalid index makes D2 a top-level directory, and no question is lost.
    EXPECT_TRUE(tree->dropMimeData(again.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    EXPECT_EQ(scalar("select PID from JieGou where JieGouID='D2'").toString(), "-1");
    EXPECT_EQ(count("TiMu"), 7);
}

TEST_F(LibraryModule, MergingCategoriesKeepsTheFirstTicked) {
    QString warning;
    WhenModalOpens([&warning](QWidget* w) {
        auto* d = qobject_cast<TfrmMergeFenLei*>(w);
        ASSERT_NE(d, nullptr);
        // Ticking only row 1 and running the merge raises the warning captured here, and no merge
        // happens.
        d->model().setData(d->model().index(1, TfrmMergeFenLei::grdColSel_FenLei()), Qt::Checked,
                           Qt::CheckStateRole);
        // The box is answered from inside the dialog handler because actMergeExecute opens it
        // while the merge dialog is still up.
        AnswerBox(QMessageBox::Ok, &warning);
        d->actMergeExecute(); // one ticked: refused
        for (int r = 0; r < d->model().rowCount(); ++r)
            d->model().setData(d->model().index(r, TfrmMergeFenLei::grdColSel_FenLei()), Qt::Checked,
                               Qt::CheckStateRole);
        AnswerBox(QMessageBox::Yes);
        // With every row ticked, the merge keeps F1, moves all 5 directories under it and leaves
        // D1, D2 and E1 at the top level.
        d->actMergeExecute();
        EXPECT_TRUE(d->dataChanged);
        d->btnClose->click();
    });
    nav->actFenLei_Merge->trigger();
    EXPECT_EQ(warning, "请选取两个或两个以上要合并的分类！");
    EXPECT_EQ(count("FenLei"), 1);
    EXPECT_EQ(scalar("select FenLeiID from FenLei").toString(), "F1");
    EXPECT_EQ(scalar("select count(*) from JieGou where FenLeiID='F1'").toInt(), 5);
    EXPECT_EQ(nav->muLuModel().rowCount(), 3); // D1, D2 and E1 at the top level
}

TEST_F(LibraryModule, PlansAreCreatedRenamedAndDeletedWithoutTheirQuestions) {
    nav->pcNav->setCurrentWidget(nav->tsJiHua);
    QString offered;
    // An empty answer cancels, so no plan is added; the box is prefilled with "新计划" and today's
    // date.
    AnswerInput("", &offered);
    nav->btnJiHua_New->click();
    EXPECT_EQ(offered, "新计划" + today());
    EXPECT_EQ(count("JiHua"), 2);
    AnswerInput("期中复习");
    nav->btnJiHua_New->click();
    // A new plan gets today's date and an empty IDS; coalesce also covers a null value.
    EXPECT_EQ(scalar("select RiQi from JiHua where MingCheng='期中复习'").toString(), today());
    EXPECT_EQ(scalar("select coalesce(IDS,'') from JiHua where MingCheng='期中复习'").toString(), "");

    dm.qryJiHua.locate("JiHuaID", "P2");
    offered.clear();
    AnswerInput("改名的计划", &offered);
    // The rename box offers the new-plan default, not P2's name, and the rename also sets RiQi to
    // today.
    nav->btnJiHua_Rename->click();
    EXPECT_EQ(offered, "新计划" + today()); // not the current name
    EXPECT_EQ(scalar("select MingCheng from JiHua where JiHuaID='P2'").toString(), "改名的计划");
    EXPECT_EQ(scalar("select RiQi from JiHua where JiHuaID='P2'").toString(), today());

    dm.qryJiHua.locate("JiHuaID", "P1");
    QString question;
    AnswerBox(QMessageBox::Yes, &question);
    // Deleting a plan removes only its JiHua row; all questions stay.
    nav->btnJiHua_Del->click();
    EXPECT_TRUE(question.contains("是否确认要删除当前计划？"));
    EXPECT_EQ(scalar("select count(*) from JiHua where JiHuaID='P1'").toInt(), 0);
    EXPECT_EQ(count("TiMu"), 7);
}

TEST_F(LibraryModule, ANewOrRenamedPlanBecomesCurrentAndKeepsThePlanTicksAndList) {
    nav->pcNav->setCurrentWidget(nav->tsJiHua);
    tickKey(nav->jiHuaModel(), TfraNav::grdColSel_JiHua, "P2");
    const QStringList listed = shown();
    ASSERT_FALSE(listed.isEmpty());
    AnswerInput("期中复习");
    // The new plan becomes the current row of qryJiHua, while the tick on P2 and the shown list
    // stay as they were.
    nav->btnJiHua_New->click();
    EXPECT_EQ(dm.qryJiHua.text("MingCheng"), "期中复习");
    EXPECT_EQ(GetCheckedKeys(nav->jiHuaModel(), TfraNav::grdColSel_JiHua, 0, false, true),
              QStringList({"P2"}));
    EXPECT_EQ(shown(), listed);

    dm.qryJiHua.locate("JiHuaID", "P1");
    AnswerInput("改名的计划");
    // The renamed plan stays current by its JiHuaID, and the ticks and list stay as they were.
    nav->btnJiHua_Rename->click();
    EXPECT_EQ(dm.qryJiHua.text("JiHuaID"), "P1");
    EXPECT_EQ(dm.qryJiHua.text("MingCheng"), "改名的计划");
    EXPECT_EQ(GetCheckedKeys(nav->jiHuaModel(), TfraNav::grdColSel_JiHua, 0, false, true),
              QStringList({"P2"}));
    EXPECT_EQ(shown(), listed);
}

TEST_F(LibraryModule, ChoosingFromAnEmptyPlanListAsksForAPlan) {
    ExecSQL("delete from JiHua");
    // The query is closed so that the dialog reads the now empty table.
    dm.qryJiHua.close();
    QString error;
    WhenModalOpens([&error](QWidget* w) {
        auto* d = qobject_cast<TfrmJiHuaMgr*>(w);
        ASSERT_NE(d, nullptr);
        AnswerBox(QMessageBox::Ok, &error);
        // OK with no plan shows an error and leaves the dialog open; Cancel then makes ChoosePlan
        // return an empty string.
        d->btnOK->click();
        EXPECT_TRUE(d->isVisible());
        d->btnCancel->click();
    });
    EXPECT_EQ(ChoosePlan(), QString());
    EXPECT_EQ(error, "请指定计划！");
}

TEST(BatchPropertiesDialog, EnterMovesOnAndNeverCloses) {
    // The dialog is built without the module, but it still needs a data module over a test folder.
    TestProgramFolder folder;
    TdmMain dm{folder.path()};
    TfrmBatch_ChangeProperties d;
    d.show();
    d.activateWindow();
    d.txtEdtDescription->setFocus();
    // Return in the keyword field moves the focus on without closing the dialog.
    QTest::keyClick(d.txtEdtDescription, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.txtEdtDescription->hasFocus());
    d.chkLevel->setChecked(true);
    d.spinEdtLevel->setValue(-2); // no bounds of its own
    // Only the checked level is passed as a parameter, and -2 goes through unclamped.
    EXPECT_EQ(d.updateSQLContent().params, QVariantList({-2}));
    EXPECT_EQ(d.windowTitle(), "批量更改题目属性（勾选要更改的项，并填入相应值）");
}
