// A review session through the main window, over a real notebook: the due questions in order, the
// answer hidden until Space, grades 1 to 4 stored and rescheduled, Ctrl+Z, the summary and Esc; and
// the library's part: the next review day, the day's due questions, resetting and reviewing its own.
#include "../shell/HotkeyLog.h"
#include "common/TestSupport.h"
#include "core/DataAccess.h"
#include "core/ReviewStore.h"
#include "core/TIniOptions.h"
#include "library/TfraList.h"
#include "library/TfraModuleList.h"
#include "library/TfraModuleStat.h"
#include "library/TfraNav.h"
#include "library/TiMuListModel.h"
#include "review/TfraReview.h"
#include "shell/TfrmQuireMain.h"
#include "shell/TileControl.h"
#include "ui/TdmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QButtonGroup>
#include <QChart>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {
class ReviewScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.setHotkeyControl(&hotkeys);
        for (const char* id : {"new1", "old", "recent", "later", "new2"})
            ExecSQL("insert into TiMu (TiMuID, JieGouID, PosID, NeiRong_TiMu, NeiRong_DaAn) values (?, '-1', "
                    "?, ?, ?)",
                    {id, id, QStringLiteral("题目 %1").arg(id), QStringLiteral("答案 %1").arg(id)});
        // "old" was due yesterday, "recent" today, "later" next week.
        schedule("old", now.addDays(-4), ReviewGrade::Good);
        schedule("recent", now.addDays(-1), ReviewGrade::Again);
        schedule("later", now.addDays(-1), ReviewGrade::Easy);
        IniOptions().ParamReviewNewPerDay = 1;
        window.fraReview->clock = [this] { return now; };
        window.show();
        QApplication::setActiveWindow(&window);
    }
    void schedule(const char* id, const QDateTime& at, ReviewGrade grade) {
        ReviewStore store(dm.conMain);
        const ReviewCard before = store.card(id);
        store.record(id, before, FsrsScheduler().next(before, at, grade), grade, at);
    }
    void key(int k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.fraReview,
                        Qt::Key(k), m);
    }
    QString shownQuestion() const { return review().txtQuestion->toPlainText(); }
    TfraReview& review() const { return *window.fraReview; }

    TestProgramFolder folder;
    TdmMain dm{folder.path()};
    HotkeyLog hotkeys;
    TfrmQuireMain window;
    const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(19, 0));
};
} // namespace

