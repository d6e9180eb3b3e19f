// The save-destination dialog over a real encrypted notebook.
#include "capture/DirectoryTreeView.h"
#include "capture/TfrmSaveOptions.h"
#include "common/TestSupport.h"
#include "core/DataAccess.h"
#include "core/DirectoryTreeModel.h"
#include "core/Query.h"
#include "core/TIniOptions.h"
#include "ui/TdmMain.h"
#include "ui/TfrmMyInputBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Types the text into the next input box and confirms it.
void answerInput(const QString& text) {
    WhenModalOpens([text](QWidget* w) {
        auto* box = qobject_cast<TfrmMyInputBox*>(w);
        ASSERT_NE(box, nullptr);
        box->txtEdtContent->setText(text);
        box->btnOK->click();
    });
}

// Each test gets its own program folder holding a ready-made database, with the data module built
// over it. `folder` is declared before `dm`, so it already exists when `dm` is constructed from
// `folder.path()`.
class SaveOptionsTest : public ::testing::Test {
protected:
    TestProgramFolder folder;
    TdmMain dm{folder.path()};

    // Shows the dialog without a modal loop, so a test can drive its widgets directly, and hands
    // ownership to the caller.
    std::unique_ptr<TfrmSaveOptions> open() {
        auto d = std::make_unique<TfrmSaveOptions>();
        d->show();
        return d;
    }
    // Setting the three edit texts is enough for the dialog to look up a category. The tests read
    // `IniOptions().ConstCurFenLeiID` right after calling this.
    static void choose(TfrmSaveOptions& d, const QString& nianJi, const QString& xueQi,
                       const QString& xueKe) {
        d.cbbNianJi->setEditText(nianJi);
        d.cbbXueQi->setEditText(xueQi);
        d.cbbXueKe->setEditText(xueKe);
    }
    // Serves as an existence check: the tests expect 0 or 1 rows.
    int count(const QString& sql, const QVariantList& params) {
        return OpenQuery(sql, params)->recordCount();
    }
    // Gives the display text of the tree's current index, which is the focused directory's name.
    QString nameOf(const TfrmSaveOptions& d) { return d.treeLstMuLu->currentIndex().data().toString(); }
};
} // namespace

// The ready-made database holds a stored combination (高二/下学期/数学) and a current directory named
// 我的错题, and the dialog opens on both.
TEST_F(SaveOptionsTest, OpensOnTheLastUsedCategoryWithItsLastDirectoryFocused) {
    auto d = open();
    EXPECT_EQ(d->windowTitle(), "保存选项");
    EXPECT_EQ(d->cbbNianJi->currentText(), "高二");
    EXPECT_EQ(d->cbbXueQi->currentText(), "下学期");
    EXPECT_EQ(d->cbbXueKe->currentText(), "数学");
    // `oFenLeiID` holds the category that was current when the dialog opened.
    EXPECT_EQ(d->oFenLeiID, IniOptions().ConstCurFenLeiID);
    EXPECT_EQ(d->focusedKey(), IniOptions().ConstCurMuLuID);
    EXPECT_EQ(nameOf(*d), "我的错题");
    EXPECT_TRUE(d->treeLstMuLu->isHeaderHidden());
}

