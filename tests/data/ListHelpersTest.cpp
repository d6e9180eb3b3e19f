// Check groups, check columns and directory trees over real datasets of a fresh notebook.
#include "ui/ListHelpers.h"
#include "common/TestSupport.h"
#include "core/CommaText.h"
#include "core/DataAccess.h"
#include "core/DirectoryTreeModel.h"
#include "core/QueryTableModel.h"
#include "core/SmallImages.h"
#include "ui/CheckGroup.h"
#include "ui/TdmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
const QString ExportCaptions = QStringLiteral(
    "题目文字,题目图片,答案文字,答案图片,附加文字,附加图片,层级,关键字,错误原因,题型,一级目录,二级目录");

QStringList states(const CheckGroup& g) {
    QStringList s;
    for (int i = 0; i < g.count(); ++i)
        s << QString::number(int(g.state(i)));
    return s;
}
} // namespace

TEST(ListHelpersCheckGroup, ItemsComeFromTheStrictListWithTheirPositionsAsTags) {
    CheckGroup g;
    g.addItem("old", 7);
    SetCheckGroupItems(g, QStringLiteral("一 级,\"a,b\",c"));
    ASSERT_EQ(g.count(), 3);
    EXPECT_EQ(g.caption(0), "一 级"); // a blank does not separate in a strict list
    EXPECT_EQ(g.caption(1), "a,b");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g.tag(i), i);
        EXPECT_EQ(g.state(i), Qt::Unchecked);
    }
}

TEST(ListHelpersCheckGroup, CheckByCaptionsChecksExactlyTheNamedItems) {
    CheckGroup g;
    SetCheckGroupItems(g, ExportCaptions);
    ASSERT_EQ(g.count(), 12);
    SetAllCheckStates(g, Qt::Checked);
    CheckItemsByCaptions(g, QStringLiteral("题目文字,题目图片"));
    EXPECT_EQ(states(g), QStringList({"2", "2", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(GetCheckedCaptions(g), "题目文字,题目图片");

    // Names compare without regard to case; unknown names are ignored.
    SetCheckGroupItems(g, QStringLiteral("Alpha,beta,gamma"));
    CheckItemsByCaptions(g, QStringLiteral("ALPHA,GAMMA,delta"));
    EXPECT_EQ(GetCheckedCaptions(g), "Alpha,gamma");
}

TEST(ListHelpersCheckGroup, CheckedCaptionsAreAStrictCommaList) {
    CheckGroup g;
    SetCheckGroupItems(g, QStringLiteral("a b,\"c,d\",\"say \"\"hi\"\"\",e"));
    EXPECT_EQ(GetCheckedCaptions(g), QString()); // nothing checked: empty, not ""
    SetAllCheckStates(g, Qt::Checked);
    EXPECT_EQ(GetCheckedCaptions(g), "a b,\"c,d\",\"say \"\"hi\"\"\",e");
    // Greyed items are not checked.
    SetAllCheckStates(g, Qt::PartiallyChecked);
    EXPECT_EQ(g.state(3), Qt::PartiallyChecked);
    EXPECT_EQ(GetCheckedCaptions(g), QString());
}

namespace {
// A grid over categories: key column, name column, check column; a filter and a descending sort
// between the model and what the user sees.
class CheckColumnTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (auto [id, name] :
             {std::pair{"k1", "数学"}, {"k2", "语文"}, {"k3", "数学二"}, {"k4", "物理"}, {"k'5", "数学三"}})
            ExecSQL("insert into FenLei (FenLeiID, MingCheng) values (?,?)", {id, name});
        query.setSql("select FenLeiID, MingCheng from FenLei where FenLeiID like 'k%' order by FenLeiID");
        query.open();
        check = model.addCheckColumn();
        proxy.setSourceModel(&model);
        proxy.sort(0, Qt::DescendingOrder);
    }
    void tick(const QString& key, const QVariant& value) {
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.index(r, 0).data().toString() == key)
                model.setData(model.index(r, check), value);
    }
    QStringList ticked() { return GetCheckedKeys(model, check, 0, false, true); }
    void showOnlyMath() {
        proxy.setFilterKeyColumn(1);
        proxy.setFilterFixedString("数学");
    }

    TestProgramFolder folder;
    TdmMain dm{folder.path()};
    Query query{dm.conMain};
    QueryTableModel model{query};
    QSortFilterProxyModel proxy;
    int check = -1;
};
} // namespace

TEST_F(CheckColumnTest, CheckedKeysFollowTheDisplayedRowsOnly) {
    showOnlyMath(); // shown, in display order: k3, k1, k'5
    tick("k1", true);
    tick("k2", true); // hidden by the filter
    tick("k3", false);
    tick("k'5", true);
    EXPECT_EQ(GetCheckedKeys(proxy, check, 0, false, true), QStringList({"k1", "k'5"}));
    const QStringList quoted = GetCheckedKeys(proxy, check, 0, true, true);
    EXPECT_EQ(CommaText::join(quoted, CommaText::Mode::Strict), "'k1','k''5'");
    // Without "only ticked" every displayed key comes back.
    EXPECT_EQ(GetCheckedKeys(proxy, check, 0, false, false), QStringList({"k3", "k1", "k'5"}));
}

