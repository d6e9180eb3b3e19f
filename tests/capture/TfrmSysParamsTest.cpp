// The constant lists editor over the real configuration object and data module.
#include "capture/TfrmSysParams.h"
#include "common/TestSupport.h"
#include "core/TIniOptions.h"
#include "ui/TdmMain.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Members are built in declaration order, so the editor is constructed only after the folder and
// data module exist.
class SysParamsTest : public ::testing::Test {
protected:
    // A closing line break would leave an empty last element.
    QStringList lines() const { return editor.mmoParams->toPlainText().split('\n'); }
    // Moves the caret to the end and presses Return to start a new line, so the text becomes a new
    // last item.
    void typeAtEnd(const QString& text) {
        editor.mmoParams->moveCursor(QTextCursor::End);
        editor.mmoParams->setFocus();
        QTest::keyClick(editor.mmoParams, Qt::Key_Return);
        editor.mmoParams->insertPlainText(text); // typed Chinese arrives as committed text
    }

    TestProgramFolder folder;
    TdmMain dm{folder.path()};
    TfrmSysParams editor;
};
} // namespace

TEST_F(SysParamsTest, FiveTabsInOrderAndTheReasonsShownOnePerLine) {
    EXPECT_EQ(editor.windowTitle(), "系统参数设置");
    QStringList captions;
    for (int i = 0; i < editor.tabCtrlParams->count(); ++i)
        captions << editor.tabCtrlParams->tabText(i);
    EXPECT_EQ(captions, QStringList({"错误原因", "题型", "年级", "学期", "学科"}));
    // Each tab edits the setting at the same index in this list.
    EXPECT_EQ(TfrmSysParams::TabProperties(),
              QStringList({"ConstChuCuoYY", "ConstTiXing", "ConstNianJi", "ConstXueQi", "ConstXueKe"}));
    EXPECT_EQ(editor.tabCtrlParams->currentIndex(), 0);
    // The reasons tab is current on opening; the ready-made configuration holds six reasons.
    EXPECT_EQ(lines().size(), 6);
    EXPECT_EQ(lines().first(), "题义不清");
}

TEST_F(SysParamsTest, ANewLastReasonBecomesTheLastEntryOfTheReasonBox) {
    typeAtEnd("审题 不细"); // a blank inside an item keeps it one item
    QTest::mouseClick(editor.btnOK, Qt::LeftButton);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    const QStringList reasons = dm.cbbItemYuanYin.stringList();
    // The six stored reasons plus the typed one make seven.
    ASSERT_EQ(reasons.size(), 7);
    EXPECT_EQ(reasons.last(), "审题 不细");
    // The stored comma text quotes the item that contains a blank, which keeps it one item when
    // read back.
    EXPECT_TRUE(IniOptions().ConstChuCuoYY.endsWith(",\"审题 不细\""));
}

TEST_F(SysParamsTest, CancelKeepsTheListsStoredByEarlierTabChanges) {
    const QString grades = IniOptions().ConstNianJi;
    editor.tabCtrlParams->setCurrentIndex(1);
    editor.mmoParams->setPlainText("选择题\n填空题\n");
    // Leaving a tab stores its memo into that tab's setting, so `ConstTiXing` is written here and
    // Cancel does not undo it.
    editor.tabCtrlParams->setCurrentIndex(2);
    // Tab 2 is never left before Cancel, so this text is never stored.
    editor.mmoParams->setPlainText("大一");
    editor.btnCancel->click();
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    EXPECT_EQ(IniOptions().ConstTiXing, "选择题,填空题"); // the closing line break makes no empty item
    EXPECT_EQ(IniOptions().ConstNianJi, grades);
}

TEST_F(SysParamsTest, StoredListsAreReadWithBlanksAsSeparators) {
    // An unquoted blank separates items, while the quoted "英 语" stays whole.
    IniOptions().ConstXueKe = "语文 数学,\"英 语\"";
    editor.tabCtrlParams->setCurrentIndex(4);
    EXPECT_EQ(lines(), QStringList({"语文", "数学", "英 语"}));
    // An empty memo stores an empty list.
    editor.mmoParams->clear();
    // Leaving tab 4 with an empty memo stores an empty string.
    editor.tabCtrlParams->setCurrentIndex(3);
    EXPECT_EQ(IniOptions().ConstXueKe, "");
}

TEST_F(SysParamsTest, InkColoursAreTickedAsConfiguredStoredOnOkAndOneAlwaysStays) {
    editor.show();
    // The editor must be shown and exposed for the mouse clicks to reach the check boxes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    const auto ticked = [this] {
        QStringList on;
        for (const QCheckBox* box : editor.chkInkColours)
            if (box->isChecked())
                on << box->text();
        return on;
    };
    QStringList captions;
    for (const QCheckBox* box : editor.chkInkColours)
        captions << box->text();
    EXPECT_EQ(captions, QStringList({"红色", "蓝色", "绿色", "紫色"}));
    // The configured "red,blue" ticks the first two boxes.
    EXPECT_EQ(ticked(), QStringList({"红色", "蓝色"}));

    // Unticking down to one: that one cannot go.
    QTest::mouseClick(editor.chkInkColours[0], Qt::LeftButton);
    EXPECT_EQ(ticked(), QStringList({"蓝色"}));
    // Blue is the only box ticked, so clicking it leaves it ticked.
    QTest::mouseClick(editor.chkInkColours[1], Qt::LeftButton);
    EXPECT_EQ(ticked(), QStringList({"蓝色"}));
    QTest::mouseClick(editor.chkInkColours[2], Qt::LeftButton);
    QTest::mouseClick(editor.chkInkColours[3], Qt::LeftButton);
    // With green and purple ticked, blue can now be unticked.
    QTest::mouseClick(editor.chkInkColours[1], Qt::LeftButton);
    EXPECT_EQ(ticked(), QStringList({"绿色", "紫色"}));
    EXPECT_EQ(IniOptions().ParamInkColors, "red,blue"); // nothing stored before OK
    QTest::mouseClick(editor.btnOK, Qt::LeftButton);
    // Colours are stored in box order under their English names.
    EXPECT_EQ(IniOptions().ParamInkColors, "green,purple");

    // A fresh editor ticks the stored colours. Ticking red and then cancelling stores nothing.
    TfrmSysParams again;
    QStringList shown;
    for (const QCheckBox* box : again.chkInkColours)
        if (box->isChecked())
            shown << box->text();
    EXPECT_EQ(shown, QStringList({"绿色", "紫色"}));
    again.chkInkColours[0]->setChecked(true);
    again.btnCancel->click();
    EXPECT_EQ(IniOptions().ParamInkColors, "green,purple");
}