TEST_F(SaveOptionsTest, ANewCombinationGetsItsCategoryOnlyOnOk) {
    auto d = open();
    choose(*d, QStringLiteral("高三"), QStringLiteral("上学期"), QStringLiteral("物理"));
    EXPECT_EQ(d->treeModel()->rowCount(), 0); // a new combination shows an empty tree
    // The lookup has already stored a new category id, although no FenLei row exists for it yet.
    const QString fenLei = IniOptions().ConstCurFenLeiID;
    EXPECT_NE(fenLei, d->oFenLeiID);

    // Confirming an empty tree is refused.
    WhenModalOpens([](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "请指定要保存到的目录！");
        box->button(QMessageBox::Ok)->click();
    });
    // The warning handler registered above is in place before this click. Pressing OK over an
    // empty tree shows the warning and leaves the dialog open.
    d->btnOK->click();
    EXPECT_TRUE(d->isVisible());

    answerInput(QStringLiteral("力学"));
    d->btnAddDir->click();
    // A top-level directory is written at once, with PID '-1' under the new id, while the category
    // row is still missing.
    EXPECT_EQ(count("select * from JieGou where FenLeiID=? and JieGou='力学' and PID='-1'", {fenLei}), 1);
    EXPECT_EQ(count("select * from FenLei where FenLeiID=?", {fenLei}), 0);

    d->btnOK->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    auto cat = OpenQuery("select * from FenLei where FenLeiID=?", {fenLei});
    ASSERT_EQ(cat->recordCount(), 1);
    // The category name is the three texts joined: 高三 + 上学期 + 物理.
    EXPECT_EQ(cat->text("MingCheng"), "高三上学期物理");
    EXPECT_EQ(cat->text("XueKe"), "物理");
    const QString dir = d->JieGouID();
    EXPECT_EQ(count("select * from JieGou where JieGouID=? and FenLeiID=?", {dir, fenLei}), 1);
    // OK also stores the focused directory and the chosen texts as the current ones.
    EXPECT_EQ(IniOptions().ConstCurMuLuID, dir);
    EXPECT_EQ(IniOptions().ConstCurNianJi, "高三");
    EXPECT_EQ(IniOptions().ConstCurXueQi, "上学期");
}

TEST_F(SaveOptionsTest, CancellingKeepsAddedDirectoriesButCreatesNoCategory) {
    auto d = open();
    const QString old = d->oFenLeiID;
    choose(*d, QStringLiteral("初一"), QStringLiteral("寒假"), QStringLiteral("英语"));
    const QString fenLei = IniOptions().ConstCurFenLeiID;
    answerInput(QStringLiteral("单词"));
    d->btnAddDir->click();
    d->btnCancel->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    // Cancel restores the category id held on opening, but the directory added under the looked-up
    // id stays (one row, no category).
    EXPECT_EQ(IniOptions().ConstCurFenLeiID, old);
    EXPECT_EQ(count("select * from JieGou where FenLeiID=?", {fenLei}), 1);
    EXPECT_EQ(count("select * from FenLei where FenLeiID=?", {fenLei}), 0);

    // Esc closes as well but leaves the category last looked up.
    auto e = open();
    choose(*e, QStringLiteral("初一"), QStringLiteral("寒假"), QStringLiteral("英语"));
    // Esc rejects too, but unlike Cancel it leaves `ConstCurFenLeiID` at the id that `choose`
    // looked up. Still no category row exists for it.
    QTest::keyClick(e.get(), Qt::Key_Escape);
    EXPECT_EQ(e->result(), QDialog::Rejected);
    const QString looked = IniOptions().ConstCurFenLeiID;
    EXPECT_NE(looked, old);
    EXPECT_EQ(count("select * from FenLei where FenLeiID=?", {looked}), 0);
}

TEST_F(SaveOptionsTest, DirectoriesAreAddedBesideOrBelowRenamedAndMovedByDragging) {
    auto d = open();
    // `top` is the stored directory focused on opening.
    const QString top = d->focusedKey();
    answerInput(QStringLiteral("同级"));
    d->btnAddDir->click();
    // The new node takes the focus; it was added beside `top`, so it sits at top level.
    const QString sibling = d->focusedKey();
    // Focus goes back to `top` first, so that the subdirectory hangs below `top` and not below the
    // sibling.
    d->treeLstMuLu->setCurrentIndex(d->treeModel()->indexOfKey(top));
    answerInput(QStringLiteral("下级"));
    d->btnAddSubDir->click();
    const QString child = d->focusedKey();
    EXPECT_EQ(OpenQuery("select PID from JieGou where JieGouID=?", {sibling})->text("PID"), "-1");
    EXPECT_EQ(OpenQuery("select PID from JieGou where JieGouID=?", {child})->text("PID"), top);

    // An empty answer cancels the step.
    WhenModalOpens([](QWidget* w) { qobject_cast<TfrmMyInputBox*>(w)->btnCancel->click(); });
    d->btnAddDir->click();
    // The three directories are `top`, the sibling and the child.
    EXPECT_EQ(d->directories()->recordCount(), 3);

    answerInput(QStringLiteral("改名了"));
    // Renames the focused node, which is still the child.
    d->btnEditDir->click();
    EXPECT_EQ(OpenQuery("select JieGou from JieGou where JieGouID=?", {child})->text("JieGou"), "改名了");

    // Dropping the top directory onto the sibling makes it (and its child) hang below it.
    EXPECT_TRUE(d->treeLstMuLu->Reparent(top, sibling));
    EXPECT_EQ(OpenQuery("select PID from JieGou where JieGouID=?", {top})->text("PID"), sibling);
    // …but never below itself or its own child.
    EXPECT_FALSE(d->treeLstMuLu->Reparent(sibling, child));
    EXPECT_FALSE(d->treeLstMuLu->Reparent(top, top));
    EXPECT_EQ(OpenQuery("select PID from JieGou where JieGouID=?", {sibling})->text("PID"), "-1");
}

