// The statistics: counting the listed questions of a real notebook by each of the four fields, and
// the chart module over the list's statement, with pictures of both chart kinds.
#include "LibraryFixture.h"
#include "core/Query.h"
#include "core/StatCounts.h"
#include "library/TfraModuleStat.h"

#include <QAbstractButton>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QPieSeries>
#include <QPieSlice>
#include <QSet>
#include <QTest>

namespace {
using Counts = QList<QPair<QString, int>>;

Counts pairs(const QList<StatCategory>& categories) {
    Counts result;
    for (const StatCategory& c : categories)
        result.append({c.label, c.count});
    return result;
}

// Directory S1 of category F2 holds the questions counted here; D1 keeps the fixture's three.
class StatTest : public LibraryFixture {
protected:
    StatTest() {
        addJieGou("S1", "-1", "F2", "统计");
        addTiMu("s1", "S1", "r1", 2, "选择", "计算错误", "函数 定义域");
        addTiMu("s2", "S1", "r2", 10, "填空", "审题不清", "函数 定义域");
        addTiMu("s3", "S1", "r3", 2, "选择", "计算错误", "");
        addTiMu("s4", "S1", "r4", 1, "解答", "计算错误", "值域");
        addTiMu("s5", "S1", "r5", 2, "选择", "概念不清", "");
    }
    // What the library lists for a directory, as the navigation panel sets it.
    void listDirectory(const QString& jieGouID) {
        const SqlStatement s = NavQuery::TiMuList({QStringLiteral("JieGouID=?"), {jieGouID}});
        dm.qryModule.close();
        dm.qryModule.setSql(s.sql, s.params);
        dm.qryModule.open();
    }
    // What the main window does when the statistics page opens.
    void openStatistics(TfraModuleStat& module) {
        dm.qryStat.close();
        dm.qryStat.setSql(dm.qryModule.sql(), dm.qryModule.params());
        if (!dm.qryStat.sql().isEmpty())
            dm.qryStat.open();
        module.Stat();
    }
    static void choose(QButtonGroup* group, int id) { group->button(id)->click(); }
};
} // namespace

