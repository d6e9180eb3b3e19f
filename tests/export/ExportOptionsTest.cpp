// The export options dialog: presets per tab, the set by position, range, buttons and results.
#include "ExportFixture.h"

#include "core/CommaText.h"
#include "core/TIniOptions.h"
#include "export/TfrmExportOptions.h"
#include "ui/CheckGroup.h"

#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

namespace {

// Twelve captions whose positions 0 to 11 become option bits 0 to 11, as
// TheSetFollowsThePositionOfTheTickedItems checks.
const QString kDefaultContent =
    "题目文字,题目图片,答案文字,答案图片,附加文字,附加图片,层级,关键字,错误原因,题型,一级目录,二级目录";

class ExportOptionsTest : public ExportFixture {
protected:
    // The presets are set before any dialog is built, because its constructor reads them. Tab 0
    // shows ExportOptionsShiJuan, tab 1 ExportOptionsZiLiao and tab 2 ExportOptionsDaAn. A true
    // ExportOptionsRange reads back as Range() == 1.
    ExportOptionsTest() {
        TIniOptions& o = IniOptions();
        o.ExportOptionsContent = kDefaultContent;
        o.ExportOptionsShiJuan = "题目文字,题目图片";
        o.ExportOptionsZiLiao = "题目文字,题目图片,答案文字,答案图片,附加文字,附加图片";
        o.ExportOptionsDaAn = "答案文字,答案图片,附加文字,附加图片";
        o.ExportOptionsRange = true;
    }
    // The ticks are read back by caption in item order, so a comparison does not depend on the
    // order they were set in.
    static QStringList ticked(const TfrmExportOptions& d) {
        QStringList out;
        for (int i = 0; i < d.chkGrpExoprt->count(); ++i)
            if (d.chkGrpExoprt->state(i) == Qt::Checked)
                out << d.chkGrpExoprt->caption(i);
        return out;
    }
    // Every item is set, and unnamed ones are unticked, so this replaces the whole selection.
    // Captions that match no item are ignored.
    static void setTicks(TfrmExportOptions& d, const QStringList& captions) {
        for (int i = 0; i < d.chkGrpExoprt->count(); ++i)
            d.chkGrpExoprt->setState(i, captions.contains(d.chkGrpExoprt->caption(i)) ? Qt::Checked
                                                                                      : Qt::Unchecked);
    }
};

TEST_F(ExportOptionsTest, OpensWithTheContentItemsTheFirstPresetAndTheStoredRange) {
    TfrmExportOptions d;
    EXPECT_EQ(d.windowTitle(), "输出选项");
    // The items are built from ExportOptionsContent, and each tag equals the item's position.
    ASSERT_EQ(d.chkGrpExoprt->count(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(d.chkGrpExoprt->tag(i), i);
    EXPECT_EQ(d.chkGrpExoprt->caption(6), "层级");
    EXPECT_EQ(d.tabCtrlContentOptions->currentIndex(), 0);
    EXPECT_EQ(d.tabCtrlContentOptions->tabText(2), "答案");
    EXPECT_EQ(ticked(d), QStringList({"题目文字", "题目图片"}));
    // The ticked positions 0 and 1 become the first two options.
    EXPECT_EQ(d.ExportOptions(), TExportOptions({oTiMu_Txt, oTiMu_Img}));
    EXPECT_EQ(d.Range(), 1);
    EXPECT_TRUE(d.radioTicked->isChecked());
}

// Leaving a tab stores its ticks under that tab's preset, and entering a tab ticks that tab's
// preset.
TEST_F(ExportOptionsTest, TicksFollowTheirTabAndAreStoredWhenTheTabChanges) {
    TfrmExportOptions d;
    setTicks(d, {"层级", "题目文字"});
    d.tabCtrlContentOptions->setCurrentIndex(2);
    EXPECT_EQ(IniOptions().ExportOptionsShiJuan, "题目文字,层级"); // item order, not tick order
    EXPECT_EQ(ticked(d), QStringList({"答案文字", "答案图片", "附加文字", "附加图片"}));
    setTicks(d, {"答案图片"});
    d.tabCtrlContentOptions->setCurrentIndex(0);
    EXPECT_EQ(ticked(d), QStringList({"题目文字", "层级"}));
    EXPECT_EQ(IniOptions().ExportOptionsDaAn, "答案图片");
    d.tabCtrlContentOptions->setCurrentIndex(1);
    // Tab 1 shows the six captions of the ZiLiao preset set in the constructor.
    EXPECT_EQ(ticked(d).size(), 6);
}

TEST_F(ExportOptionsTest, CancelEscapeAndTheCloseBoxKeepTheCurrentTabsTicks) {
    // Each way of leaving the dialog gets a fresh preset and a fresh dialog. The current tab's
    // ticks are stored even though the result is Cancel.
    for (const char* way : {"button", "escape", "close"}) {
        SCOPED_TRACE(way);
        IniOptions().ExportOptionsZiLiao = "题目文字";
        TfrmExportOptions d;
        d.tabCtrlContentOptions->setCurrentIndex(1);
        setTicks(d, {"关键字", "题型"});
        int result = -1;
        // exec() blocks until the dialog closes, so the closing action is arranged before it is
        // called.
        WhenModalOpens([&](QWidget*) {
            if (QString(way) == "button")
                d.btnExport_Cancel->click();
            else if (QString(way) == "escape")
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                d.close();
        });
        result = d.exec();
        EXPECT_EQ(result, TfrmExportOptions::ResultCancel);
        EXPECT_EQ(IniOptions().ExportOptionsZiLiao, "关键字,题型");
    }
}

// A preset caption with no matching item is skipped. A preset that names only unknown captions
// gives no ticks and an empty option set.
TEST_F(ExportOptionsTest, APresetNamingAnUnknownCaptionTicksNothingForIt) {
    IniOptions().ExportOptionsShiJuan = "题目文字,不存在的项,层级";
    TfrmExportOptions d;
    EXPECT_EQ(ticked(d), QStringList({"题目文字", "层级"}));
    IniOptions().ExportOptionsShiJuan = "不存在的项";
    TfrmExportOptions none;
    EXPECT_TRUE(ticked(none).isEmpty());
    EXPECT_TRUE(none.ExportOptions().isEmpty());
}

// Bits come from positions, not captions. In "二级目录,题型,题目文字", ticking items 0 and 2 gives bits 0
// and 2 (value 5). With fourteen items, "第十三项" sits at position 12 and adds nothing, and "二级目录" at
// 11 gives 1 << 11 = 2048.
TEST_F(ExportOptionsTest, TheSetFollowsThePositionOfTheTickedItems) {
    struct Case {
        const char* name;
        QString content;
        QStringList ticks;
        std::uint16_t bits;
    } cases[] = {
        {"层级 and 题型 are 6 and 9", kDefaultContent, {"层级", "题型"}, (1u << 6) | (1u << 9)},
        {"all twelve", kDefaultContent, CommaText::split(kDefaultContent, CommaText::Mode::Strict), 0x0fff},
        {"reordered: the first item is oTiMu_Txt whatever its caption",
         "二级目录,题型,题目文字",
         {"二级目录", "题目文字"},
         (1u << 0) | (1u << 2)},
        {"items past the twelfth are shown but add nothing",
         kDefaultContent + ",第十三项,第十四项",
         {"第十三项", "二级目录"},
         1u << 11},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        IniOptions().ExportOptionsContent = k.content;
        TfrmExportOptions d;
        EXPECT_EQ(d.chkGrpExoprt->count(), CommaText::split(k.content, CommaText::Mode::Strict).size());
        setTicks(d, k.ticks);
        EXPECT_EQ(d.ExportOptions().bits(), k.bits);
    }
    // Positions 12, 15 and -1 all lie outside 0 to 11, so none of them sets a bit.
    EXPECT_EQ(TfrmExportOptions::OptionsFromPositions({12, 15, -1}).bits(), 0);
}

TEST_F(ExportOptionsTest, TheExportButtonsCloseWithTheirResultsAndStoreTheTicks) {
    // Each export button ends exec() with its own result and also stores tab 2's ticks under
    // ExportOptionsDaAn.
    for (int wanted : {TfrmExportOptions::ResultPreview, TfrmExportOptions::ResultWord}) {
        TfrmExportOptions d;
        d.tabCtrlContentOptions->setCurrentIndex(2);
        setTicks(d, {"答案文字"});
        WhenModalOpens([&](QWidget*) {
            (wanted == TfrmExportOptions::ResultWord ? d.btnExport_Word : d.btnExport_Preview)->click();
        });
        EXPECT_EQ(d.exec(), wanted);
        EXPECT_EQ(IniOptions().ExportOptionsDaAn, "答案文字");
        EXPECT_EQ(d.ExportOptions(), TExportOptions({oDaAn_Txt}));
    }
}

// Each watcher is registered before the action that opens the next modal window. Clicking Word
// shows the error box. Accepting the box must leave the dialog itself as the next modal window,
// and only Cancel then ends exec().
TEST_F(ExportOptionsTest, NothingTickedShowsTheErrorAndKeepsTheDialogOpen) {
    TfrmExportOptions d;
    setTicks(d, {});
    QString text, title;
    bool stillOpen = false;
    WhenModalOpens([&](QWidget*) {
        WhenModalOpens([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_TRUE(box);
            text = box->text();
            title = box->windowTitle();
            box->accept();
            WhenModalOpens([&](QWidget* again) {
                stillOpen = again == &d;
                d.btnExport_Cancel->click();
            });
        });
        d.btnExport_Word->click();
    });
    EXPECT_EQ(d.exec(), TfrmExportOptions::ResultCancel);
    EXPECT_EQ(text, "至少要指定一项输出内容！");
    EXPECT_EQ(title, "错误");
    EXPECT_TRUE(stillOpen);
}

// A range button writes ExportOptionsRange as soon as it is clicked, without exec() or closing.
// "All" gives false and 0, "ticked" gives true and 1.
TEST_F(ExportOptionsTest, TheRangeIsStoredAtOnce) {
    TfrmExportOptions d;
    d.radioAll->click();
    EXPECT_FALSE(IniOptions().ExportOptionsRange);
    EXPECT_EQ(d.Range(), 0);
    d.radioTicked->click();
    EXPECT_TRUE(IniOptions().ExportOptionsRange);
    EXPECT_EQ(d.Range(), 1);
}

} // namespace