TEST_F(CheckColumnTest, NullAndFalseAreBothUnticked) {
    tick("k1", true);
    tick("k2", false);
    tick("k3", QVariant()); // never ticked and null are the same
    EXPECT_EQ(ticked(), QStringList({"k1"}));
    EXPECT_EQ(model.index(3, check).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

TEST_F(CheckColumnTest, SetChecksWithKeysReachesHiddenRecordsAndLeavesOthersAlone) {
    showOnlyMath();
    tick("k4", true);
    const QStringList keys{"K2", "k3"}; // k2 is hidden; keys compare without case
    SetChecks(proxy, check, true, 0, &keys);
    EXPECT_EQ(ticked(), QStringList({"k2", "k3", "k4"}));
    SetChecks(proxy, check, false, 0);
    EXPECT_TRUE(ticked().isEmpty());
}

TEST_F(CheckColumnTest, TwoHeaderClicksTickAllThenUntickAllAndEndOn211) {
    QTableView view;
    view.setModel(&proxy);
    ConnectCheckHeader(view, check);
    view.resize(600, 300);
    view.show();
    showOnlyMath();
    auto clickHeader = [&] {
        QHeaderView* header = view.horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(check) + 5, header->height() / 2));
    };
    EXPECT_EQ(CheckHeaderIcon(proxy, check), SmallImages::CheckAll);
    clickHeader();
    EXPECT_EQ(CheckHeaderIcon(proxy, check), SmallImages::UncheckAll);
    EXPECT_EQ(ticked().size(), 5); // every record, the hidden ones too
    EXPECT_FALSE(proxy.headerData(check, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
    clickHeader();
    EXPECT_EQ(CheckHeaderIcon(proxy, check), SmallImages::CheckAll);
    EXPECT_TRUE(ticked().isEmpty());
}

TEST_F(CheckColumnTest, AReloadClearsTheTicksAndPutsTheHeaderBackTo211) {
    ToggleAllChecks(model, check);
    ASSERT_EQ(ticked().size(), 5);
    query.refresh();
    EXPECT_TRUE(ticked().isEmpty());
    EXPECT_EQ(CheckHeaderIcon(model, check), SmallImages::CheckAll);
    // Rows added and removed keep the ticks of the others in place.
    tick("k3", true);
    query.append();
    query.setField("FenLeiID", "k0");
    query.post();
    ASSERT_TRUE(query.locate("FenLeiID", "k1"));
    query.remove();
    EXPECT_EQ(ticked(), QStringList({"k3"}));
}

namespace {
// Directories of one category:  A (A1 (A1x), A2), B, and C whose parent is gone.
class DirectoryTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString fen = "tree-fenlei";
        for (auto [id, pid, name] : {std::tuple{"a", "-1", "Alpha"},
                                     {"a1", "a", "Alpha方程"},
                                     {"a1x", "a1", "一元方程"},
                                     {"a2", "a", "函数"},
                                     {"b", "-1", "Beta"},
                                     {"c", "gone", "Gamma"}})
            ExecSQL("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values (?,?,?,?)",
                    {id, pid, fen, name});
        for (auto [id, dir] : {std::pair{"q1", "a1x"}, {"q2", "a"}, {"q3", "b"}})
            ExecSQL("insert into TiMu (TiMuID, JieGouID, PosID) values (?,?,?)", {id, dir, id});
        dm.qryJieGou.setSql("select * from JieGou where FenLeiID = ? order by JieGouID", {fen});
        dm.qryJieGou.open();
        model.setFields({"JieGou"});
        tree.setModel(&model);
    }
    QString focusedKey() { return model.keyOf(tree.currentIndex()); }
    QStringList keysInOrder() {
        QStringList keys;
        for (int i = 0; i < NodeCount(model); ++i)
            keys << model.keyOf(NodeAtAbsolutePosition(model, i));
        return keys;
    }
    void answer(QMessageBox::StandardButton button) {
        WhenModalOpens([this, button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            asked = box ? box->text() : QString();
            if (box)
                box->button(button)->click();
        });
    }
    qint64 count(const QString& sql) { return dm.conMain.scalar(sql).toLongLong(); }

    TestProgramFolder folder;
    TdmMain dm{folder.path()};
    DirectoryTreeModel model{dm.qryJieGou, "JieGouID", "PID"};
    QTreeView tree;
    QString asked;
};
} // namespace