TEST_F(ReviewScreenTest, ASessionShowsDueQuestionsInOrderGradesThemAndSumsUp) {
    window.tileCtrlMain->tile("tileItemReview")->click();
    ASSERT_EQ(window.tileCtrlMain->openDetailName(), "tileItemReview");
    EXPECT_EQ(window.mypattern, TPattern::apPlay);
    EXPECT_EQ(review().lblProgress->text(), "今日 1 / 3");
    EXPECT_EQ(review().currentID(), "old");
    EXPECT_TRUE(shownQuestion().contains("题目 old"));
    // The answer is hidden and grades wait for it.
    EXPECT_FALSE(review().txtAnswer->isVisible());
    key(Qt::Key_3);
    EXPECT_EQ(review().currentID(), "old");
    key(Qt::Key_Space);
    EXPECT_TRUE(review().txtAnswer->isVisible());
    EXPECT_TRUE(review().txtAnswer->toPlainText().contains("答案 old"));
    EXPECT_TRUE(review().btnGrades[2]->text().startsWith("良好 · "))
        << review().btnGrades[2]->text().toStdString();
    const int goodDays = FsrsScheduler().intervals(ReviewStore(dm.conMain).card("old"), now)[2];
    key(Qt::Key_3);

    // Graded "良好": rescheduled from now; the next due question follows.
    ReviewStore store(dm.conMain);
    EXPECT_EQ(store.card("old").due, now.toUTC().addDays(goodDays));
    EXPECT_EQ(store.card("old").reps, 2);
    EXPECT_EQ(review().currentID(), "recent");
    EXPECT_EQ(review().lblProgress->text(), "今日 2 / 3");

    // 重来, then Ctrl+Z takes it back exactly.
    const ReviewCard before = store.card("recent");
    key(Qt::Key_Space);
    key(Qt::Key_1);
    EXPECT_EQ(store.card("recent").lapses, before.lapses + 1);
    EXPECT_EQ(review().currentID(), "new1");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(review().currentID(), "recent");
    EXPECT_EQ(store.card("recent").due, before.due);
    EXPECT_EQ(store.card("recent").lapses, before.lapses);
    key(Qt::Key_Space);
    key(Qt::Key_1);

    // The one new question of the day, then the summary.
    EXPECT_EQ(review().currentID(), "new1");
    key(Qt::Key_Space);
    key(Qt::Key_4);
    EXPECT_EQ(store.card("new1").state, ReviewState::Review);
    EXPECT_EQ(store.card("new2").state, ReviewState::New);
    EXPECT_TRUE(review().lblSummary->text().startsWith("本次复习 3 题，重来 1 次。"))
        << review().lblSummary->text().toStdString();
    EXPECT_FALSE(review().btnPrintAgain->isHidden());
    EXPECT_EQ(review().againIDs(), QStringList({"recent"}));

    // Esc ends the session and the tile counts what is still due today ("recent" came back for
    // tomorrow, so none).
    key(Qt::Key_Escape);
    EXPECT_FALSE(window.tileCtrlMain->isDetailOpen());
    EXPECT_EQ(window.mypattern, TPattern::apNormal);
}

namespace {
// The width at which a box shows its (only) picture.
double pictureWidth(QTextBrowser* box) {
    for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return it.fragment().charFormat().toImageFormat().width();
    return -1;
}
} // namespace

TEST_F(ReviewScreenTest, AQuestionsPictureIsShownAtItsSizeOrAsWideAsItsBoxAllows) {
    QImage picture(600, 120, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    ExecSQL("update TiMu set Pic_TiMu = ? where TiMuID = 'old'", {png});
    window.resize(1200, 800);
    window.tileCtrlMain->tile("tileItemReview")->click();
    ASSERT_EQ(review().currentID(), "old");
    QApplication::processEvents();
    ASSERT_GT(review().txtQuestion->contentsRect().width(), 700);
    EXPECT_EQ(pictureWidth(review().txtQuestion), 600);
    // A narrower box shows it narrower, whole.
    review().txtQuestion->resize(400, review().txtQuestion->height());
    const int room = review().txtQuestion->contentsRect().width() - 40;
    ASSERT_LT(room, 600);
    EXPECT_EQ(pictureWidth(review().txtQuestion), room);
}

TEST_F(ReviewScreenTest, PrintingTheAgainQuestionsFillsTheWorkspace) {
    window.tileCtrlMain->tile("tileItemReview")->click();
    for (int k : {Qt::Key_Space, Qt::Key_1, Qt::Key_Space, Qt::Key_3, Qt::Key_Space, Qt::Key_3})
        key(k);
    ASSERT_FALSE(review().btnPrintAgain->isHidden());
    review().btnPrintAgain->click();
    EXPECT_EQ(window.tileCtrlMain->openDetailName(), "tileItemExport");
}

namespace {
// What the library lists: each question's ID with its 下次复习 cell.
QStringList listed(TfraModuleList& library) {
    QStringList rows;
    const QAbstractItemModel* model = &library.fraList->model();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, TiMuListModel::colTiMuID).data().toString() + ' ' +
                    model->index(r, TiMuListModel::colXiaCiFuXi).data().toString();
    return rows;
}

void showPage(TfraModuleList& library, QWidget* page) {
    library.fraNav->pcNav->setCurrentWidget(page);
    QApplication::processEvents();
}
} // namespace

