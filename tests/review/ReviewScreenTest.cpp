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
#include <QCategoryAxis>
#include <QChart>
#include <QLabel>
#include <QMessageBox>
#include <QPieSeries>
#include <QPieSlice>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedBarSeries>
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
    QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(19, 0));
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

namespace {
// The review chart's columns: one per day from 29 days ago to 29 days ahead, today in the middle.
constexpr int kToday = 29;
} // namespace

TEST_F(ReviewScreenTest, TheStatisticsShowTheLastAndTheNextThirtyDaysAndTheShareOfAgain) {
    TfraModuleStat& stat = *window.fraModuleStat;
    stat.clock = [this] { return now; };
    stat.barItemOptions->button(TfraModuleStat::ReviewOption)->click();
    auto* series = qobject_cast<QStackedBarSeries*>(stat.chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 5);
    QStringList names;
    for (const QBarSet* set : series->barSets())
        names << set->label();
    EXPECT_EQ(names, QStringList({"重来", "困难", "良好", "简单", "到期"}));
    const QList<QBarSet*> sets = series->barSets();
    const QBarSet* coming = sets[4];
    ASSERT_EQ(coming->count(), 59);
    // Gradings by grade: "old" 良好 four days ago, "recent" 重来 and "later" 简单 yesterday.
    EXPECT_EQ(sets[2]->at(kToday - 4), 1);
    EXPECT_EQ(sets[0]->at(kToday - 1), 1);
    EXPECT_EQ(sets[3]->at(kToday - 1), 1);
    EXPECT_EQ(sets[0]->sum() + sets[1]->sum() + sets[2]->sum() + sets[3]->sum(), 3);
    EXPECT_EQ(coming->sum(), 3);
    // Each scheduled question on its due day from today on (today also takes what is overdue).
    ReviewStore store(dm.conMain);
    QList<int> expected(30, 0);
    for (const char* id : {"old", "recent", "later"})
        ++expected[std::max<qint64>(0, now.date().daysTo(store.card(id).due.toLocalTime().date()))];
    for (int day = 0; day < 30; ++day)
        EXPECT_EQ(coming->at(kToday + day), expected[day]) << day;
    for (int day = 1 - 30; day < 0; ++day)
        EXPECT_EQ(coming->at(kToday + day), 0) << day;
    EXPECT_EQ(stat.seriesTitle(), "复习记录与到期预告（重来占比：33.3%）");
    // The axis is dated: every seventh day from today on either side, each over its column.
    auto* days = qobject_cast<QCategoryAxis*>(stat.chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(days, nullptr);
    EXPECT_TRUE(days->isVisible());
    EXPECT_TRUE(days->labelsVisible());
    QStringList expectedDays;
    for (int day = -28; day <= 28; day += 7)
        expectedDays << (day == 0 ? QStringLiteral("今天") : now.date().addDays(day).toString("M/d"));
    EXPECT_EQ(days->categoriesLabels(), expectedDays);
    EXPECT_EQ(days->endValue("今天"), kToday);
    EXPECT_EQ(days->endValue(now.date().addDays(-28).toString("M/d")), kToday - 28);
    EXPECT_EQ(days->endValue(now.date().addDays(28).toString("M/d")), kToday + 28);
}

// The chart counts the questions the library lists, and its pie shows the grades instead of
// columns.
TEST_F(ReviewScreenTest, TheReviewChartCountsWhatTheLibraryListsAndItsPieShowsTheGrades) {
    window.tileCtrlMain->tile("tileItemList")->click();
    TfraModuleList& library = *window.fraModuleList;
    library.fraNav->mmoBianHao->setPlainText("1 4"); // "new1" and "later"
    showPage(library, library.fraNav->tsBianHao);
    library.fraNav->GetTiMuData();
    ASSERT_EQ(library.fraList->ShownIDs(), QStringList({"later", "new1"}));
    TfraModuleStat& stat = *window.fraModuleStat;
    stat.clock = [this] { return now; };
    library.actList_Stat->trigger();
    ASSERT_EQ(window.tileCtrlMain->openDetailName(), "tileItemStat");
    stat.barItemOptions->button(TfraModuleStat::ReviewOption)->click();
    auto* series = qobject_cast<QStackedBarSeries*>(stat.chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    const QList<QBarSet*> sets = series->barSets();
    // "later" alone: its 简单 yesterday, and its due day.
    EXPECT_EQ(sets[3]->sum(), 1);
    EXPECT_EQ(sets[0]->sum() + sets[1]->sum() + sets[2]->sum(), 0);
    EXPECT_EQ(sets[4]->sum(), 1);
    EXPECT_EQ(stat.seriesTitle(), "复习记录与到期预告（重来占比：0.0%）");
    EXPECT_TRUE(stat.chart()->title().contains("错题库列出的 2 题")) << stat.chart()->title().toStdString();

    stat.barItemChartType->button(1)->click();
    EXPECT_TRUE(stat.isPie());
    ASSERT_EQ(stat.chart()->series().size(), 1);
    auto* pie = qobject_cast<QPieSeries*>(stat.chart()->series().value(0));
    ASSERT_NE(pie, nullptr);
    QStringList slices;
    for (const QPieSlice* slice : pie->slices())
        slices << slice->label();
    EXPECT_EQ(slices, QStringList({"重来 || 0 || 占比：0%", "困难 || 0 || 占比：0%", "良好 || 0 || 占比：0%",
                                   "简单 || 1 || 占比：100%"}));
    EXPECT_TRUE(stat.chart()->axes().isEmpty());
}

namespace {
// Ticks the listed question with that ID.
void tick(TfraModuleList& library, const QString& id) {
    const int row = int(library.fraList->ShownIDs().indexOf(id));
    ASSERT_GE(row, 0) << id.toStdString();
    library.fraList->model().setData(library.fraList->model().index(row, TiMuListModel::colSel), Qt::Checked,
                                     Qt::CheckStateRole);
}
} // namespace

// The night before a test the pupil ticks questions that are not due and reviews them all: an early
// review, and the screen says so.
TEST_F(ReviewScreenTest, TickedQuestionsAreAllReviewedEvenBeforeTheirDayAndTheScreenSaysSo) {
    ReviewStore store(dm.conMain);
    const QDate laterDue = store.card("later").due.toLocalTime().date();
    ASSERT_GT(laterDue, now.date()); // not due today
    window.tileCtrlMain->tile("tileItemList")->click();
    TfraModuleList& library = *window.fraModuleList;
    library.fraNav->mmoBianHao->setPlainText("1 2 3 4 5");
    showPage(library, library.fraNav->tsBianHao);
    library.fraNav->GetTiMuData();
    tick(library, "later");
    tick(library, "old");
    library.actList_Review->trigger();
    ASSERT_EQ(window.tileCtrlMain->openDetailName(), "tileItemReview");

    // Both, in the list's order: "later" first, a week before its day.
    EXPECT_EQ(review().currentID(), "later");
    EXPECT_TRUE(shownQuestion().contains("题目 later"));
    EXPECT_TRUE(review().lblEarly->isVisible());
    EXPECT_EQ(review().lblEarly->text(), TfraReview::EarlyNote(2, 1));
    EXPECT_EQ(review().lblEarly->text(), "提前复习：勾选的 2 题都复习一遍，其中 1 题还没有到期。");
    EXPECT_EQ(review().lblProgress->text(),
              QStringLiteral("提前复习 1 / 2（本题 %1 到期）").arg(laterDue.toString("yyyy-MM-dd")));
    const ReviewCard before = store.card("later");
    key(Qt::Key_Space);
    key(Qt::Key_3);
    // Graded and rescheduled from now, with the day since its last review.
    EXPECT_EQ(store.card("later").reps, before.reps + 1);
    EXPECT_EQ(store.card("later").lastReview, now.toUTC());
    EXPECT_EQ(review().currentID(), "old");
    EXPECT_EQ(review().lblProgress->text(), "提前复习 2 / 2");
    key(Qt::Key_Space);
    key(Qt::Key_3);
    EXPECT_TRUE(review().lblSummary->text().startsWith("本次复习 2 题"))
        << review().lblSummary->text().toStdString();

    // A day's session from the tile is no early review.
    key(Qt::Key_Escape);
    window.tileCtrlMain->tile("tileItemReview")->click();
    EXPECT_FALSE(review().lblEarly->isVisible());
    EXPECT_TRUE(review().lblProgress->text().startsWith("今日 "))
        << review().lblProgress->text().toStdString();
}

// The tile says what the day's review takes, due and new, and counts again after a reset and at
// midnight; the library's 到期 page says the same.
TEST_F(ReviewScreenTest, TheReviewTileCountsDueAndNewQuestionsAfterAResetAndAtMidnight) {
    QApplication::processEvents(); // the first count comes once the notebook is open
    TileWidget* tile = window.tileCtrlMain->tile("tileItemReview");
    // "old" and "recent" are due tonight; the day takes one of the two new ones.
    EXPECT_EQ(tile->overlayText(), "复习错题\n到期 2 · 新 1");
    ASSERT_TRUE(window.dayTimer().isActive());
    EXPECT_EQ(window.dayTimer().interval(), 5 * 3600 * 1000 + 1000); // 19:00 to just after midnight

    // The day's new question reviewed elsewhere (another session), "old" reset in the library.
    schedule("new1", now, ReviewGrade::Good);
    window.tileCtrlMain->tile("tileItemList")->click();
    TfraModuleList& library = *window.fraModuleList;
    library.fraNav->mmoBianHao->setPlainText("2");
    showPage(library, library.fraNav->tsBianHao);
    library.fraNav->GetTiMuData();
    tick(library, "old");
    AnswerBox(QMessageBox::Yes);
    library.actBatch_ResetReview->trigger();
    ASSERT_EQ(ReviewStore(dm.conMain).card("old").state, ReviewState::New);
    key(Qt::Key_Escape);
    ASSERT_FALSE(window.tileCtrlMain->isDetailOpen());
    EXPECT_EQ(tile->overlayText(), "复习错题\n到期 1 · 新 0");

    // Midnight: a new day takes new questions again.
    now = QDateTime(QDate(2026, 3, 3), QTime(0, 0, 1));
    QMetaObject::invokeMethod(const_cast<QTimer*>(&window.dayTimer()), "timeout");
    EXPECT_EQ(tile->overlayText(), "复习错题\n到期 1 · 新 1");
    EXPECT_EQ(window.dayTimer().interval(), 24 * 3600 * 1000);
}

TEST_F(ReviewScreenTest, TheDuePageCountsTheDaysNewQuestionsToo) {
    for (const char* id : {"n3", "n4", "n5", "n6", "n7", "n8"})
        ExecSQL("insert into TiMu (TiMuID, JieGouID, PosID, NeiRong_TiMu) values (?, '-1', ?, '新题')",
                {id, id});
    IniOptions().ParamReviewNewPerDay = 7;
    window.tileCtrlMain->tile("tileItemList")->click();
    TfraModuleList& library = *window.fraModuleList;
    showPage(library, library.fraNav->tsDue);
    // By the real clock every scheduled day is long past.
    EXPECT_EQ(library.fraList->ShownIDs(), QStringList({"later", "old", "recent"}));
    EXPECT_EQ(library.fraNav->lblDueCounts->text(), "到期 3 · 新 7");
}