TEST_F(SaveOptionsTest, SearchGoesForwardWithoutWrappingAround) {
    auto d = open();
    // The three are added at top level, in this order, after 我的错题.
    for (const char* name : {"甲组", "乙组", "甲组二"}) {
        answerInput(QString::fromUtf8(name));
        d->btnAddDir->click();
    }
    // Display order: 我的错题, 甲组, 乙组, 甲组二.
    d->btnEdtFindMuLu->setText(QStringLiteral("甲"));
    // Each click moves to the next match after the current node.
    d->btnFind->click();
    EXPECT_EQ(nameOf(*d), "甲组");
    d->btnFind->click();
    EXPECT_EQ(nameOf(*d), "甲组二");
    d->btnFind->click(); // the last match: no wrap-around
    EXPECT_EQ(nameOf(*d), "甲组二");

    // A text only the first node holds: found once, then nothing more happens.
    d->btnEdtFindMuLu->setText(QStringLiteral("我的"));
    // The focus sits on the last node, yet the new text finds the first one, so the search begins
    // again from the top.
    d->btnFind->click();
    EXPECT_EQ(nameOf(*d), "我的错题");
    d->btnFind->click();
    EXPECT_EQ(nameOf(*d), "我的错题");
    d->btnFindClear->click();
    EXPECT_TRUE(d->btnEdtFindMuLu->text().isEmpty());
}

TEST_F(SaveOptionsTest, NewListItemsExtendTheConfiguredList) {
    IniOptions().ConstNianJi = QStringLiteral("高一,高二");
    // Rebuilds the data module's lists from the shortened setting, so the combo starts with two
    // items.
    dm.InitConsts();
    auto d = open();
    answerInput(QStringLiteral("高三"));
    d->btnNewNianJi->click();
    EXPECT_EQ(IniOptions().ConstNianJi, "高一,高二,高三");
    EXPECT_EQ(d->cbbNianJi->count(), 3);
    EXPECT_EQ(d->cbbNianJi->currentText(), "高二"); // the new item is not selected

    answerInput(QStringLiteral("竞赛 物理"));
    d->btnNewXueKe->click();
    // Read back as comma text, a blank splits the item in two.
    EXPECT_TRUE(dm.cbbItemXueKe.stringList().contains("竞赛"));
    EXPECT_TRUE(dm.cbbItemXueKe.stringList().contains("物理"));
}

// `SelectSaveDestination` runs the dialog modally. OK returns the stored current directory id and
// Cancel returns an empty string.
TEST_F(SaveOptionsTest, SelectSaveDestinationReturnsTheChosenDirectoryOrNothing) {
    WhenModalOpens([](QWidget* w) { qobject_cast<TfrmSaveOptions*>(w)->btnOK->click(); });
    EXPECT_EQ(SelectSaveDestination(), IniOptions().ConstCurMuLuID);
    WhenModalOpens([](QWidget* w) { qobject_cast<TfrmSaveOptions*>(w)->btnCancel->click(); });
    EXPECT_EQ(SelectSaveDestination(), "");
}