TEST_F(DirectoryTreeTest, NodesAreCountedInDisplayOrderWithOrphansAtTheTop) {
    EXPECT_EQ(keysInOrder(), QStringList({"a", "a1", "a1x", "a2", "b", "c"}));
    EXPECT_EQ(AbsolutePosition(model.indexOfKey("a2")), 3);
    EXPECT_FALSE(model.parent(model.indexOfKey("c")).isValid());
}

TEST_F(DirectoryTreeTest, FindWalksDownFromAfterWithoutWrapping) {
    EXPECT_TRUE(FindTreeNode(tree, 0, "Alpha", -1)); // the very first node can be found
    EXPECT_EQ(focusedKey(), "a");
    EXPECT_TRUE(FindTreeNode(tree, 0, "方程", AbsolutePosition(tree.currentIndex())));
    EXPECT_EQ(focusedKey(), "a1");
    EXPECT_TRUE(FindTreeNode(tree, 0, "方程", AbsolutePosition(tree.currentIndex())));
    EXPECT_EQ(focusedKey(), "a1x"); // found although its parent was collapsed
    EXPECT_TRUE(tree.isExpanded(tree.currentIndex().parent()));
    EXPECT_FALSE(FindTreeNode(tree, 0, "方程", AbsolutePosition(tree.currentIndex())));
    EXPECT_EQ(focusedKey(), "a1x");                   // no match below: nothing changes, no wrap-around
    EXPECT_FALSE(FindTreeNode(tree, 0, "alpha", -1)); // case-sensitive
    EXPECT_FALSE(FindTreeNode(tree, 0, "Gamma", 5));  // after the last node
    EXPECT_FALSE(FindTreeNode(tree, 0, "", -1));
    EXPECT_EQ(focusedKey(), "a1x");
}

TEST_F(DirectoryTreeTest, DeleteAsksThenDeletesChildrenFirstThroughTheDataset) {
    QStringList deleted;
    auto rule = dm.qryJieGou.beforeDelete;
    dm.qryJieGou.beforeDelete = [&](Query& q) {
        deleted << q.text("JieGouID");
        rule(q);
    };
    tree.setCurrentIndex(model.indexOfKey("a"));
    answer(QMessageBox::No);
    EXPECT_FALSE(DeleteTreeNode(tree));
    EXPECT_EQ(asked, "是否确认要删除当前记录?");
    EXPECT_TRUE(deleted.isEmpty());

    tree.setCurrentIndex(model.indexOfKey("a"));
    answer(QMessageBox::Yes);
    EXPECT_TRUE(DeleteTreeNode(tree));
    EXPECT_EQ(deleted, QStringList({"a1x", "a1", "a2", "a"}));
    EXPECT_EQ(keysInOrder(), QStringList({"b", "c"}));
    // The directory rule went with each row: their questions are gone, others stay.
    EXPECT_EQ(count("select count(*) from JieGou where JieGouID in ('a','a1','a1x','a2')"), 0);
    EXPECT_EQ(dm.conMain.scalar("select group_concat(TiMuID) from TiMu").toString(), "q3");
}

TEST_F(DirectoryTreeTest, DeleteWithNothingFocusedIsTrueAndDeletesNothing) {
    tree.setCurrentIndex({});
    answer(QMessageBox::Yes);
    EXPECT_TRUE(DeleteTreeNode(tree));
    EXPECT_EQ(keysInOrder().size(), 6);
}

namespace {
// Letters as key presses; Chinese as the input method commits it.
void typeText(QComboBox* box, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(box, char(c.unicode()));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(box->lineEdit(), &commit);
        }
    }
}
} // namespace

// The shared drop-downs accept only listed items; typing the beginning of one selects it.
TEST(SharedListComboTest, TypingSelectsAListedItemAndNothingElseIsKept) {
    QStringListModel list({"填空", "选择", "计算", "Reading"});
    QWidget form;
    QComboBox* box = SharedListCombo(&form, &list);
    auto* other = new QLineEdit(&form);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(box->maxVisibleItems(), 20);

    struct Case {
        const char* what;
        QString typed;
        QString kept; // after leaving the box
    };
    const Case cases[] = {
        {"an item", "计算", "计算"},
        {"its beginning", "选", "选择"},
        {"any letter case", "rea", "Reading"},
        {"not in the list", "xyz", ""},
        {"a listed beginning, then text that fits no item", "填q", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box->setEditText(QString());
        box->setFocus();
        QApplication::processEvents();
        typeText(box, c.typed);
        // Stored while still typing, the value is already a listed one.
        EXPECT_EQ(ListedText(box), c.kept);
        other->setFocus(); // leaving the box completes or drops the text
        QApplication::processEvents();
        EXPECT_EQ(box->currentText(), c.kept);
    }
    // A value the program put there (a stored question's, no longer listed) stays while shown.
    box->setEditText("旧题型");
    EXPECT_EQ(ListedText(box, "旧题型"), "旧题型");
    EXPECT_EQ(ListedText(box), "");
}