TEST_F(StatTest, CountsByEachFieldInAscendingOrder) {
    listDirectory("S1");
    struct Case {
        int option;
        QString field;
        Counts counts;
    } cases[] = {
        // Levels are numbers: 10 after 2.
        {0, "ChuCuo", {{"1", 1}, {"2", 3}, {"10", 1}}},
        {1, "TiXing", {{"填空", 1}, {"解答", 1}, {"选择", 3}}},
        {2, "BeiZhu", {{"审题不清", 1}, {"概念不清", 1}, {"计算错误", 3}}},
        // One category per keyword text; questions with the same keywords count together, and the
        // questions without keywords are one category.
        {3, "Description", {{"", 2}, {"值域", 1}, {"函数 定义域", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        EXPECT_EQ(StatCounts::GroupField(c.option), c.field);
        EXPECT_EQ(pairs(StatCounts::CountBy(dm.qryModule, c.field)), c.counts);
    }
    EXPECT_EQ(StatCounts::GroupField(4), QString());
    EXPECT_EQ(StatCounts::GroupField(-1), QString());
    EXPECT_TRUE(StatCounts::CountBy(dm.qryModule, "NoSuchColumn").isEmpty());
    dm.qryModule.close();
    EXPECT_TRUE(StatCounts::CountBy(dm.qryModule, "ChuCuo").isEmpty());
}

TEST(StatCaptions, TitleColumnAndPieTexts) {
    EXPECT_EQ(StatCounts::SeriesTitle(0), QStringLiteral("错题数量：0"));
    EXPECT_EQ(StatCounts::SeriesTitle(12), QStringLiteral("错题数量：12"));
    struct Case {
        StatCategory category;
        int total;
        QString caption;
    } cases[] = {
        {{"选择", 1}, 3, "选择 || 1 || 占比：33%"}, {{"填空", 2}, 3, "填空 || 2 || 占比：67%"},
        {{"2", 1}, 8, "2 || 1 || 占比：13%"}, // 12.5 rounds up
        {{"", 5}, 5, " || 5 || 占比：100%"},        {{"x", 0}, 0, "x || 0 || 占比：0%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatCounts::PieCaption(c.category, c.total), c.caption);
}

TEST_F(StatTest, EmptyListGivesAnEmptyChartTitledWithZero) {
    TfraModuleStat module;
    module.InitModuleLayout();
    listDirectory("no such directory");
    openStatistics(module);
    EXPECT_TRUE(module.categories().isEmpty());
    EXPECT_EQ(module.seriesTitle(), QStringLiteral("错题数量：0"));
    EXPECT_EQ(module.chart()->title(), QStringLiteral("错题数量：0"));
    choose(module.barItemChartType, 1);
    EXPECT_TRUE(module.isPie());
    EXPECT_EQ(module.chart()->title(), QStringLiteral("错题数量：0"));
}

TEST_F(StatTest, ColumnsCarryCountCaptionsOutsideTheirEnds) {
    TfraModuleStat module;
    module.InitModuleLayout();
    EXPECT_EQ(module.groupField(), QStringLiteral("ChuCuo"));
    EXPECT_EQ(module.barItemOptions->checkedId(), 0);
    EXPECT_EQ(module.barItemChartType->checkedId(), 0);
    listDirectory("S1");
    openStatistics(module);
    ASSERT_FALSE(module.isPie());
    const auto series = module.chart()->series();
    ASSERT_EQ(series.size(), 1);
    auto* bars = qobject_cast<QBarSeries*>(series.first());
    ASSERT_TRUE(bars);
    EXPECT_TRUE(bars->isLabelsVisible());
    EXPECT_EQ(bars->labelsPosition(), QAbstractBarSeries::LabelsOutsideEnd);
    EXPECT_EQ(bars->labelsFormat(), QStringLiteral("数量：@value"));
    ASSERT_EQ(bars->barSets().size(), 1);
    QBarSet* set = bars->barSets().first();
    EXPECT_EQ(set->label(), QStringLiteral("错题数量：5"));
    // Outside the columns the captions stand on the chart's background and must differ from it.
    EXPECT_NE(set->labelColor(), module.chart()->backgroundBrush().color());
    ASSERT_EQ(set->count(), 3);
    EXPECT_EQ(set->at(0), 1);
    EXPECT_EQ(set->at(1), 3);
    EXPECT_EQ(set->at(2), 1);
    auto axes = module.chart()->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    EXPECT_EQ(qobject_cast<QBarCategoryAxis*>(axes.first())->categories(), QStringList({"1", "2", "10"}));
}

TEST_F(StatTest, SwitchingChartKindKeepsGroupingAndCounts) {
    TfraModuleStat module;
    module.InitModuleLayout();
    listDirectory("S1");
    openStatistics(module);
    choose(module.barItemOptions, 2); // 错误原因
    const Counts byReason = pairs(module.categories());
    EXPECT_EQ(byReason, Counts({{"审题不清", 1}, {"概念不清", 1}, {"计算错误", 3}}));

    choose(module.barItemChartType, 1);
    ASSERT_TRUE(module.isPie());
    EXPECT_EQ(module.groupField(), QStringLiteral("BeiZhu"));
    EXPECT_EQ(pairs(module.categories()), byReason);
    auto* pie = qobject_cast<QPieSeries*>(module.chart()->series().value(0));
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->name(), QStringLiteral("错题数量：5"));
    ASSERT_EQ(pie->count(), 3);
    QStringList labels;
    for (QPieSlice* slice : pie->slices()) {
        labels << slice->label();
        EXPECT_TRUE(slice->isLabelVisible());
        EXPECT_EQ(slice->labelPosition(), QPieSlice::LabelOutside);
        EXPECT_GT(slice->labelArmLengthFactor(), 0) << "captions outside need their leader lines";
    }
    EXPECT_EQ(labels, QStringList({"审题不清 || 1 || 占比：20%", "概念不清 || 1 || 占比：20%",
                                   "计算错误 || 3 || 占比：60%"}));

    choose(module.barItemChartType, 0);
    EXPECT_FALSE(module.isPie());
    EXPECT_EQ(pairs(module.categories()), byReason);
}

TEST_F(StatTest, ReopeningCountsTheNewDirectoryAndTheTitleFollowsTheList) {
    TfraModuleStat module;
    module.InitModuleLayout();
    listDirectory("S1");
    openStatistics(module);
    EXPECT_EQ(module.seriesTitle(), QStringLiteral("错题数量：5"));
    dm.qryStat.close(); // the page was left

    listDirectory("D1");
    openStatistics(module);
    EXPECT_EQ(pairs(module.categories()), Counts({{"1", 1}, {"3", 2}}));
    EXPECT_EQ(module.seriesTitle(), QStringLiteral("错题数量：3"));

    // The title counts the list itself, which is opened when it was closed.
    dm.qryModule.close();
    module.Stat();
    EXPECT_TRUE(dm.qryModule.active());
    EXPECT_EQ(module.seriesTitle(), QStringLiteral("错题数量：3"));
}

// Pictures of both chart kinds for the documentation: written when QUIRE_DOCS_DIR names a folder.
TEST_F(StatTest, RendersBothChartKinds) {
    TfraModuleStat module;
    module.InitModuleLayout();
    module.resize(900, 560);
    listDirectory("S1");
    openStatistics(module);
    module.show();
    for (int kind : {0, 1}) {
        choose(module.barItemChartType, kind);
        QTest::qWait(300); // the chart lays out its captions after it is shown
        const QImage shot = module.grab().toImage();
        ASSERT_EQ(shot.size(), module.size() * shot.devicePixelRatio());
        // Columns or slices in the series colour, not only the background and text.
        QSet<QRgb> colours;
        const QImage plot = shot.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < plot.height(); y += 3)
            for (int x = 0; x < plot.width(); x += 3)
                colours.insert(plot.pixel(x, y));
        EXPECT_GT(colours.size(), 10);
        const QString docs = qEnvironmentVariable("QUIRE_DOCS_DIR");
        if (!docs.isEmpty()) {
            EXPECT_TRUE(shot.save(QDir(docs).filePath(kind ? "chart-pie.png" : "chart-column.png")));
        }
    }
}