TEST_F(ReviewScreenTest, TheLibraryShowsDueDaysListsTodaysQuestionsResetsAndReviewsItsOwn) {
    window.tileCtrlMain->tile("tileItemList")->click();
    TfraModuleList& library = *window.fraModuleList;
    EXPECT_EQ(library.fraList->model().headerData(TiMuListModel::colXiaCiFuXi, Qt::Horizontal).toString(),
              "下次复习");
    // Every question, by number (listed in their order, which here is their IDs'): the scheduled
    // ones show their day, the others 新.
    const auto day = [](const QString& id, ReviewStore& store) {
        return id + ' ' + store.card(id).due.toLocalTime().date().toString("yyyy-MM-dd");
    };
    ReviewStore store(dm.conMain);
    library.fraNav->mmoBianHao->setPlainText("1 2 3 4 5");
    showPage(library, library.fraNav->tsBianHao);
    library.fraNav->GetTiMuData();
    EXPECT_EQ(listed(library), QStringList({day("later", store), "new1 新", "new2 新", day("old", store),
                                            day("recent", store)}));

    // 今日到期 lists what is due by tonight (all three: their days are long past by now).
    showPage(library, library.fraNav->tsDue);
    EXPECT_EQ(library.fraList->ShownIDs(), QStringList({"later", "old", "recent"}));

    // 重置复习进度 on the ticked question makes it new again and takes it off the day's list.
    library.fraList->model().setData(library.fraList->model().index(0, TiMuListModel::colSel), Qt::Checked,
                                     Qt::CheckStateRole);
    AnswerBox(QMessageBox::Yes);
    library.actBatch_ResetReview->trigger();
    EXPECT_EQ(store.card("later").state, ReviewState::New);
    EXPECT_EQ(dm.conMain.scalar("select count(*) from FuXiJiLu where TiMuID = 'later'").toInt(), 0);
    EXPECT_EQ(store.card("old").state, ReviewState::Review);
    EXPECT_EQ(library.fraList->ShownIDs(), QStringList({"old", "recent"}));

    // 复习 reviews the ticked questions, or else the listed ones.
    library.fraList->model().setData(library.fraList->model().index(1, TiMuListModel::colSel), Qt::Checked,
                                     Qt::CheckStateRole);
    library.actList_Review->trigger();
    ASSERT_EQ(window.tileCtrlMain->openDetailName(), "tileItemReview");
    EXPECT_EQ(window.mypattern, TPattern::apPlay);
    EXPECT_EQ(review().currentID(), "recent");
    EXPECT_EQ(review().lblProgress->text(), "今日 1 / 1");
}

TEST_F(ReviewScreenTest, TheStatisticsShowTheLastAndTheNextThirtyDaysAndTheShareOfAgain) {
    TfraModuleStat& stat = *window.fraModuleStat;
    stat.clock = [this] { return now; };
    stat.barItemOptions->button(TfraModuleStat::ReviewOption)->click();
    auto* series = qobject_cast<QBarSeries*>(stat.chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 2);
    const QBarSet* reviewed = series->barSets()[0];
    const QBarSet* coming = series->barSets()[1];
    ASSERT_EQ(reviewed->count(), 60);
    // Gradings: "old" four days ago, "recent" and "later" yesterday; the last day shown is today.
    EXPECT_EQ(reviewed->at(29 - 4), 1);
    EXPECT_EQ(reviewed->at(29 - 1), 2);
    EXPECT_EQ(reviewed->sum(), 3);
    EXPECT_EQ(coming->sum(), 3);
    // Each scheduled question on its due day from today on (today also takes what is overdue).
    ReviewStore store(dm.conMain);
    QList<int> expected(30, 0);
    for (const char* id : {"old", "recent", "later"})
        ++expected[std::max<qint64>(0, now.date().daysTo(store.card(id).due.toLocalTime().date()))];
    for (int day = 0; day < 30; ++day)
        EXPECT_EQ(coming->at(30 + day), expected[day]) << day;
    EXPECT_EQ(stat.seriesTitle(), "复习记录与到期预告（重来占比：33.3%）");
}
